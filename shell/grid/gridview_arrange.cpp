// Arrangement of a grid view: columns shown, moved and sized, sorting, grouping, filtering and
// the column chooser.

#include "shell/grid/gridview.h"

#include "data/appglobals.h"
#include "data/prompter.h"
#include "shell/grid/columnchooser.h"
#include "shell/grid/gridfilterproxy.h"
#include "shell/grid/gridfooterbar.h"
#include "shell/grid/gridgroupproxy.h"
#include "shell/grid/gridheader.h"
#include "shell/grid/gridtree.h"
#include "shell/grid/groupbybox.h"

#include <QDir>
#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace kx {

namespace {
// Returns the position of the first entry whose field matches, ignoring case, or -1. The grouping
// and sorting code calls this before adding a field, so that it updates or removes the entry it
// finds instead of listing the field twice.
int indexOfField(const QList<GridSortDecl> &list, const QString &field)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

// A null column, or an unbound column with no field, never counts as grouped.
bool GridView::isGrouped(const GridColumn *column) const
{
    return column && !column->isUnbound() && indexOfField(m_grouping, column->field()) >= 0;
}

// A designed width wins but is raised to minWidth. Otherwise the bold caption width plus 30 is
// used, with a floor of 60 and of minWidth. For example, a caption measuring 20 px with minWidth 0
// gives max(0, 50, 60) = 60.
int GridView::naturalWidth(const GridColumn *column) const
{
    if (column->decl().width > 0)
        return std::max(column->decl().width, column->decl().minWidth);
    QFont f = font();
    f.setBold(true);
    return std::max(
        {column->decl().minWidth, QFontMetrics(f).horizontalAdvance(column->caption()) + 30, 60});
}

// Grouping must be rebuilt before sorting, because the sorting loop uses isGrouped to skip fields
// that the grouping already orders. Only columns declared Shown start visible, and every
// remembered width goes back to its natural value.
void GridView::applyDesign()
{
    m_grouping.clear();
    m_sorting.clear();
    for (const GridSortDecl &g : m_decl.groupBy)
        if (const GridColumn *c = column(g.field); c && !c->isUnbound())
            m_grouping << GridSortDecl {c->field(), g.order};
    for (const GridSortDecl &s : m_decl.sortBy)
        if (const GridColumn *c = column(s.field); c && !c->isUnbound() && !isGrouped(c))
            m_sorting << GridSortDecl {c->field(), s.order};
    m_widths.clear();
    for (const auto &c : m_columns) {
        c->m_visible = c->decl().visibility == ColumnVisibility::Shown;
        m_widths << naturalWidth(c.get());
    }
    // Moving logical section i to visual position i, in increasing order of i, restores the
    // logical order: after step i, positions 0..i hold sections 0..i.
    for (int i = 0; i < int(m_columns.size()); ++i)
        m_header->moveSection(m_header->visualIndex(i), i);
    // m_fitting is set while the view resizes sections itself.
    m_fitting = true;
    for (int i = 0; i < int(m_columns.size()); ++i)
        m_header->resizeSection(i, m_widths[i]);
    m_fitting = false;
    updateSortKeys();
    updateHeaderSections();
}

void GridView::restoreDesignedLayout()
{
    applyDesign();
}

// The grouping fields lead the sort keys so the rows of one group are adjacent, and the user
// sorting follows. For example, grouping [Country asc] with sorting [Name desc] gives the keys
// [Country asc, Name desc] and the group columns [Country's column].
void GridView::updateSortKeys()
{
    QList<GridFilterProxy::SortKey> keys;
    QList<int> groupColumns;
    for (const GridSortDecl &g : std::as_const(m_grouping)) {
        const int c = m_rows->columnOfField(g.field);
        keys << GridFilterProxy::SortKey {c, g.order};
        groupColumns << c;
    }
    for (const GridSortDecl &s : std::as_const(m_sorting))
        keys << GridFilterProxy::SortKey {m_rows->columnOfField(s.field), s.order};
    // One regrouping for both changes.
    m_tree->beginUpdate();
    m_rows->setSortKeys(keys);
    m_tree->setGroupColumns(groupColumns);
    m_tree->endUpdate();
    // The header and the group box are repainted so they show the new lists.
    m_header->viewport()->update();
    m_groupBox->updateGeometry();
    m_groupBox->update();
}

// A section is hidden when its column is switched off, cannot be shown, or is grouped. Only
// sections whose state changes are touched. A section's width is saved before it is hidden and
// restored when it is shown again; a zero size is not saved, so an earlier width is kept.
void GridView::updateHeaderSections()
{
    for (const auto &c : m_columns) {
        const bool hidden = !c->m_visible || !c->canBeShown() || isGrouped(c.get());
        if (m_header->isSectionHidden(c->index()) != hidden) {
            if (hidden && m_header->sectionSize(c->index()) > 0)
                m_widths[c->index()] = m_header->sectionSize(c->index());
            m_header->setSectionHidden(c->index(), hidden);
            if (!hidden)
                m_header->resizeSection(c->index(), m_widths[c->index()]);
        }
    }
    // The tree's expand marks go into the leftmost visible column.
    m_view->setTreePosition(m_view->firstVisibleColumn());
    m_header->syncFilterEditors();
    m_footerBar->update();
    // Restarting the timer defers the refit, so several arrangement changes lead to one fit.
    m_fitTimer.start();
    emit arrangementChanged();
}

// The space shared out is the viewport width minus one indentation per grouping level plus one. It
// is split in proportion to the remembered widths, not the current section sizes, and the last
// column takes the rest. For example, a 620 px viewport with indentation 20 and one group level
// gives indent 40 and avail 580. Widths 100 and 190 then become 200 and 380, and the column at the
// tree position gets 40 more.
void GridView::autoFitColumns()
{
    if (!m_decl.autoWidth)
        return;
    QList<int> shown;
    for (int v = 0; v < m_header->count(); ++v) {
        const int l = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(l))
            shown << l;
    }
    const int indent = m_view->indentation() * (int(m_grouping.size()) + 1);
    const int avail = m_view->viewport()->width() - indent;
    if (shown.isEmpty() || avail <= 0)
        return;
    double total = 0;
    for (int l : shown)
        total += m_widths[l];
    m_fitting = true;
    int used = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int l = shown[i];
        // A column is never narrower than its footer's text, so totals are not cut off.
        const int min = std::max({20, m_columns[l]->decl().minWidth, footerTextWidth(l)});
        int w = i + 1 == shown.size() ? std::max(min, avail - used)
                                      : std::max(min, int(m_widths[l] * avail / total));
        used += w;
        if (l == m_view->treePosition())
            w += indent;
        m_header->resizeSection(l, w);
    }
    m_fitting = false;
}

