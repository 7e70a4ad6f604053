/*
 * Maps a range of prepared pages onto a grid of cells. Column edges are clustered from the x
 * positions of all pages together, while row edges are clustered per page and their rows appended,
 * and slots are stored row by row, rowCount × columns. Lines and rectangles are applied first as
 * borders and fills. Then text and image items each claim a block of free slots, whose fills and
 * frames overwrite what lay there.
 */
#include "reports/engine/pagegrid.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// Sorted edges with values closer than `tolerance` to the first of their run made one.
QList<double> clusterEdges(QList<double> values, double tolerance)
{
    std::sort(values.begin(), values.end());
    QList<double> edges;
    for (double v : std::as_const(values)) {
        // With tolerance 0.5, the values 10, 10.3, 10.6, 20 give 10, 10.6, 20. This is because
        // 10.6 is compared with 10, the first of its run, not with 10.3.
        if (edges.isEmpty() || v - edges.last() > tolerance)
            edges.append(v);
    }
    return edges;
}

// Returns the index of the nearest edge, with ties going to the higher one. With edges 0, 10, 20,
// v = 14 gives 1 and v = 15 gives 2. Values past the end give the last index, and an empty list
// gives -1.
int nearestEdge(const QList<double> &edges, double v)
{
    const auto it = std::lower_bound(edges.cbegin(), edges.cend(), v);
    int i = static_cast<int>(it - edges.cbegin());
    if (i >= edges.size())
        return static_cast<int>(edges.size()) - 1;
    if (i > 0 && v - edges.at(i - 1) < edges.at(i) - v)
        --i;
    return i;
}

bool isHorizontal(const QLineF &l, double tolerance)
{
    return std::abs(l.y1() - l.y2()) <= tolerance;
}

bool isVertical(const QLineF &l, double tolerance)
{
    return std::abs(l.x1() - l.x2()) <= tolerance;
}

// Only text and images take grid blocks, while lines and rectangles just add borders and fills.
bool isBlockItem(const PageItem &item)
{
    return item.kind == PageItem::Kind::Text || item.kind == PageItem::Kind::Image;
}

} // namespace

