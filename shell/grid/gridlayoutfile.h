#pragma once

#include "shell/grid/griddecl.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kx {

// The arrangement of one column in a layout file.
struct GridColumnLayout
{
    QString name; // the column's component name
    bool visible = true;
    int position = -1; // visual position among all columns
    int width = 0;
    int sortOrder = 0; // 0 none, 1 ascending, 2 descending
    int sortIndex = -1; // priority among sorted columns
    int groupIndex = -1; // position in the grouping
};

// What a layout file holds: per column visibility, position, width, sort order and position and
// group position; and the view's filter (column name and filter text) and summary items.
struct GridLayout
{
    static constexpr int kFormatVersion = 1;
    int formatVersion = kFormatVersion;
    QString view;
    QList<GridColumnLayout> columns;
    QList<QPair<QString, QString>> filter;
    QList<GridSummaryDecl> summaries;
};

// Reads and writes layout files, an ini-style text of our own:
//   [View] FormatVersion, Name, ColumnCount; [Column<n>] Name, Visible, Position, Width,
//   SortOrder, SortIndex, GroupIndex; [Filter] Count, Column<n>, Text<n>;
//   [Summary] Count, Kind<n>, Field<n>, Format<n>.
// Values keep everything after the first "="; backslashes and line breaks are escaped.
namespace GridLayoutFile {
// Replaces the file; false with the reason in *error when it cannot be written.
bool write(const QString &path, const GridLayout &layout, QString *error);
// False when the file is missing (error empty), unreadable, or of a newer format (error set).
bool read(const QString &path, GridLayout *layout, QString *error);
QByteArray toText(const GridLayout &layout);
bool fromText(const QByteArray &text, GridLayout *layout, QString *error);
} // namespace GridLayoutFile

} // namespace kx
