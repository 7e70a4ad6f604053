#pragma once

#include "data/dataset.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/griddecl.h"
#include "shell/grid/gridlayoutfile.h"
#include "shell/grid/gridlevel.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <memory>

class QLabel;
class QModelIndex;
class QToolButton;
class QTreeView;

namespace kx {

class ColumnChooser;
class GridDelegate;
class GridFilterProxy;
class GridFooterBar;
class GridFooterModel;
class GridGroupProxy;
class GridHeader;
class GridNavigator;
class GridPopup;
class GridTree;
class GroupByBox;

// A table view of a grid: the columns of its declaration over a table model (a DatasetModel or
// any model whose header gives the field names), with sorting by header clicks, grouping through
// the group-by box, a filter row, footer and group summaries, the column chooser, popup and
// button cells, custom drawing, a navigator bar and layout files.
//
// Rows are addressed by their row in the bound model ("row" below). When the model is a
// DatasetModel, the view's focused row and the dataset's current row follow each other; moving
// off a changed row posts it, and a refused post keeps the focus on the row and shows the
// database's message.
class GridView : public GridLevel
{
    Q_OBJECT
public:
    explicit GridView(const GridViewDecl &decl, QWidget *parent = nullptr);
    ~GridView() override;

    bool isTableView() const override { return true; }
    const GridViewDecl &decl() const { return m_decl; }

    // --- Binding
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const { return m_model; }
    Dataset *dataset() const { return m_dataset; }
    GridFilterProxy *rows() const { return m_rows; } // filtered, sorted list
    GridGroupProxy *tree() const { return m_tree; } // what the tree view shows
    GridFooterModel *footerModel() const { return m_footer; }
    QTreeView *treeView() const;
    GridHeader *header() const { return m_header; }

    // --- Columns
    QList<GridColumn *> columns() const;
    GridColumn *column(const QString &nameOrField) const; // name first, then field
    GridColumn *columnAt(int index) const;
    void setColumnVisible(GridColumn *column, bool visible); // "never" columns stay hidden
    QStringList visibleColumnNames() const; // in screen order
    void moveColumn(GridColumn *column, int visualPosition);
    int columnWidth(GridColumn *column) const;
    void setColumnWidth(GridColumn *column, int width);

    // --- Sorting, grouping, filtering
    void sortBy(const QString &field, Qt::SortOrder order, bool addToSorting = false);
    void clearSorting();
    QList<GridSortDecl> sorting() const;
    void groupBy(const QString &field, int position = -1, Qt::SortOrder order = Qt::AscendingOrder);
    void ungroup(const QString &field);
    void clearGrouping();
    QList<GridSortDecl> grouping() const;
    void expandAll();
    void collapseAll();
    void setFilterText(const QString &field, const QString &text);
    QString filterText(const QString &field) const;
    void clearFilter();
    QString filterDescription() const;

    // --- Summaries
    int footerCount() const;
    QString footerText(int item) const;
    double footerValue(int item) const;
    double footerValue(const QString &field, SummaryKind kind) const;
    void setFooterVisible(bool visible);

    // --- Rows
    int rowCount() const; // rows left after filtering
    int focusedRow() const; // -1 when none (or a group row is focused)
    bool setFocusedRow(int row); // false when the row is filtered out
    QVariant value(int row, const QString &field) const;
    QVariant focusedValue(const QString &field) const;
    bool locate(const QString &field, const QVariant &value);
    QList<int> visibleRows() const; // rows in screen order, groups ignored
    void fetchAllRows();
    bool isFetching() const;

    // --- Editing rights and the navigator
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setInsertAllowed(bool allowed);
    bool isInsertAllowed() const { return m_insertAllowed; }
    void setDeleteAllowed(bool allowed);
    bool isDeleteAllowed() const { return m_deleteAllowed; }
    bool canEditCell(const GridColumn *column) const;
    bool canOpenCell(const GridColumn *column, int row) const;
    void setNavigatorVisible(bool visible);
    bool isNavigatorVisible() const;
    GridNavigator *navigator() const { return m_navigator; }
    // Runs a navigator button: the interceptor first; when it returns true the button's own
    // action is skipped.
    void navigatorClick(NavigatorButton button);
    void setNavigatorInterceptor(std::function<bool(GridView &, NavigatorButton)> interceptor);
    bool isNavigatorButtonEnabled(NavigatorButton button) const;