// Gives 0 while the footer bar is hidden. A footer cell may hold several lines; the widest
// non-empty line plus 14 px is returned.
int GridView::footerTextWidth(int column) const
{
    if (!m_footerBar->isVisibleTo(this))
        return 0;
    int widest = 0;
    const QFontMetrics fm = m_footerBar->fontMetrics();
    const QStringList lines = m_footerBar->cellText(column).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (!line.isEmpty())
            widest = std::max(widest, fm.horizontalAdvance(line) + 14);
    return widest;
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    // Any resize of the viewport refits the columns through the timer. A press on the viewport
    // reports the level as activated. The event always goes on to the base class.
    if (watched && watched == m_viewport) {
        if (event->type() == QEvent::Resize)
            m_fitTimer.start();
        else if (event->type() == QEvent::MouseButtonPress)
            emit activated();
    }
    return GridLevel::eventFilter(watched, event);
}

// --- Columns ----------------------------------------------------------------------------------

void GridView::setColumnVisible(GridColumn *column, bool visible)
{
    // Showing a column that cannot be shown is ignored, while hiding is always allowed. A grouped
    // column keeps its flag but stays hidden until it is ungrouped.
    if (!column || (visible && !column->canBeShown()) || column->m_visible == visible)
        return;
    column->m_visible = visible;
    updateHeaderSections();
}

