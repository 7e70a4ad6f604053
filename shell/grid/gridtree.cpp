/*
 * Draws and drives the rows area of a grid view. It paints group rows itself and paints the branch
 * area with a row indicator. It handles Enter, F4, Alt+Down, Insert, Ctrl+Delete and Escape, and
 * shows hints for cell texts that do not fit. The owning GridView supplies the columns, the
 * dataset state and the navigator actions, while row kinds and source rows come from the model
 * through GridRole values. Changes of the current index go to the GridView, and focus changes
 * repaint the rows so the focused row switches between the selection and inactive colours.
 */
#include "shell/grid/gridtree.h"

#include "data/dataset.h"
#include "shell/grid/gridgroupproxy.h"
#include "shell/grid/gridroles.h"
#include "shell/grid/gridstyles.h"
#include "shell/grid/gridview.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

namespace kx {

namespace {
// Reads the kind stored under RowKind; a model that gives no value there yields 0, which is Data.
GridRowKind kindOf(const QModelIndex &index)
{
    return GridRowKind(index.data(GridRole::RowKind).toInt());
}
} // namespace

// No edit triggers and no header sorting are set on the tree; the base colour under the last row
// is the sheet's background.
GridTree::GridTree(GridView *view)
    : QTreeView(view)
    , m_gridView(view)
{
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(false);
    setRootIsDecorated(true);
    setIndentation(14);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setSortingEnabled(false);
    setAnimated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    QPalette p = palette();
    p.setColor(QPalette::Base, gridStyle().background);
    setPalette(p);
}

// Walks visual positions so moved columns are honoured, and returns the logical index of the first
// one shown; when every section is hidden it falls back to 0.
int GridTree::firstVisibleColumn() const
{
    for (int v = 0; v < header()->count(); ++v) {
        const int l = header()->logicalIndex(v);
        if (!header()->isSectionHidden(l))
            return l;
    }
    return 0;
}

void GridTree::drawRow(QPainter *painter,
                       const QStyleOptionViewItem &option,
                       const QModelIndex &index) const
{
    // Data rows and group footers use the standard row painting and the delegate.
    if (kindOf(index) != GridRowKind::Group) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    const GridStyleSheet &st = gridStyle();
    // The group row spans the whole viewport width, not only its cells, so its caption can run
    // across all columns.
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
    // Row and parent are compared instead of whole indexes, so the row counts as current whichever
    // column holds the current index.
    const bool current
        = index.row() == currentIndex().row() && index.parent() == currentIndex().parent();
    // The current group row uses the selection colour while the tree has focus and the inactive
    // colour otherwise.
    painter->fillRect(row, current ? (hasFocus() ? st.selection : st.inactive) : st.group);
    const int level = index.data(GridRole::GroupLevel).toInt();
    // The expander sits in the tree column, one indentation step further in per level: at level 2
    // with indentation 14, the box starts 28 + (14 - 9) / 2 = 30 pixels into that column.
    const int x0 = header()->sectionViewportPosition(treePosition()) + level * indentation();
    // Expander box
    const int box = 9;
    const QRect b(x0 + (indentation() - box) / 2, row.center().y() - box / 2, box, box);
    painter->setPen(st.gridLines.darker(150));
    painter->fillRect(b, Qt::white);
    painter->drawRect(b);
    painter->drawLine(b.left() + 2, b.center().y(), b.right() - 2, b.center().y());
    // The horizontal stroke draws a minus for an expanded group; the vertical stroke added here
    // turns it into a plus when the group is collapsed.
    if (!isExpanded(index))
        painter->drawLine(b.center().x(), b.top() + 2, b.center().x(), b.bottom() - 2);
    painter->setPen(current ? st.selectionText : st.groupText);
    const QRect text = row.adjusted(x0 + indentation() + 4, 0, -4, 0);
    painter->drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->setPen(st.gridLines);
    painter->drawLine(row.bottomLeft(), row.bottomRight());
}

void GridTree::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    const GridStyleSheet &st = gridStyle();
    const GridRowKind kind = kindOf(index);
    // The branch area is filled with the group colour for every row; only data rows get the
    // indicator slot.
    painter->fillRect(rect, st.group);
    if (kind != GridRowKind::Data)
        return;
    // Row indicator in the last slot before the cells.
    const QRect ind(rect.right() - indentation() + 1, rect.top(), indentation(), rect.height());
    painter->fillRect(ind, QColor(0xc2d5ec));
    painter->setPen(st.gridLines);
    painter->drawLine(ind.bottomLeft(), ind.bottomRight());
    if (index.row() != currentIndex().row() || index.parent() != currentIndex().parent())
        return;
    painter->setPen(Qt::black);
    const Dataset *ds = m_gridView->dataset();
    if (ds && ds->isEditing() && ds->currentRow() == index.data(GridRole::SourceRow).toInt()) {
        painter->drawText(ind, Qt::AlignCenter,
                          ds->state() == Dataset::State::Insert ? QStringLiteral("*")
                                                                : QStringLiteral("I"));
        return;
    }
    // Otherwise a small right-pointing triangle marks the focused row; the brush is cleared
    // afterwards so later drawing is not filled.
    const QPoint c = ind.center();
    const QPoint tri[3]
        = {QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)};
    painter->setBrush(Qt::black);
    painter->drawPolygon(tri, 3);
    painter->setBrush(Qt::NoBrush);
}

