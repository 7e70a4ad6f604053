#pragma once

#include "reports/engine/pagedocument.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <vector>

namespace kx {

// Rows and columns recovered from where prepared pages put their text, for the formats that
// think in tables (spreadsheet, word processor). Every left and right edge of a text or image
// item is a column edge, every top and bottom edge a row edge; edges closer than the tolerance
// are one. Each item then covers a block of cells. Frames, lines and rectangles that fall on
// cell edges become cell borders; fills become cell fills.
//
// Columns are shared by all pages of the grid; rows belong to one page each (page-local mm), so
// nothing of the space between two pages becomes a row.
struct GridBorder
{
    double width = 0; // mm; 0: none
    QColor color;
    bool any() const { return width > 0; }
    bool operator==(const GridBorder &) const = default;
};

// One cell position of the grid.
struct GridSlot
{
    GridBorder top, left, bottom, right;
    QColor fill; // invalid: none
    int block = -1; // the GridBlock covering the slot, -1 when empty
    bool bare() const
    {
        return !top.any() && !left.any() && !bottom.any() && !right.any() && !fill.isValid();
    }
};

// An item placed on the grid. Items that would start in a cell already taken are folded into
// the block that took it (their lines appended), so no text is lost.
struct GridBlock
{
    int page = 0;
    int item = 0; // index into the page's items
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QStringList lines; // the item's lines plus those of folded items
    bool folded = false; // another item's text was added: its typed value no longer applies
};

struct GridRow
{
    int page = 0;
    double top = 0; // mm from the top of its page
    double bottom = 0;
    double height() const { return bottom - top; }
};

class PageGrid
{
public:
    // The grid of pages first..last (0-based, inclusive); all pages when last < 0.
    static PageGrid
    build(const PageDocument &doc, int firstPage = 0, int lastPage = -1, double tolerance = 0.5);

    QList<double> columnEdges; // mm, one more than there are columns
    std::vector<GridRow> rows;
    QList<int> pageFirstRow; // per page of the grid: its first row (rows.size() when it has none)
    std::vector<GridBlock> blocks;

    int rowCount() const { return static_cast<int>(rows.size()); }
    int columnCount() const { return qMax(0, static_cast<int>(columnEdges.size()) - 1); }
    double columnWidth(int c) const { return columnEdges.at(c + 1) - columnEdges.at(c); }
    const GridSlot &slot(int row, int column) const
    {
        return m_slots.at(static_cast<size_t>(row) * columnCount() + column);
    }
    GridSlot &slot(int row, int column)
    {
        return m_slots[static_cast<size_t>(row) * columnCount() + column];
    }

private:
    std::vector<GridSlot> m_slots;
};

} // namespace kx
