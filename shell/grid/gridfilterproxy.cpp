/*
 * Maintains the flat list's row mapping. m_proxyToSource holds the accepted source rows in display
 * order, and m_sourceToProxy is its inverse, with -1 for hidden rows; rebuild recomputes both by
 * filtering and then sorting. resolveColumns matches the declared columns, and the key filter's
 * field, to source columns by header name. Source resets, layout changes, column changes and row
 * moves become a single proxy reset through the m_resetting flag. Row insertions, removals and
 * data changes are mapped incrementally, and an inserted row is shown, filtered or held depending
 * on m_fetching and m_hold.
 */
#include "shell/grid/gridfilterproxy.h"

#include "data/formatstring.h"
#include "shell/grid/gridroles.h"

#include <algorithm>
#include <numeric>

namespace kx {

GridFilterProxy::GridFilterProxy(QObject *parent)
    : QAbstractProxyModel(parent)
{ }

void GridFilterProxy::setSourceModel(QAbstractItemModel *source)
{
    // m_resetting is set for the whole switch, so the incremental row handlers ignore anything the
    // source emits meanwhile. Dropping the old connections stops the previous model's signals from
    // reaching this proxy.
    beginResetModel();
    m_resetting = true;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // A reset is opened only when none is already open, so a source that emits several
        // about-to signals never causes nested beginResetModel calls.
        auto reset = [this] {
            if (!m_resetting) {
                m_resetting = true;
                beginResetModel();
            }
        };
        // Columns are resolved again because header names may have changed. The reset is closed
        // only if the reset lambda opened one.
        auto rebuilt = [this] {
            resolveColumns();
            rebuild();
            if (m_resetting) {
                m_resetting = false;
                endResetModel();
            }
        };
        using M = QAbstractItemModel;
        // Row insertion, row removal and data changes are mapped incrementally. Every other
        // structural change goes through a full reset.
        m_connections << connect(source, &M::modelAboutToBeReset, this, reset)
                      << connect(source, &M::modelReset, this, rebuilt)
                      << connect(source, &M::layoutAboutToBeChanged, this, reset)
                      << connect(source, &M::layoutChanged, this, rebuilt)
                      << connect(source, &M::columnsAboutToBeInserted, this, reset)
                      << connect(source, &M::columnsInserted, this, rebuilt)
                      << connect(source, &M::columnsAboutToBeRemoved, this, reset)
                      << connect(source, &M::columnsRemoved, this, rebuilt)
                      << connect(source, &M::rowsAboutToBeMoved, this, reset)
                      << connect(source, &M::rowsMoved, this, rebuilt)
                      << connect(source, &M::rowsInserted, this, &GridFilterProxy::onRowsInserted)
                      << connect(source, &M::rowsAboutToBeRemoved, this,
                                 &GridFilterProxy::onRowsAboutToBeRemoved)
                      << connect(source, &M::rowsRemoved, this, &GridFilterProxy::onRowsRemoved)
                      << connect(source, &M::dataChanged, this, &GridFilterProxy::onDataChanged)
                      << connect(source, &M::headerDataChanged, this,
                                 &GridFilterProxy::onHeaderDataChanged);
    }
    resolveColumns();
    rebuild();
    m_resetting = false;
    endResetModel();
}

void GridFilterProxy::setColumns(const QList<GridProxyColumn> &columns)
{
    // Filters and sort keys are indexed by column position, so a new column list discards all of
    // them.
    beginResetModel();
    m_columns = columns;
    m_filterTexts = QVector<QString>(columns.size());
    m_filters = QVector<GridFilterCondition>(columns.size());
    m_sortKeys.clear();
    resolveColumns();
    rebuild();
    endResetModel();
}

