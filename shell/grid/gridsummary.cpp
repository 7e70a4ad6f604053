/*
 * Computes footer summaries over the rows left after filtering and exposes them as a one-row table
 * model whose columns are those of the filter proxy. The constructor wraps the proxy's resets in
 * this model's own reset and marks the values dirty on inserts, removals, data changes and layout
 * changes. value() and data() call compute(), which recomputes every summary together, and only
 * when the values are dirty. Texts come from GridSummary::format, and a column with several
 * summaries joins their texts with line breaks.
 */
#include "shell/grid/gridsummary.h"

#include "data/formatstring.h"
#include "shell/grid/gridfilterproxy.h"
#include "shell/grid/gridroles.h"

namespace kx {

double
GridSummary::compute(const GridFilterProxy &rows, SummaryKind kind, int column, int first, int last)
{
    // Count ignores the column, so it works even for a field that is no column: rows 0 to 9 give
    // 10, and an empty range with last equal to first - 1 gives 0.
    if (kind == SummaryKind::Count)
        return last >= first ? double(last - first + 1) : 0.0;
    double total = 0;
    for (int r = first; r <= last; ++r) {
        const QVariant v = rows.rawValue(r, column);
        // A column holding 2, null, "x" and 3.5 sums to 5.5.
        if (v.isNull())
            continue;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            total += d;
    }
    return total;
}

QString GridSummary::format(const QString &format, double value)
{
    // Without a format, whole numbers print with no decimals and other numbers with two: 12.0
    // gives "12" and 12.5 gives "12.50".
    return format.isEmpty() ? QString::number(value, 'f', value == qint64(value) ? 0 : 2)
                            : formatFloat(format, value);
}

GridFooterModel::GridFooterModel(GridFilterProxy *rows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(rows)
{
    using M = QAbstractItemModel;
    // The proxy's reset is wrapped in this model's own reset, so views drop their footer cells;
    // the values become dirty only when the proxy's reset ends.
    connect(rows, &M::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(rows, &M::modelReset, this, [this] {
        m_dirty = true;
        endResetModel();
        emit summariesChanged();
    });
    // Smaller changes cause no reset; markDirty reports the whole row as changed instead.
    connect(rows, &M::rowsInserted, this, &GridFooterModel::markDirty);
    connect(rows, &M::rowsRemoved, this, &GridFooterModel::markDirty);
    connect(rows, &M::dataChanged, this, &GridFooterModel::markDirty);
    connect(rows, &M::layoutChanged, this, &GridFooterModel::markDirty);
}

void GridFooterModel::setSummaries(const QList<GridSummaryDecl> &items)
{
    beginResetModel();
    m_items = items;
    m_dirty = true;
    endResetModel();
    emit summariesChanged();
}

void GridFooterModel::markDirty()
{
    m_dirty = true;
    // Reports the single row as changed across all columns; with no columns no dataChanged is
    // emitted, but summariesChanged still is.
    const int n = columnCount();
    if (n > 0)
        emit dataChanged(index(0, 0), index(0, n - 1));
    emit summariesChanged();
}

int GridFooterModel::itemColumn(int item) const
{
    return item >= 0 && item < m_items.size() ? m_rows->columnOfField(m_items[item].field) : -1;
}

void GridFooterModel::compute() const
{
    if (!m_dirty)
        return;
    // Starts from zeros, so a summary whose field is no column and whose kind is not Count stays
    // 0.
    m_values = QVector<double>(m_items.size());
    const int n = m_rows->rowCount();
    for (int i = 0; i < m_items.size(); ++i) {
        const int col = itemColumn(i);
        // Count runs even with column -1, because compute() ignores the column for it.
        if (col >= 0 || m_items[i].kind == SummaryKind::Count)
            m_values[i] = GridSummary::compute(*m_rows, m_items[i].kind, col, 0, n - 1);
    }
    m_dirty = false;
}

double GridFooterModel::value(int item) const
{
    compute();
    // An item index out of range gives 0 instead of failing.
    return item >= 0 && item < m_values.size() ? m_values[item] : 0.0;
}

QString GridFooterModel::text(int item) const
{
    if (item < 0 || item >= m_items.size())
        return QString();
    return GridSummary::format(m_items[item].format, value(item));
}

int GridFooterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

int GridFooterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows->columnCount();
}

QVariant GridFooterModel::data(const QModelIndex &index, int role) const
{
    // Only row 0 exists; an invalid index or any other row gives no data.
    if (!index.isValid() || index.row() != 0)
        return QVariant();
    QStringList texts;
    QVariant first;
    for (int i = 0; i < m_items.size(); ++i) {
        if (itemColumn(i) != index.column())
            continue;
        texts << text(i);
        // SummaryValue gives only the first summary listed under the column, so with Sum listed
        // before Count it gives the Sum.
        if (!first.isValid())
            first = value(i);
    }
    if (role == Qt::DisplayRole)
        return texts.isEmpty() ? QVariant() : QVariant(texts.join(QLatin1Char('\n')));
    if (role == GridRole::SummaryValue)
        return first;
    return QVariant();
}

QVariant GridFooterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Headers come from the proxy, so the footer columns carry the same captions.
    return m_rows->headerData(section, orientation, role);
}

} // namespace kx
