#pragma once

#include "shell/grid/gridfilter.h"

#include <QAbstractProxyModel>
#include <QList>
#include <QPair>
#include <QVector>

namespace kx {

// One column of a grid view: the field it shows (empty for an unbound column), its caption and
// the number or date format of its cell text.
struct GridProxyColumn
{
    QString field;
    QString caption;
    QString displayFormat;
};

// The flat list of a grid view: the rows of the bound table model that pass the column filters
// and the detail key filter, in sort order. Its columns are the view's declared columns, matched
// to the model's fields by name, so that the view keeps its columns while the model is closed
// and reopened. Sorting reads every key once and sorts row numbers, so 100,000 rows sort in a
// fraction of a second.
//
// Rows inserted by the model one at a time outside a fetch (a row the user begins) are shown
// where they were inserted even when they fail the filter, as a user expects of the row being
// typed; rows arriving by fetching are filtered, and sorted in once fetching ends.
class GridFilterProxy : public QAbstractProxyModel
{
    Q_OBJECT
public:
    using SortKey = QPair<int, Qt::SortOrder>;

    explicit GridFilterProxy(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    void setColumns(const QList<GridProxyColumn> &columns);
    const QList<GridProxyColumn> &columns() const { return m_columns; }
    int columnOfField(const QString &field) const; // -1 when absent
    int sourceColumn(int column) const; // -1 for unbound or unmatched columns

    // Filtering
    void setColumnFilter(int column, const QString &text);
    QString columnFilter(int column) const;
    bool hasColumnFilter() const;
    void clearColumnFilters();
    QString filterDescription() const;
    // Keeps only rows whose field equals value; a null value keeps no row.
    void setKeyFilter(const QString &field, const QVariant &value);
    void clearKeyFilter();
    bool hasKeyFilter() const { return !m_keyField.isEmpty(); }
    QVariant keyFilterValue() const { return m_keyValue; }

    // Sorting by several columns in priority order; an empty list keeps the model's order.
    void setSortKeys(const QList<SortKey> &keys);
    QList<SortKey> sortKeys() const { return m_sortKeys; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Filters and sorts all rows again (a model reset).
    void invalidate();

    int sourceRowOf(int row) const; // -1 when out of range
    int rowOfSource(int sourceRow) const; // -1 when filtered out
    QVariant rawValue(int row, int column) const;
    QString displayText(int row, int column) const;
    bool isFetching() const { return m_fetching; }

    // While holding, rows that fetching appends are read but not shown; releaseHeldRows() shows
    // them in one insertion. A view relays out all its rows on every insertion, so a large
    // background fetch shows its rows a few times a second instead of batch by batch.
    void setHoldFetchedRows(bool hold) { m_hold = hold; }
    int heldRowCount() const { return int(m_held.size()); }
    void releaseHeldRows();

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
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
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void filterChanged();
    void sortChanged();

private:
    void resolveColumns();
    void rebuild();
    bool accepts(int sourceRow) const;
    void sortRows(QVector<int> &rows) const;
    void rebuildSourceToProxy();
    QVariant sourceRaw(int sourceRow, int sourceCol) const;

    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onHeaderDataChanged();

    QList<GridProxyColumn> m_columns;
    QVector<int> m_sourceColumns;
    QVector<QString> m_filterTexts;
    QVector<GridFilterCondition> m_filters;
    QString m_keyField;
    QVariant m_keyValue;
    GridKey m_key;
    int m_keyColumn = -1;
    QList<SortKey> m_sortKeys;
    QVector<int> m_proxyToSource;
    QVector<int> m_sourceToProxy;
    QList<QMetaObject::Connection> m_connections;
    bool m_fetching = false;
    bool m_sortPending = false;
    bool m_hold = false;
    QVector<int> m_held; // source rows fetched but not shown yet
    bool m_resetting = false;
};

} // namespace kx
