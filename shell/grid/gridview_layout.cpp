// Layout files of a grid view: what is stored, what a load brings back.

#include "shell/grid/gridview.h"

#include "data/appglobals.h"
#include "data/prompter.h"
#include "shell/grid/gridfilterproxy.h"
#include "shell/grid/gridheader.h"

#include <QDir>

#include <algorithm>

namespace kx {

namespace {
// Finds a field by a case-insensitive match and returns the first matching position in a sort or
// group list, or -1 when nothing matches.
int indexOfField(const QList<GridSortDecl> &list, const QString &field)
{
    for (int i = 0; i < list.size(); ++i)
        if (list[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

// --- Layout files -----------------------------------------------------------------------------

QString GridView::layoutFileName() const
{
    // The application folder is joined directly with the view's object name and ".lyt";
    // storeLayout and loadLayout use this path when theirs is empty.
    return applicationFolder() + objectName() + QStringLiteral(".lyt");
}

GridLayout GridView::currentLayout() const
{
    GridLayout l;
    l.view = objectName();
    for (const auto &c : m_columns) {
        GridColumnLayout cl;
        cl.name = c->name();
        cl.visible = c->m_visible;
        cl.position = m_header->visualIndex(c->index());
        cl.width = m_widths[c->index()]; // the width asked for, before fitting to the view
        const int s = indexOfField(m_sorting, c->field());
        const int g = indexOfField(m_grouping, c->field());
        // Grouping wins over sorting, so a field that is both grouped and sorted records only its
        // group entry. The order is stored as 1 for ascending and 2 for descending, and unbound
        // columns never record a sort.
        if (g >= 0) {
            cl.groupIndex = g;
            cl.sortOrder = m_grouping[g].order == Qt::AscendingOrder ? 1 : 2;
        } else if (s >= 0 && !c->isUnbound()) {
            cl.sortIndex = s;
            cl.sortOrder = m_sorting[s].order == Qt::AscendingOrder ? 1 : 2;
        }
        l.columns << cl;
        // Only non-empty filters are stored, keyed by the column name.
        const QString filter = m_rows->columnFilter(c->index());
        if (!filter.isEmpty())
            l.filter << qMakePair(c->name(), filter);
    }
    l.summaries = m_decl.footer;
    return l;
}

// Columns are matched to the stored ones by case-insensitive name. Stored columns with no match
// are skipped, and columns the layout does not list keep their current visibility and width.
void GridView::applyLayout(const GridLayout &layout)
{
    QList<QPair<int, int>> order; // stored position, column
    QList<QPair<int, GridSortDecl>> sorts, groups;
    for (const GridColumnLayout &cl : layout.columns) {
        GridColumn *c = nullptr;
        for (const auto &col : m_columns)
            if (col->name().compare(cl.name, Qt::CaseInsensitive) == 0)
                c = col.get();
        if (!c)
            continue;
        // A column that cannot be shown stays hidden whatever the file says.
        c->m_visible = cl.visible && c->canBeShown();
        // A width of 0 or less keeps the current width; any other width is raised to the declared
        // minimum, so stored 20 with minWidth 40 gives 40.
        if (cl.width > 0)
            m_widths[c->index()] = std::max(cl.width, c->decl().minWidth);
        order << qMakePair(cl.position, c->index());
        // Any sortOrder other than 2 reads as ascending; a sortOrder of 0 still means "not sorted"
        // in the check below.
        const Qt::SortOrder so = cl.sortOrder == 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
        // Unbound columns take their position and width but never join sorting or grouping.
        if (c->isUnbound())
            continue;
        if (cl.groupIndex >= 0 && c->decl().groupable)
            groups << qMakePair(cl.groupIndex, GridSortDecl {c->field(), so});
        else if (cl.sortIndex >= 0 && cl.sortOrder != 0)
            sorts << qMakePair(cl.sortIndex, GridSortDecl {c->field(), so});
    }
    auto byFirst = [](const auto &a, const auto &b) {
        return a.first < b.first;
    };
    // Stable sorts keep file order among equal indices, so two entries with the same stored
    // position or sort index stay in the order they were read.
    std::stable_sort(order.begin(), order.end(), byFirst);
    std::stable_sort(sorts.begin(), sorts.end(), byFirst);
    std::stable_sort(groups.begin(), groups.end(), byFirst);
    // Listed columns take the front in their stored order; the others follow as they stand.
    for (int v = 0; v < order.size(); ++v)
        m_header->moveSection(m_header->visualIndex(order[v].second), v);
    // Both lists are replaced wholesale, so a layout with no sort entries clears the current sort.
    m_sorting.clear();
    m_grouping.clear();
    for (const auto &s : sorts)
        m_sorting << s.second;
    for (const auto &g : groups)
        m_grouping << g.second;
    updateSortKeys();
    updateHeaderSections();
}

bool GridView::storeLayout(const QString &path)
{
    // An empty path means the default file from layoutFileName.
    const QString file = path.isEmpty() ? layoutFileName() : path;
    QString error;
    if (GridLayoutFile::write(file, currentLayout(), &error))
        return true;
    // A write failure is reported to the user with the native path and the writer's error text,
    // while a failed read in loadLayout just returns false.
    prompter().error(QStringLiteral("Cannot write the grid layout file %1: %2")
                         .arg(QDir::toNativeSeparators(file), error));
    return false;
}

bool GridView::loadLayout(const QString &path)
{
    GridLayout layout;
    QString error;
    if (!GridLayoutFile::read(path.isEmpty() ? layoutFileName() : path, &layout, &error))
        return false;
    // The layout is applied only after a successful read; a failed read leaves the view unchanged.
    applyLayout(layout);
    return true;
}

} // namespace kx
