#pragma once

#include "shell/grid/griddecl.h"
#include "shell/grid/gridkey.h"
#include "shell/grid/gridroles.h"

#include <QAbstractItemModel>
#include <QTimer>

#include <memory>
#include <vector>

namespace kx {

class GridFilterProxy;

// The tree a grid view shows. Ungrouped, it passes the flat list through one to one. Grouped by
// one or more columns (the flat list must be sorted by them first), each run of equal values
// becomes a group row whose children are the next level's groups or the data rows, followed
// by a group footer row when there are group footer summaries; a view shows a group's footer
// only while the group is expanded. Group rows carry their value, depth and row count; their
// text is "Caption : value" followed by the group-row summaries in brackets. Summaries of a group
// are computed when first asked for and again after the rows change.
class GridGroupProxy : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit GridGroupProxy(GridFilterProxy *rows, QObject *parent = nullptr);
    ~GridGroupProxy() override;

    GridFilterProxy *rows() const { return m_rows; }
    void setGroupColumns(const QList<int> &columns); // flat columns, outermost first
    QList<int> groupColumns() const { return m_groupColumns; }
    bool isGrouped() const { return !m_groupColumns.isEmpty(); }
    void setFooterSummaries(const QList<GridSummaryDecl> &items);
    void setRowSummaries(const QList<GridSummaryDecl> &items);
    void setFootersShown(bool shown);
    bool footersShown() const { return m_showFooters && !m_footerItems.isEmpty(); }

    // Nested changes regroup once, at the outermost endUpdate().
    void beginUpdate() { beginReset(); }
    void endUpdate() { endReset(); }

    GridRowKind kindOf(const QModelIndex &index) const;
    int flatRowOf(const QModelIndex &index) const; // -1 for group and footer rows
    QModelIndex indexOfFlatRow(int flatRow, int column = 0) const;
    // Group summaries of a group row or of a group footer row (its group).
    double groupSummaryValue(const QModelIndex &index, int item, bool footer = true) const;
    QString groupSummaryText(const QModelIndex &index, int item, bool footer = true) const;
    // Path of group texts from the outermost group, to find a group again after a rebuild.
    QStringList groupPath(const QModelIndex &groupIndex) const;
    QModelIndex indexOfGroupPath(const QStringList &path) const;

    QModelIndex
    index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The tree never asks for rows itself: the grid reads them in slices from the event loop
    // (GridView::fetchSlice). A tree view fetches whenever it lays out its items, which would
    // read batch after batch before the first rows are painted.

private:
    struct Node;
    Node *groupNode(const QModelIndex &index) const; // node of a group row, else nullptr
    Node *parentNode(const QModelIndex &index) const;
    int childCount(const Node *n) const;
    bool hasSubgroups(const Node *n) const;
    void rebuild();
    void build(Node *node, int level, const std::vector<std::vector<GridKey>> &keys);
    void ensureSummaries(const Node *n) const;
    QString groupRowText(const Node *n) const;
    QString footerText(const Node *n, int column) const;

    void onRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsRemoved();
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void beginReset();
    void endReset();

    GridFilterProxy *m_rows;
    QList<int> m_groupColumns;
    QList<GridSummaryDecl> m_footerItems;
    QList<GridSummaryDecl> m_rowItems;
    bool m_showFooters = true;
    std::unique_ptr<Node> m_root;
    int m_generation = 0;
    int m_resetDepth = 0;
    bool m_insertAtEnd = false;
    QTimer m_deferred; // regroups rows appended by fetching, once per pass of the event loop
};

} // namespace kx