QStringList GridView::visibleColumnNames() const
{
    QStringList out;
    // Visual positions are mapped to logical sections, so the names come in screen order.
    for (int v = 0; v < m_header->count(); ++v) {
        const int l = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(l))
            out << m_columns[l]->name();
    }
    return out;
}

void GridView::moveColumn(GridColumn *column, int visualPosition)
{
    if (!column)
        return;
    const int from = m_header->visualIndex(column->index());
    // visualPosition is an insertion point counted with the column still in place, so a move to
    // the right loses one slot. For example, a column at visual 1 dropped before position 4 goes
    // to 3.
    int to = visualPosition > from ? visualPosition - 1 : visualPosition;
    to = std::clamp(to, 0, m_header->count() - 1);
    if (from != to)
        m_header->moveSection(from, to);
    // This runs even without a move, because dropColumn sets m_visible before calling and relies
    // on it to show the section.
    updateHeaderSections();
}

int GridView::columnWidth(GridColumn *column) const
{
    if (!column)
        return 0;
    // A hidden section reports the width it will get when shown.
    return m_header->isSectionHidden(column->index()) ? m_widths[column->index()]
                                                      : m_header->sectionSize(column->index());
}

void GridView::setColumnWidth(GridColumn *column, int width)
{
    if (!column || width <= 0)
        return;
    // The width is stored even for a hidden column, so it applies when the column is shown again;
    // non-positive widths are ignored.
    m_widths[column->index()] = width;
    if (!m_header->isSectionHidden(column->index()))
        m_header->resizeSection(column->index(), width);
    m_fitTimer.start();
}

void GridView::dropColumn(GridColumn *column, const QString &target, int position)
{
    if (!column)
        return;
    // In the group box, position is an insertion point among the current group entries. groupBy
    // removes the column first, so a move to the right subtracts one. An existing group keeps its
    // order, and a new one starts ascending.
    if (target == QLatin1String("groupbox")) {
        if (!column->decl().groupable || column->isUnbound())
            return;
        const int current = indexOfField(m_grouping, column->field());
        if (current >= 0 && position > current)
            --position;
        groupBy(column->field(), position,
                current >= 0 ? m_grouping[current].order : Qt::AscendingOrder);
        return;
    }
    // Other targets ungroup first. "header" then shows and places the column, "chooser" hides it,
    // and any other target only ungroups.
    if (isGrouped(column))
        ungroup(column->field());
    if (target == QLatin1String("header")) {
        if (!column->canBeShown())
            return;
        column->m_visible = true;
        moveColumn(column, position);
    } else if (target == QLatin1String("chooser")) {
        setColumnVisible(column, false);
    }
}

// --- Sorting and grouping ---------------------------------------------------------------------

void GridView::headerClicked(int columnIndex, Qt::KeyboardModifiers modifiers)
{
    const GridColumn *c = columnAt(columnIndex);
    if (!c || c->isUnbound() || !c->decl().sortable)
        return;
    const int i = indexOfField(m_sorting, c->field());
    // Ctrl removes the column from the sorting. A plain click makes it the only key: ascending, or
    // descending when it was ascending. Shift flips the order or appends the column. For example,
    // [A asc] plus a plain click on A gives [A desc], and a Shift-click on B then gives [A desc, B
    // asc].
    if (modifiers & Qt::ControlModifier) {
        if (i >= 0)
            m_sorting.removeAt(i);
    } else {
        const Qt::SortOrder order = i >= 0 && m_sorting[i].order == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        if (!(modifiers & Qt::ShiftModifier))
            m_sorting = {GridSortDecl {c->field(), order}};
        else if (i >= 0)
            m_sorting[i].order = order;
        else
            m_sorting << GridSortDecl {c->field(), order};
    }
    updateSortKeys();
    emit arrangementChanged();
}