int GridFilterProxy::columnOfField(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (!m_columns[i].field.isEmpty()
            && m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GridFilterProxy::sourceColumn(int column) const
{
    return column >= 0 && column < m_sourceColumns.size() ? m_sourceColumns[column] : -1;
}

// Each header name comes from the FieldName role, falling back to the display text. A declared
// column binds to the first source column whose name matches ignoring case, so the field "qty"
// matches a header "Qty". Columns with an empty field stay at -1.
void GridFilterProxy::resolveColumns()
{
    m_sourceColumns = QVector<int>(m_columns.size(), -1);
    m_keyColumn = -1;
    const QAbstractItemModel *src = sourceModel();
    if (!src)
        return;
    const int n = src->columnCount();
    QVector<QString> names(n);
    for (int c = 0; c < n; ++c) {
        QVariant v = src->headerData(c, Qt::Horizontal, GridRole::FieldName);
        if (!v.isValid())
            v = src->headerData(c, Qt::Horizontal, Qt::DisplayRole);
        names[c] = v.toString();
        if (!m_keyField.isEmpty() && names[c].compare(m_keyField, Qt::CaseInsensitive) == 0)
            m_keyColumn = c;
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.isEmpty())
            continue;
        for (int c = 0; c < n; ++c)
            if (names[c].compare(m_columns[i].field, Qt::CaseInsensitive) == 0) {
                m_sourceColumns[i] = c;
                break;
            }
    }
}

// Has no null check, so a source model must be set before this is called.
QVariant GridFilterProxy::sourceRaw(int sourceRow, int sourceCol) const
{
    const QAbstractItemModel *src = sourceModel();
    return src->data(src->index(sourceRow, sourceCol), Qt::EditRole);
}

// --- Filtering --------------------------------------------------------------------------------

void GridFilterProxy::setColumnFilter(int column, const QString &text)
{
    // Out-of-range columns and unchanged text return early, so neither a reset nor filterChanged
    // is emitted.
    if (column < 0 || column >= m_columns.size() || m_filterTexts[column] == text)
        return;
    m_filterTexts[column] = text;
    m_filters[column] = GridFilterCondition::parse(text);
    invalidate();
    emit filterChanged();
}

QString GridFilterProxy::columnFilter(int column) const
{
    return column >= 0 && column < m_filterTexts.size() ? m_filterTexts[column] : QString();
}

bool GridFilterProxy::hasColumnFilter() const
{
    return std::any_of(m_filters.begin(), m_filters.end(),
                       [](const GridFilterCondition &c) { return !c.isEmpty(); });
}

void GridFilterProxy::clearColumnFilters()
{
    if (!hasColumnFilter())
        return;
    m_filterTexts = QVector<QString>(m_columns.size());
    m_filters = QVector<GridFilterCondition>(m_columns.size());
    invalidate();
    emit filterChanged();
}

QString GridFilterProxy::filterDescription() const
{
    QStringList parts;
    for (int i = 0; i < m_filters.size(); ++i)
        if (!m_filters[i].isEmpty())
            parts << m_filters[i].describe(m_columns[i].caption.isEmpty() ? m_columns[i].field
                                                                          : m_columns[i].caption);
    return parts.join(QStringLiteral(" and "));
}

void GridFilterProxy::setKeyFilter(const QString &field, const QVariant &value)
{
    // Nullness is compared too, so a change between a null and a non-null value is treated as a
    // change even when == calls them equal.
    if (m_keyField == field && m_keyValue == value && m_keyValue.isNull() == value.isNull())
        return;
    m_keyField = field;
    m_keyValue = value;
    m_key = GridKey::from(value);
    // The column is resolved again so that m_keyColumn follows the new key field.
    resolveColumns();
    invalidate();
}

void GridFilterProxy::clearKeyFilter()
{
    if (m_keyField.isEmpty())
        return;
    m_keyField.clear();
    m_keyValue = QVariant();
    m_key = GridKey();
    m_keyColumn = -1;
    invalidate();
}

bool GridFilterProxy::accepts(int sourceRow) const
{
    const QAbstractItemModel *src = sourceModel();
    // The key filter runs first. An unresolved key column or a null key rejects every row, and so
    // does a row whose own key is null.
    if (!m_keyField.isEmpty()) {
        if (m_keyColumn < 0 || m_key.kind == GridKey::Null)
            return false;
        const GridKey k = GridKey::from(sourceRaw(sourceRow, m_keyColumn));
        if (k.kind == GridKey::Null || !(k == m_key))
            return false;
    }
    for (int i = 0; i < m_filters.size(); ++i) {
        if (m_filters[i].isEmpty())
            continue;
        const int sc = m_sourceColumns[i];
        if (sc < 0)
            continue;
        const QVariant raw = sourceRaw(sourceRow, sc);
        QString text;
        // The text is built the same way data() builds the display role, so a filter matches what
        // the cell shows. Columns that are unbound or unmatched are skipped.
        if (!m_columns[i].displayFormat.isEmpty())
            text = raw.isNull() ? QString() : formatValue(m_columns[i].displayFormat, raw);
        else
            text = src->data(src->index(sourceRow, sc), Qt::DisplayRole).toString();
        if (!m_filters[i].matches(raw, text))
            return false;
    }
    return true;
}

// --- Sorting ----------------------------------------------------------------------------------

void GridFilterProxy::setSortKeys(const QList<SortKey> &keys)
{
    if (keys == m_sortKeys)
        return;
    m_sortKeys = keys;
    invalidate();
    emit sortChanged();
}

void GridFilterProxy::sort(int column, Qt::SortOrder order)
{
    setSortKeys(column < 0 ? QList<SortKey>() : QList<SortKey> {{column, order}});
}

// Reads each key column once for every row into a vector, then stable-sorts a permutation of
// positions, comparing keys in priority order. Ties keep the incoming order. Example: with keys
// [(2, Descending), (0, Ascending)], rows are ordered by column 2 from high to low, and equal
// values there are ordered by column 0.
void GridFilterProxy::sortRows(QVector<int> &rows) const
{
    struct Key
    {
        QVector<GridKey> values;
        bool descending;
    };
    QVector<Key> keys;
    for (const SortKey &k : m_sortKeys) {
        const int sc = sourceColumn(k.first);
        // Sort keys on unbound or unmatched columns are ignored. If none remain, the rows keep
        // their order.
        if (sc < 0)
            continue;
        Key key {QVector<GridKey>(rows.size()), k.second == Qt::DescendingOrder};
        for (int i = 0; i < rows.size(); ++i)
            key.values[i] = GridKey::from(sourceRaw(rows[i], sc));
        keys.push_back(std::move(key));
    }
    if (keys.isEmpty())
        return;
    QVector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        for (const Key &k : keys) {
            const int c = compare(k.values[a], k.values[b]);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    QVector<int> sorted(rows.size());
    for (int i = 0; i < order.size(); ++i)
        sorted[i] = rows[order[i]];
    rows.swap(sorted);
}

void GridFilterProxy::invalidate()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

// Held rows and a pending sort are discarded because every current source row is filtered and
// sorted again here. When no filter is active, accepts is not called at all.
void GridFilterProxy::rebuild()
{
    m_proxyToSource.clear();
    m_held.clear();
    m_sortPending = false;
    const QAbstractItemModel *src = sourceModel();
    const int n = src ? src->rowCount() : 0;
    m_proxyToSource.reserve(n);
    const bool filtering = !m_keyField.isEmpty() || hasColumnFilter();
    for (int r = 0; r < n; ++r)
        if (!filtering || accepts(r))
            m_proxyToSource.push_back(r);
    if (!m_sortKeys.isEmpty())
        sortRows(m_proxyToSource);
    rebuildSourceToProxy();
}

void GridFilterProxy::rebuildSourceToProxy()
{
    // Sized by the source's row count, with -1 for every row not listed in m_proxyToSource.
    const int n = sourceModel() ? sourceModel()->rowCount() : 0;
    m_sourceToProxy = QVector<int>(n, -1);
    for (int i = 0; i < m_proxyToSource.size(); ++i) {
        const int s = m_proxyToSource[i];
        if (s >= 0 && s < n)
            m_sourceToProxy[s] = i;
    }
}

// --- Source changes ---------------------------------------------------------------------------

void GridFilterProxy::onRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || m_resetting)
        return;
    // Existing source numbers at or after first are shifted by count. Example: inserting rows 3..4
    // turns a stored 5 into 7.
    const int count = last - first + 1;
    for (int &s : m_proxyToSource)
        if (s >= first)
            s += count;
    for (int &s : m_held)
        if (s >= first)
            s += count;
    // The new rows get -1 in the inverse for now. rebuildSourceToProxy fills in any row that gets
    // shown.
    m_sourceToProxy.insert(first, count, -1);
    // While holding during a fetch, new rows are only remembered; releaseHeldRows later filters
    // and shows them.
    if (m_fetching && m_hold) {
        for (int r = first; r <= last; ++r)
            m_held.push_back(r);
        return;
    }
    // A single row inserted outside a fetch is shown even when it fails the filter.
    const bool pinned = count == 1 && !m_fetching;
    QVector<int> fresh;
    for (int r = first; r <= last; ++r)
        if (pinned || accepts(r))
            fresh.push_back(r);
    if (fresh.isEmpty())
        return;
    // The rows are appended at the end by default. Pinned rows, and all rows when unsorted, go
    // just before the first shown row that follows them in the source, which keeps source order.
    int pos = m_proxyToSource.size();
    if (pinned || m_sortKeys.isEmpty()) {
        for (int r = last + 1; r < m_sourceToProxy.size(); ++r)
            if (m_sourceToProxy[r] >= 0) {
                pos = m_sourceToProxy[r];
                break;
            }
    }
    beginInsertRows(QModelIndex(), pos, pos + int(fresh.size()) - 1);
    m_proxyToSource.insert(pos, fresh.size(), 0);
    std::copy(fresh.begin(), fresh.end(), m_proxyToSource.begin() + pos);
    rebuildSourceToProxy();
    endInsertRows();
    // Fetched rows added to a sorted list sit out of order until fetchMore schedules an
    // invalidate.
    if (!pinned && !m_sortKeys.isEmpty())
        m_sortPending = true;
}

