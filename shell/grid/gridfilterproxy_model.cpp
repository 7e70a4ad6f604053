// The flat list's item model interface and its fetching.

#include "shell/grid/gridfilterproxy.h"

#include "data/formatstring.h"
#include "shell/grid/gridroles.h"

namespace kx {

// --- Model interface --------------------------------------------------------------------------

int GridFilterProxy::sourceRowOf(int row) const
{
    // Returns -1 for a row outside the list.
    return row >= 0 && row < m_proxyToSource.size() ? m_proxyToSource[row] : -1;
}

int GridFilterProxy::rowOfSource(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < m_sourceToProxy.size() ? m_sourceToProxy[sourceRow] : -1;
}

QVariant GridFilterProxy::rawValue(int row, int column) const
{
    const int sr = sourceRowOf(row), sc = sourceColumn(column);
    // A row or column that does not map gives an invalid QVariant.
    return sr < 0 || sc < 0 ? QVariant() : sourceRaw(sr, sc);
}

QString GridFilterProxy::displayText(int row, int column) const
{
    return data(index(row, column), Qt::DisplayRole).toString();
}

QModelIndex GridFilterProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return QModelIndex();
    const int sr = sourceRowOf(proxyIndex.row()), sc = sourceColumn(proxyIndex.column());
    return sr < 0 || sc < 0 ? QModelIndex() : sourceModel()->index(sr, sc);
}

QModelIndex GridFilterProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return QModelIndex();
    const int row = rowOfSource(sourceIndex.row());
    // The first declared column bound to that source column wins. Source columns that no declared
    // column shows give an invalid index.
    const int col = int(m_sourceColumns.indexOf(sourceIndex.column()));
    return row < 0 || col < 0 ? QModelIndex() : index(row, col);
}

QModelIndex GridFilterProxy::index(int row, int column, const QModelIndex &parent) const
{
    // The list is flat: any valid parent, or a row or column out of range, gives an invalid index.
    if (parent.isValid() || row < 0 || column < 0 || row >= m_proxyToSource.size()
        || column >= m_columns.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex GridFilterProxy::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex GridFilterProxy::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

int GridFilterProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_proxyToSource.size());
}

int GridFilterProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool GridFilterProxy::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_proxyToSource.isEmpty();
}

QVariant GridFilterProxy::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int sr = sourceRowOf(index.row());
    const int sc = sourceColumn(index.column());
    // These grid roles are answered before the binding check, so unbound columns still report
    // their source row, flat row, row kind and field.
    switch (role) {
    case GridRole::SourceRow:
        return sr;
    case GridRole::FlatRow:
        return index.row();
    case GridRole::RowKind:
        return int(GridRowKind::Data);
    case GridRole::FieldName:
        return m_columns[index.column()].field;
    default:
        break;
    }
    if (sr < 0 || sc < 0)
        return QVariant();
    const QModelIndex si = sourceModel()->index(sr, sc);
    const QString &format = m_columns[index.column()].displayFormat;
    // A column with a display format formats the edit-role value, and a null value gives empty
    // text. accepts builds filter text the same way.
    if (role == Qt::DisplayRole && !format.isEmpty()) {
        const QVariant raw = si.data(Qt::EditRole);
        return raw.isNull() ? QString() : formatValue(format, raw);
    }
    return si.data(role);
}

bool GridFilterProxy::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex si = mapToSource(index);
    return si.isValid() && sourceModel()->setData(si, value, role);
}

QVariant GridFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    const GridProxyColumn &c = m_columns[section];
    if (role == Qt::DisplayRole)
        return c.caption.isEmpty() ? c.field : c.caption;
    if (role == GridRole::FieldName)
        return c.field;
    return QVariant();
}

Qt::ItemFlags GridFilterProxy::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const QModelIndex si = mapToSource(index);
    // Unbound cells are enabled and selectable but never editable.
    if (!si.isValid())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return sourceModel()->flags(si) | Qt::ItemNeverHasChildren;
}

bool GridFilterProxy::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && sourceModel() && sourceModel()->canFetchMore(QModelIndex());
}

void GridFilterProxy::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !sourceModel())
        return;
    // m_fetching is set only around the source's fetchMore. While it is set, onRowsInserted
    // filters each appended row or holds it, instead of showing a single row unconditionally.
    m_fetching = true;
    sourceModel()->fetchMore(QModelIndex());
    m_fetching = false;
    // Held rows are shown when holding is off or the source has nothing left to fetch, so the last
    // batch is never left hidden.
    if (!m_hold || !sourceModel()->canFetchMore(QModelIndex()))
        releaseHeldRows();
    // Fetched rows were appended unsorted; sort them in once the last ones are in, from the
    // event loop, since views call fetchMore while they handle a change of this model.
    if (m_sortPending && !sourceModel()->canFetchMore(QModelIndex()))
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag is checked again because any rebuild in the meantime already sorted the
                // rows and cleared it.
                if (m_sortPending)
                    invalidate();
            },
            Qt::QueuedConnection);
}

} // namespace kx