    // --- Cells with buttons and popups
    // What a click on the cell's button (or on an action cell) does: opens the column's popup
    // panel, or calls its button callback. Nothing happens where the cell may not open.
    void clickCellButton(GridColumn *column, int row);
    void openPopup(GridColumn *column, int row);
    GridPopup *activePopup() const;
    void setCustomDraw(CellDrawCallback draw) { m_customDraw = std::move(draw); }
    void drawCell(GridCellDraw &cell) const; // runs the view's and the column's callbacks

    // --- Column chooser
    ColumnChooser *columnChooser();
    void showColumnChooser();
    QStringList chooserColumnNames() const; // hidden columns the user may show

    // --- Layout files
    QString layoutFileName() const; // ApplicationFolder + name + ".lyt"
    GridLayout currentLayout() const;
    void applyLayout(const GridLayout &layout); // columns, sorting and grouping only
    // Writes the layout; a file that cannot be written shows the error through the prompter.
    bool storeLayout(const QString &path = QString());
    // Applies the file when it exists and can be read; otherwise keeps the layout silently.
    bool loadLayout(const QString &path = QString());
    void restoreDesignedLayout();

    // Called by the grid's widgets.
    void headerClicked(int column, Qt::KeyboardModifiers modifiers);
    void dropColumn(GridColumn *column, const QString &target, int position);
    void masterRowChanged(int masterRow) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void focusedRowChanged(int row);
    void cellDoubleClicked(int row, kx::GridColumn *column);
    void summariesChanged();
    void arrangementChanged(); // columns shown, moved, sorted or grouped
    void popupClosed(kx::GridColumn *column, int row, kx::PopupResult result);

private:
    friend class GridTree;
    friend class GridDelegate;
    void buildColumns();
    void applyDesign();
    void updateHeaderSections();
    void updateSortKeys();
    void autoFitColumns();
    void syncCurrentFromDataset();
    void onCurrentIndexChanged(const QModelIndex &current);
    void onTreeAboutToReset();
    void onTreeReset();
    void focusRowIndex(const QModelIndex &index);
    void scheduleFetch();
    void fetchSlice();
    void updateFilterBox();
    void navigatorDefault(NavigatorButton button);
    void moveFocus(int flatRow);
    void reportError(const QString &text) const;
    bool isGrouped(const GridColumn *column) const;
    int naturalWidth(const GridColumn *column) const;
    int footerTextWidth(int column) const; // what the footer's text under it needs, 0 without

    GridViewDecl m_decl;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    QPointer<QAbstractItemModel> m_model;
    QPointer<Dataset> m_dataset;
    QList<QMetaObject::Connection> m_datasetConnections;
    GridFilterProxy *m_rows = nullptr;
    GridGroupProxy *m_tree = nullptr;
    GridFooterModel *m_footer = nullptr;
    GridTree *m_view = nullptr;
    QWidget *m_viewport = nullptr; // m_view's viewport, whose resizes and clicks the view watches
    GridHeader *m_header = nullptr;
    GridDelegate *m_delegate = nullptr;
    GroupByBox *m_groupBox = nullptr;
    GridFooterBar *m_footerBar = nullptr;
    QWidget *m_filterBox = nullptr;
    QLabel *m_filterLabel = nullptr;
    GridNavigator *m_navigator = nullptr;
    QPointer<ColumnChooser> m_chooser;
    QPointer<GridPopup> m_popup;
    CellDrawCallback m_customDraw;
    std::function<bool(GridView &, NavigatorButton)> m_interceptor;

    QList<GridSortDecl> m_sorting; // user sorting, after the grouping
    QList<GridSortDecl> m_grouping;
    QList<int> m_widths; // remembered widths of hidden columns
    bool m_editable = false;
    bool m_insertAllowed = false;
    bool m_deleteAllowed = false;
    bool m_syncing = false;
    bool m_fitting = false;
    int m_lastFocusedRow = -1;
    QVariant m_masterKey;
    QList<QStringList> m_expandedPaths;
    int m_savedRow = -1;
    QTimer m_fetchTimer;
    QElapsedTimer m_shownFetched;
    QTimer m_fitTimer;
};

} // namespace kx
