#pragma once

#include <Qt>

namespace kx {

// Item roles of the grid's models, beside the model's own DisplayRole (formatted text) and
// EditRole (raw value). FieldNameRole equals DatasetModel::FieldNameRole.
namespace GridRole {
enum : int {
    FieldName = Qt::UserRole + 1,
    SourceRow = Qt::UserRole + 100, // row of the bound model (-1 for group and footer rows)
    RowKind, // GridRowKind
    GroupLevel, // depth of a group row, 0 for the outermost
    GroupColumn, // column a group row groups by
    GroupValue, // raw value of the group
    GroupRowCount, // data rows inside a group
    SummaryValue, // raw value of a summary (footer cells)
    FlatRow, // row of the filtered and sorted list
};
} // namespace GridRole

enum class GridRowKind { Data, Group, GroupFooter };

} // namespace kx
