/*
 * Paints a grid view's footer summaries under their columns and shows a summary's full text as a
 * tooltip. Each cell's text is the display data of row 0 of the view's footer model. Cells are
 * placed with the view header's section positions, shifted by the tree viewport's left edge
 * relative to this bar. paintEvent and columnAt shift the same way, so the painted boxes and the
 * tooltip hit-test line up, also while scrolling. The bar's height follows the most lines any cell
 * text has.
 */
#include "shell/grid/gridfooterbar.h"

#include "shell/grid/gridheader.h"
#include "shell/grid/gridstyles.h"
#include "shell/grid/gridsummary.h"
#include "shell/grid/gridview.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>

namespace kx {

GridFooterBar::GridFooterBar(GridView *view)
    : QWidget(view)
    , m_view(view)
{
    // A fixed vertical policy makes layouts use the sizeHint height, which grows with the number
    // of text lines.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString GridFooterBar::cellText(int column) const
{
    return m_view->footerModel()->index(0, column).data().toString();
}

int GridFooterBar::lineCount() const
{
    // Starts at one line so the bar keeps its height with no summaries. A cell "Sum 5\nAvg 2"
    // raises it to 2.
    int lines = 1;
    const int n = m_view->footerModel()->columnCount();
    for (int c = 0; c < n; ++c)
        lines = std::max<int>(lines, int(cellText(c).count(QLatin1Char('\n'))) + 1);
    return lines;
}

QSize GridFooterBar::sizeHint() const
{
    // Height is lines times font height plus 8, e.g. 2 × 16 + 8 = 40, leaving room for the 3-pixel
    // margins above and below the boxes.
    return QSize(100, lineCount() * fontMetrics().height() + 8);
}

int GridFooterBar::columnAt(int x) const
{
    const GridHeader *h = m_view->header();
    const QTreeView *tree = m_view->treeView();
    // Maps header viewport positions into bar coordinates: viewport left inside the tree, plus
    // tree left, minus this bar's left.
    const int x0
        = tree->viewport()->geometry().left() + tree->geometry().left() - geometry().left();
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const int left = x0 + h->sectionViewportPosition(c);
        // The range is half-open, so a boundary pixel belongs to the column on its right; -1
        // results past the last column or left of the first.
        if (x >= left && x < left + h->sectionSize(c))
            return c;
    }
    return -1;
}

bool GridFooterBar::event(QEvent *e)
{
    // The whole text of a summary, also when its column is too narrow to show it.
    if (e->type() == QEvent::ToolTip) {
        // Both branches return true so QWidget never shows its own tooltip; an empty or missing
        // cell hides one left from another column.
        auto *he = static_cast<QHelpEvent *>(e);
        const int column = columnAt(he->pos().x());
        const QString text = column >= 0 ? cellText(column) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), text, this);
        return true;
    }
    return QWidget::event(e);
}

void GridFooterBar::paintEvent(QPaintEvent *)
{
    const GridStyleSheet &st = gridStyle();
    QPainter p(this);
    p.fillRect(rect(), st.footer);
    p.setPen(st.gridLines);
    p.drawLine(rect().topLeft(), rect().topRight());
    const GridHeader *h = m_view->header();
    const QTreeView *tree = m_view->treeView();
    const int x0
        = tree->viewport()->geometry().left() + tree->geometry().left() - geometry().left();
    // Clips to the viewport width so cells scrolled left of x0 don't paint over the area beside
    // the viewport.
    p.setClipRect(QRect(x0, 0, tree->viewport()->width(), height()));
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c))
            continue;
        const QString text = cellText(c);
        if (text.isEmpty())
            continue;
        // The box is inset 1 pixel from the section's left edge, 3 pixels narrower than the
        // section, and 3 pixels from the top and bottom.
        const QRect cell(x0 + h->sectionViewportPosition(c) + 1, 3, h->sectionSize(c) - 3,
                         height() - 6);
        // Dark top and left edges with white bottom and right edges give the sunken look.
        p.setPen(st.footer.darker(140));
        p.drawLine(cell.topLeft(), cell.topRight());
        p.drawLine(cell.topLeft(), cell.bottomLeft());
        p.setPen(Qt::white);
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.drawLine(cell.topRight(), cell.bottomRight());
        p.setPen(st.footerText);
        // Each line gets its own band of one font height and is elided on the right to the cell
        // width minus 6.
        const QStringList lines = text.split(QLatin1Char('\n'));
        const int lh = fontMetrics().height();
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRect(cell.left() + 3, cell.top() + 1 + i * lh, cell.width() - 6, lh),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       fontMetrics().elidedText(lines[i], Qt::ElideRight, cell.width() - 6));
    }
}

} // namespace kx