// Held rows are filtered against the filters as they are now, put back into source order, and
// appended in a single insertion.
void GridFilterProxy::releaseHeldRows()
{
    if (m_held.isEmpty())
        return;
    QVector<int> fresh;
    const bool filtering = !m_keyField.isEmpty() || hasColumnFilter();
    for (int r : std::as_const(m_held))
        if (!filtering || accepts(r))
            fresh.push_back(r);
    m_held.clear();
    if (fresh.isEmpty())
        return;
    std::sort(fresh.begin(), fresh.end());
    const int pos = int(m_proxyToSource.size());
    beginInsertRows(QModelIndex(), pos, pos + int(fresh.size()) - 1);
    m_proxyToSource += fresh;
    // The new rows are appended, so only their positions in the inverse need writing.
    for (int i = pos; i < m_proxyToSource.size(); ++i)
        m_sourceToProxy[m_proxyToSource[i]] = i;
    endInsertRows();
    if (!m_sortKeys.isEmpty())
        m_sortPending = true;
}

void GridFilterProxy::onRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || m_resetting)
        return;
    // The proxy positions of the doomed rows are collected in descending order and grouped into
    // consecutive runs. Each run is removed starting from the highest, so the lower positions stay
    // valid. Example: positions 7, 6, 5 and 2 remove 5..7 and then 2..2. m_sourceToProxy is stale
    // until onRowsRemoved rebuilds it.
    QVector<int> positions;
    for (int r = first; r <= last && r < m_sourceToProxy.size(); ++r)
        if (m_sourceToProxy[r] >= 0)
            positions.push_back(m_sourceToProxy[r]);
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    int i = 0;
    while (i < positions.size()) {
        int hi = positions[i], lo = hi;
        while (i + 1 < positions.size() && positions[i + 1] == lo - 1)
            lo = positions[++i];
        ++i;
        beginRemoveRows(QModelIndex(), lo, hi);
        m_proxyToSource.remove(lo, hi - lo + 1);
        endRemoveRows();
    }
}

