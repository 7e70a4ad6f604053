#pragma once

// Declarations of grid views as data: a screen describes each table view (its columns,
// summaries, grouping, detail levels and callbacks) in one GridViewDecl and hands it to a Grid
// or a GridView. Everything here is plain data; the widgets read it once when they are built.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <climits>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QPainter;
class QWidget;

namespace kx {

class GridColumn;
class GridView;

// "shown" columns are visible as designed, "hidden" ones can be shown through the column
// chooser, "never" ones exist (their values are used) but can never be shown.
enum class ColumnVisibility { Shown, Hidden, Never };

// How a cell is edited and drawn.
//  Text, Number, Date, DateTime, FixedList (items), Memo: in-place editors;
//  Ellipsis: text with a button that calls onButtonClick;
//  Popup: a button that drops down popupPanel (onPopup / onCloseQuery);
//  Action: an unbound cell drawn by onDraw that opens popupPanel, or calls onButtonClick, when
//  clicked anywhere.
enum class EditorKind { Text, Number, Date, DateTime, FixedList, Memo, Ellipsis, Popup, Action };

enum class SummaryKind { Count, Sum };

// Result of a popup panel: reset to Cancel each time the panel opens; OK only when the panel's
// own OK button closed it.
enum class PopupResult { Cancel, Ok };

enum class NavigatorButton { First, Prior, Next, Last, Insert, Delete, Post, Cancel };

// One cell about to be painted. Custom-draw callbacks change the look (text, colours, weight,
// icon) or paint the cell themselves and set handled.
struct GridCellDraw
{
    GridView *view = nullptr;
    GridColumn *column = nullptr;
    int row = -1; // row of the bound (source) model
    bool selected = false; // the focused row
    bool focusedCell = false;
    QString text;
    QColor textColor; // the style's colours until a callback changes them
    QColor background;
    bool bold = false;
    QIcon icon; // drawn instead of the text when set
    QSize iconSize = QSize(20, 20);
    // Left edge of the icon measured from the cell's centre (negative: left of it);
    // INT_MIN centres the icon.
    int iconLeftFromCentre = INT_MIN;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QPainter *painter = nullptr;
    QRect rect;
    bool handled = false; // set when the callback painted the cell itself

    // Value of any field of the same row (raw value from the model).
    QVariant value(const QString &field) const;
};
using CellDrawCallback = std::function<void(GridCellDraw &)>;

// A popup panel opening or closing on a cell.
struct GridPopupEvent
{
    GridView *view = nullptr;
    GridColumn *column = nullptr;
    int row = -1; // row of the bound model
    QWidget *panel = nullptr;
    PopupResult result = PopupResult::Cancel;
    bool allowClose = true; // a close query may keep the panel open

    QVariant value(const QString &field) const;
};
using PopupCallback = std::function<void(GridPopupEvent &)>;

struct GridColumnDecl
{
    QString caption; // header text; the field name when empty
    QString field; // empty for an unbound (action) column
    ColumnVisibility visibility = ColumnVisibility::Shown;
    QString name; // component name; view name + field (or caption) when empty
    int minWidth = 0;
    int width = 0; // designed width; 0 sizes the column from its caption
    bool readOnly = false;
    EditorKind editor = EditorKind::Text;
    QString displayFormat; // number / date format of the cell text
    QString editFormat; // number format while editing
    QStringList items; // fixed list values
    bool groupable = true;
    bool sortable = true;
    bool buttonAlwaysShown = false; // ellipsis / popup button drawn on every row
    bool buttonWhenReadOnly = false; // the button works even where editing is not allowed
    QWidget *popupPanel = nullptr; // owned elsewhere; the grid borrows it while open
    PopupCallback onPopup; // the panel is about to show (result already Cancel)
    PopupCallback onCloseQuery; // the panel closed (result tells OK or Cancel)
    std::function<void(GridView &, int row)> onButtonClick;
    std::function<bool(const GridView &, int row)> canOpen; // action / popup cells
    CellDrawCallback onDraw;
};

struct GridSummaryDecl
{
    SummaryKind kind = SummaryKind::Count;
    QString field; // the column the summary stands under
    QString format; // number format, e.g. "Total Amt: ###,###,##0.00"
};

struct GridSortDecl
{
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
};

struct GridViewDecl
{
    QString name; // component name: objectName and layout file name
    QString caption; // level caption (tab text of a detail level)
    int tag = 0;
    QList<GridColumnDecl> columns;
    QList<GridSummaryDecl> footer;
    QList<GridSummaryDecl> groupFooter; // group footers; the footer's items when empty
    QList<GridSummaryDecl> groupRow; // shown in the text of each group row
    QList<GridSortDecl> groupBy; // initial grouping
    QList<GridSortDecl> sortBy; // initial sorting
    bool showFooter = true;
    bool showGroupFooters = true;
    bool showGroupByBox = true;
    bool showFilterRow = true;
    bool showNavigator = false;
    bool autoWidth = true;
    bool editable = false;
    bool insertAllowed = false;
    bool deleteAllowed = false;
    QAbstractItemModel *model = nullptr;
    // Detail levels reading all their rows once: the level shows the rows whose detailKeyField
    // equals the master row's masterKeyField. Empty when the model itself follows the master.
    QString detailKeyField;
    QString masterKeyField = QStringLiteral("KEYID");
    CellDrawCallback onCustomDraw;
    std::function<bool(GridView &, NavigatorButton)> onNavigatorButton; // true: handled
    // A level that is no table view (a chart): its widget, built once.
    std::function<QWidget *(QWidget *parent)> createWidget;
    std::vector<GridViewDecl> details; // detail levels, shown as tabs below this view
};

// An editor's line grid: editable, rows added and deleted through its navigator, no group-by box
// and no filter row.
GridViewDecl
editableLinesView(const QString &name, const QString &caption, QAbstractItemModel *model);

// Short forms for column lists.
GridColumnDecl shownColumn(const QString &field, const QString &caption = QString());
GridColumnDecl hiddenColumn(const QString &field, const QString &caption = QString());
GridColumnDecl neverColumn(const QString &field);
GridColumnDecl actionColumn(const QString &name, const QString &caption);
GridSummaryDecl countOf(const QString &field, const QString &format);
GridSummaryDecl sumOf(const QString &field, const QString &format);

} // namespace kx