PageGrid PageGrid::build(const PageDocument &doc, int firstPage, int lastPage, double tolerance)
{
    PageGrid g;
    // A negative or too large lastPage means the last page, and firstPage is raised to 0. An empty
    // range returns an empty grid.
    if (lastPage < 0 || lastPage >= doc.pageCount())
        lastPage = doc.pageCount() - 1;
    firstPage = qMax(0, firstPage);
    if (firstPage > lastPage)
        return g;

    // Column edges over all pages.
    QList<double> xs;
    for (int p = firstPage; p <= lastPage; ++p) {
        for (const PageItem &item : doc.pages.at(p).items) {
            // Items of every kind add edges, text included, so each column boundary lies at some
            // item's side.
            if (item.kind == PageItem::Kind::Line) {
                xs << item.line.x1() << item.line.x2();
            } else {
                xs << item.rect.left() << item.rect.right();
            }
        }
    }
    g.columnEdges = clusterEdges(xs, tolerance);
    // A single edge gets a second one 1 mm to its right so that one column exists. Pages with no
    // items leave no columns.
    if (g.columnEdges.size() == 1)
        g.columnEdges.append(g.columnEdges.first() + 1);

    // Rows page by page, and where each page's row edges lie.
    QList<QList<double>> pageRowEdges;
    for (int p = firstPage; p <= lastPage; ++p) {
        QList<double> ys;
        for (const PageItem &item : doc.pages.at(p).items) {
            if (item.kind == PageItem::Kind::Line)
                ys << item.line.y1() << item.line.y2();
            else
                ys << item.rect.top() << item.rect.bottom();
        }
        QList<double> edges = clusterEdges(ys, tolerance);
        if (edges.size() == 1)
            edges.append(edges.first() + 1);
        // This is recorded before the page's rows are appended, so it is the grid index of the
        // page's first row. Rows store the page index relative to firstPage.
        g.pageFirstRow.append(g.rowCount());
        for (qsizetype i = 0; i + 1 < edges.size(); ++i)
            g.rows.push_back(GridRow {p - firstPage, edges.at(i), edges.at(i + 1)});
        pageRowEdges.append(edges);
    }
    const int columns = g.columnCount();
    g.m_slots.resize(static_cast<size_t>(g.rowCount()) * columns);
    // With no columns the rows are kept but the slot list is empty, so placing stops here.
    if (columns == 0)
        return g;

    for (int p = firstPage; p <= lastPage; ++p) {
        const int pi = p - firstPage;
        const QList<double> &rowEdges = pageRowEdges.at(pi);
        // A page without items has no row edges and adds nothing.
        if (rowEdges.size() < 2)
            continue;
        const int first = g.pageFirstRow.at(pi);
        const int pageRows = static_cast<int>(rowEdges.size()) - 1;
        const auto &items = doc.pages.at(p).items;

        // A border along row edge e (page-local) over columns [c0, c1).
        auto horizontalBorder = [&](int e, int c0, int c1, const GridBorder &b) {
            for (int c = c0; c < c1; ++c) {
                // Row edge e lies between page rows e-1 and e, so it sets the top of row e and the
                // bottom of row e-1. Edge 0 sets only a top and edge pageRows only a bottom.
                if (e < pageRows)
                    g.slot(first + e, c).top = b;
                if (e > 0)
                    g.slot(first + e - 1, c).bottom = b;
            }
        };
        // A border along column edge e over rows [r0, r1) (page-local).
        auto verticalBorder = [&](int e, int r0, int r1, const GridBorder &b) {
            for (int r = r0; r < r1; ++r) {
                if (e < columns)
                    g.slot(first + r, e).left = b;
                if (e > 0)
                    g.slot(first + r, e - 1).right = b;
            }
        };
        // Both ends snap to their nearest edges, smaller first, so reversed coordinates still give
        // i0 <= i1.
        auto span = [](const QList<double> &edges, double a, double b, int *i0, int *i1) {
            *i0 = nearestEdge(edges, qMin(a, b));
            *i1 = nearestEdge(edges, qMax(a, b));
        };
        auto fill = [&](int r0, int r1, int c0, int c1, const QColor &color) {
            for (int r = r0; r < r1; ++r)
                for (int c = c0; c < c1; ++c)
                    g.slot(first + r, c).fill = color;
        };

        // Lines and rectangles first: frames and fills of text drawn over them win.
        for (const PageItem &item : items) {
            if (item.kind == PageItem::Kind::Line) {
                const GridBorder b {item.penWidth, item.color};
                int a0, a1;
                // Lines that are neither horizontal nor vertical within tolerance match neither
                // branch and add nothing.
                if (isHorizontal(item.line, tolerance)) {
                    span(g.columnEdges, item.line.x1(), item.line.x2(), &a0, &a1);
                    horizontalBorder(nearestEdge(rowEdges, item.line.y1()), a0, a1, b);
                } else if (isVertical(item.line, tolerance)) {
                    span(rowEdges, item.line.y1(), item.line.y2(), &a0, &a1);
                    verticalBorder(nearestEdge(g.columnEdges, item.line.x1()), a0, a1, b);
                }
            } else if (item.kind == PageItem::Kind::Rect) {
                int c0, c1, r0, r1;
                span(g.columnEdges, item.rect.left(), item.rect.right(), &c0, &c1);
                span(rowEdges, item.rect.top(), item.rect.bottom(), &r0, &r1);
                if (item.fill.isValid())
                    fill(r0, r1, c0, c1, item.fill);
                // The outline goes on all four edges of the snapped area, but only with a positive
                // pen width.
                if (item.penWidth > 0) {
                    const GridBorder b {item.penWidth, item.color};
                    horizontalBorder(r0, c0, c1, b);
                    horizontalBorder(r1, c0, c1, b);
                    verticalBorder(c0, r0, r1, b);
                    verticalBorder(c1, r0, r1, b);
                }
            }
        }

        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            const PageItem &item = items.at(static_cast<size_t>(i));
            if (!isBlockItem(item))
                continue;
            int c0, c1, r0, r1;
            span(g.columnEdges, item.rect.left(), item.rect.right(), &c0, &c1);
            span(rowEdges, item.rect.top(), item.rect.bottom(), &r0, &r1);
            // An item that snaps to a single edge still gets one column. At the last edge c1
            // cannot pass columns, so c0 steps back instead: with 5 columns, c0 = c1 = 5 becomes 4
            // and 5. Rows are handled the same way.
            if (c1 <= c0)
                c1 = qMin(c0 + 1, columns);
            if (c1 <= c0)
                c0 = c1 - 1;
            if (r1 <= r0)
                r1 = qMin(r0 + 1, pageRows);
            if (r1 <= r0)
                r0 = r1 - 1;
            const QStringList lines
                = item.kind == PageItem::Kind::Text ? item.lines : QStringList();

            // A small overlap with a block placed before: start at the first free slot of the
            // item's area; when there is none, its text goes to the block that took its place.
            int freeRow = -1;
            int freeColumn = -1;
            for (int r = r0; r < r1 && freeRow < 0; ++r) {
                for (int c = c0; c < c1; ++c) {
                    if (g.slot(first + r, c).block < 0) {
                        freeRow = r;
                        freeColumn = c;
                        break;
                    }
                }
            }
            // With no free slot the whole area is taken, so the block in the top-left slot takes
            // the text and is marked folded. An image in that case is skipped.
            if (freeRow < 0) {
                GridBlock &host = g.blocks[static_cast<size_t>(g.slot(first + r0, c0).block)];
                if (!lines.isEmpty()) {
                    host.lines += lines;
                    host.folded = true;
                }
                continue;
            }
            r0 = freeRow;
            c0 = freeColumn;
            // Shrink to the free area from the top left: first along the row, then down.
            int cEnd = c0 + 1;
            // For example, in a 2 × 2 area whose top-right slot is taken, cEnd stops after one
            // column, and the block then grows down that column while its slots are free.
            while (cEnd < c1 && g.slot(first + r0, cEnd).block < 0)
                ++cEnd;
            int rEnd = r0 + 1;
            while (rEnd < r1) {
                bool clear = true;
                for (int c = c0; c < cEnd && clear; ++c)
                    clear = g.slot(first + rEnd, c).block < 0;
                if (!clear)
                    break;
                ++rEnd;
            }
            GridBlock block;
            block.page = pi;
            block.item = i;
            block.row = first + r0;
            block.column = c0;
            block.rowSpan = rEnd - r0;
            block.columnSpan = cEnd - c0;
            block.lines = lines;
            const int index = static_cast<int>(g.blocks.size());
            g.blocks.push_back(block);
            // Slots store the block's index in blocks, and later items test it to find free space.
            for (int r = r0; r < rEnd; ++r)
                for (int c = c0; c < cEnd; ++c)
                    g.slot(first + r, c).block = index;

            // The fill and frame cover only the reduced area and overwrite borders from lines and
            // rectangles. Each frame side is drawn only when set.
            if (item.fill.isValid())
                fill(r0, rEnd, c0, cEnd, item.fill);
            const FrameStyle &f = item.frame;
            const GridBorder b {f.width, f.color};
            if (f.top)
                horizontalBorder(r0, c0, cEnd, b);
            if (f.bottom)
                horizontalBorder(rEnd, c0, cEnd, b);
            if (f.left)
                verticalBorder(c0, r0, rEnd, b);
            if (f.right)
                verticalBorder(cEnd, r0, rEnd, b);
        }
    }
    return g;
}

} // namespace kx