void GridFilterProxy::onRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || m_resetting)
        return;
    const int count = last - first + 1;
    // Rows after the removed range shift up by count. Held rows inside the range are dropped and
    // the later ones shift too.
    for (int &s : m_proxyToSource)
        if (s > last)
            s -= count;
    QVector<int> held;
    for (int s : std::as_const(m_held))
        if (s < first || s > last)
            held.push_back(s > last ? s - count : s);
    m_held.swap(held);
    rebuildSourceToProxy();
}

void GridFilterProxy::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (topLeft.parent().isValid() || m_resetting || m_columns.isEmpty())
        return;
    // The changed rows are reported as one proxy range from their lowest to their highest
    // position, across all columns. A range can therefore span shown rows that did not change. An
    // edit is neither filtered nor sorted again here.
    int lo = INT_MAX, hi = -1;
    for (int r = topLeft.row(); r <= bottomRight.row() && r < m_sourceToProxy.size(); ++r) {
        const int p = m_sourceToProxy[r];
        if (p >= 0) {
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
    }
    if (hi >= 0)
        emit dataChanged(index(lo, 0), index(hi, int(m_columns.size()) - 1));
}

void GridFilterProxy::onHeaderDataChanged()
{
    // The proxy is reset only when some column's binding actually moved.
    const QVector<int> before = m_sourceColumns;
    resolveColumns();
    if (before != m_sourceColumns)
        invalidate();
}

} // namespace kx