void GridView::sortBy(const QString &field, Qt::SortOrder order, bool addToSorting)
{
    const GridColumn *c = column(field);
    if (!c || c->isUnbound())
        return;
    // Without addToSorting the field becomes the only sort key.
    if (!addToSorting)
        m_sorting.clear();
    const int i = indexOfField(m_sorting, c->field());
    if (i >= 0)
        m_sorting[i].order = order;
    else
        m_sorting << GridSortDecl {c->field(), order};
    updateSortKeys();
    emit arrangementChanged();
}

void GridView::clearSorting()
{
    m_sorting.clear();
    updateSortKeys();
    emit arrangementChanged();
}

QList<GridSortDecl> GridView::sorting() const
{
    return m_sorting;
}
QList<GridSortDecl> GridView::grouping() const
{
    return m_grouping;
}

void GridView::groupBy(const QString &field, int position, Qt::SortOrder order)
{
    const GridColumn *c = column(field);
    if (!c || c->isUnbound())
        return;
    // The field is taken out of both lists, so it appears once and is not sorted twice. Regrouping
    // a field moves it, and an out-of-range position appends it.
    const int i = indexOfField(m_grouping, c->field());
    if (i >= 0)
        m_grouping.removeAt(i);
    const int s = indexOfField(m_sorting, c->field());
    if (s >= 0)
        m_sorting.removeAt(s);
    if (position < 0 || position > m_grouping.size())
        position = int(m_grouping.size());
    m_grouping.insert(position, GridSortDecl {c->field(), order});
    updateSortKeys();
    updateHeaderSections();
}

void GridView::ungroup(const QString &field)
{
    const GridColumn *c = column(field);
    // The field is resolved through column(), so a column name works too; the ungrouped field is
    // not put back into the sorting.
    const int i = c ? indexOfField(m_grouping, c->field()) : -1;
    if (i < 0)
        return;
    m_grouping.removeAt(i);
    updateSortKeys();
    updateHeaderSections();
}

void GridView::clearGrouping()
{
    // Nothing is regrouped or signalled when nothing is grouped.
    if (m_grouping.isEmpty())
        return;
    m_grouping.clear();
    updateSortKeys();
    updateHeaderSections();
}

void GridView::expandAll()
{
    m_view->expandAll();
}
void GridView::collapseAll()
{
    m_view->collapseAll();
}

// --- Filtering --------------------------------------------------------------------------------

void GridView::setFilterText(const QString &field, const QString &text)
{
    const GridColumn *c = column(field);
    if (!c || c->isUnbound())
        return;
    // The proxy filter and the header's editor are kept in step, both keyed by column index.
    m_rows->setColumnFilter(c->index(), text);
    m_header->setFilterEditorText(c->index(), text);
}

QString GridView::filterText(const QString &field) const
{
    const GridColumn *c = column(field);
    return c ? m_rows->columnFilter(c->index()) : QString();
}

void GridView::clearFilter()
{
    m_rows->clearColumnFilters();
    // Every editor is emptied, not only the ones that held a filter.
    for (const auto &c : m_columns)
        m_header->setFilterEditorText(c->index(), QString());
}

QString GridView::filterDescription() const
{
    return m_rows->filterDescription();
}

void GridView::updateFilterBox()
{
    // The box shows only while some column filter is active.
    m_filterLabel->setText(m_rows->filterDescription());
    m_filterBox->setVisible(m_rows->hasColumnFilter());
}

// --- Column chooser ---------------------------------------------------------------------------

ColumnChooser *GridView::columnChooser()
{
    // Created on first use. The QPointer makes a deleted chooser get created again.
    if (!m_chooser)
        m_chooser = new ColumnChooser(this);
    return m_chooser;
}

void GridView::showColumnChooser()
{
    ColumnChooser *c = columnChooser();
    // Refreshed before showing so it lists the columns hidden now.
    c->refresh();
    c->show();
    c->raise();
}

QStringList GridView::chooserColumnNames() const
{
    QStringList out;
    for (const auto &c : m_columns)
        if (c->canBeShown() && !c->m_visible && !isGrouped(c.get()))
            out << c->name();
    return out;
}

} // namespace kx
