/*
 * Short forms that fill in the usual shapes of view, column and summary declarations, leaving
 * every other field at its declared default.
 */
#include "shell/grid/griddecl.h"

namespace kx {

GridViewDecl
editableLinesView(const QString &name, const QString &caption, QAbstractItemModel *model)
{
    GridViewDecl v;
    v.name = name;
    v.caption = caption;
    v.model = model;
    v.editable = true;
    v.insertAllowed = true;
    v.deleteAllowed = true;
    v.showNavigator = true;
    // Line grids drop the group-by box and the filter row that views show by default.
    v.showGroupByBox = false;
    v.showFilterRow = false;
    return v;
}

GridColumnDecl shownColumn(const QString &field, const QString &caption)
{
    GridColumnDecl c;
    c.field = field;
    c.caption = caption;
    return c;
}

GridColumnDecl hiddenColumn(const QString &field, const QString &caption)
{
    // Built on shownColumn, so only the visibility differs.
    GridColumnDecl c = shownColumn(field, caption);
    c.visibility = ColumnVisibility::Hidden;
    return c;
}

GridColumnDecl neverColumn(const QString &field)
{
    // No caption is set, so the column's caption falls back to the field name.
    GridColumnDecl c = shownColumn(field);
    c.visibility = ColumnVisibility::Never;
    return c;
}

GridColumnDecl actionColumn(const QString &name, const QString &caption)
{
    // No field is set, so the column is unbound; sorting and grouping are turned off.
    GridColumnDecl c;
    c.name = name;
    c.caption = caption;
    c.editor = EditorKind::Action;
    c.readOnly = false;
    c.sortable = false;
    c.groupable = false;
    return c;
}

GridSummaryDecl countOf(const QString &field, const QString &format)
{
    // Aggregate order: kind, field, format.
    return GridSummaryDecl {SummaryKind::Count, field, format};
}

GridSummaryDecl sumOf(const QString &field, const QString &format)
{
    return GridSummaryDecl {SummaryKind::Sum, field, format};
}

} // namespace kx