QSize GridTree::minimumSizeHint() const
{
    QSize s = QTreeView::minimumSizeHint();
    const int headerHeight = isHeaderHidden() ? 0 : header()->sizeHint().height();
    // With a font 16 pixels high, rows are 22 pixels, so a 24-pixel header and a frame width of 1
    // give a minimum height of 24 + 3 * 22 + 2 = 92.
    const int row = fontMetrics().height() + 6; // as the delegate sizes a row
    s.setHeight(std::max(s.height(), headerHeight + kMinimumRows * row + 2 * frameWidth()));
    return s;
}

void GridTree::moveToNextCell()
{
    const QModelIndex idx = currentIndex();
    if (!idx.isValid())
        return;
    // On a data row the next visible column in visual order is tried first.
    if (kindOf(idx) == GridRowKind::Data) {
        for (int v = header()->visualIndex(idx.column()) + 1; v < header()->count(); ++v) {
            const int l = header()->logicalIndex(v);
            if (!header()->isSectionHidden(l)) {
                setCurrentIndex(idx.siblingAtColumn(l));
                return;
            }
        }
    }
    // After the last visible column, or from a group row, walks down through the expanded rows to
    // the next data row, skipping group and footer rows, and lands on its first visible column; at
    // the end of the list nothing changes.
    for (QModelIndex next = indexBelow(idx.siblingAtColumn(0)); next.isValid();
         next = indexBelow(next)) {
        if (kindOf(next) == GridRowKind::Data) {
            setCurrentIndex(next.siblingAtColumn(firstVisibleColumn()));
            return;
        }
    }
}

void GridTree::finishEditing(bool commit)
{
    if (state() != EditingState)
        return;
    // Editors are direct children of the viewport; hidden ones are left alone.
    const QList<QWidget *> editors
        = viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors) {
        if (!editor->isVisible())
            continue;
        if (commit)
            commitData(editor);
        // Calls the base closeEditor directly with NoHint, so this class's override does not also
        // move to the next cell.
        QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridTree::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex idx = currentIndex();
    const bool isData = idx.isValid() && kindOf(idx) == GridRowKind::Data;
    const int key = event->key();
    // Outside an editor, Enter toggles a group row or moves to the next cell; while an editor is
    // open, Enter goes to the base handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != EditingState) {
        if (idx.isValid() && kindOf(idx) == GridRowKind::Group)
            setExpanded(idx, !isExpanded(idx));
        else
            moveToNextCell();
        event->accept();
        return;
    }
    GridColumn *col = isData ? m_gridView->columnAt(idx.column()) : nullptr;
    // F4 or Alt+Down runs the button of a button column for the row's source row, and only on data
    // rows.
    if (col && col->hasButton()
        && (key == Qt::Key_F4 || (key == Qt::Key_Down && event->modifiers() & Qt::AltModifier))) {
        m_gridView->clickCellButton(col, idx.data(GridRole::SourceRow).toInt());
        event->accept();
        return;
    }
    // Insert and Ctrl+Delete are taken even when the navigator button is disabled, so the base
    // view never sees them.
    if (key == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        if (m_gridView->isNavigatorButtonEnabled(NavigatorButton::Insert))
            m_gridView->navigatorClick(NavigatorButton::Insert);
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete && event->modifiers() & Qt::ControlModifier) {
        if (m_gridView->isNavigatorButtonEnabled(NavigatorButton::Delete))
            m_gridView->navigatorClick(NavigatorButton::Delete);
        event->accept();
        return;
    }
    // Escape is taken only while Cancel is enabled; otherwise it falls through to the tree.
    if (key == Qt::Key_Escape && m_gridView->isNavigatorButtonEnabled(NavigatorButton::Cancel)) {
        m_gridView->navigatorClick(NavigatorButton::Cancel);
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void GridTree::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base close gets NoHint, so no model cache is submitted here; moveToNextCell does the
    // moving on.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // Enter in a cell editor commits the value and moves on, as Tab does.
        QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveToNextCell();
        return;
    }
    QTreeView::closeEditor(editor, hint);
}

bool GridTree::viewportEvent(QEvent *event)
{
    // Tooltip events are always consumed. The hint shows only when the widest line plus 8 pixels
    // of padding is wider than the cell, for example a 120-pixel line in a 100-pixel cell;
    // otherwise any open hint is hidden.
    if (event->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(event);
        const QModelIndex idx = indexAt(he->pos());
        const QString text = idx.data().toString();
        const QRect r = visualRect(idx);
        int widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, fontMetrics().horizontalAdvance(line));
        // Cells and group footers whose text does not fit show it whole in a hint.
        if (idx.isValid() && kindOf(idx) != GridRowKind::Group && widest + 8 > r.width())
            QToolTip::showText(he->globalPos(), text, viewport(), r);
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void GridTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The base class updates first; the whole viewport is repainted because the indicator and the
    // group-row colours of both the old and the new row change, and then the GridView follows the
    // new index.
    QTreeView::currentChanged(current, previous);
    viewport()->update();
    m_gridView->onCurrentIndexChanged(current);
}

void GridTree::focusInEvent(QFocusEvent *event)
{
    // Gaining or losing focus switches the focused row between the selection and inactive colours,
    // so the whole viewport is repainted.
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void GridTree::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

} // namespace kx
