/*
 * Adapts a Dataset to Qt's table model interface, forwarding each dataset signal about resets,
 * inserted or removed rows and changed row values as the matching Qt begin/end or dataChanged
 * notification, so attached views stay in step. The column count is cached in m_columns and
 * refreshed only at construction and on reset, while rowCount asks the dataset each time. Reads go
 * to displayText, valueAt or fieldName depending on the role. Writes first move the dataset's
 * current row to the edited one. Incremental loading is passed through to the dataset's
 * canFetchMore and fetchMore.
 */
#include "data/datasetmodel.h"

#include "data/dataset.h"

namespace kx {

DatasetModel::DatasetModel(Dataset *dataset)
    : QAbstractTableModel(dataset)
    , m_ds(dataset)
{
    // An inactive dataset has no columns. The count is only refreshed on modelReset, so a change
    // of fields reaches views only through a reset.
    m_columns = dataset->isActive() ? dataset->fieldCount() : 0;
    connect(dataset, &Dataset::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(dataset, &Dataset::modelReset, this, [this] {
        // The count is updated between beginResetModel and endResetModel, so views asking for
        // columns after the reset see the new value.
        m_columns = m_ds->isActive() ? m_ds->fieldCount() : 0;
        endResetModel();
    });
    // The dataset's first/last pair passes straight through; the end signals need no arguments
    // because Qt pairs each end with the preceding begin.
    connect(dataset, &Dataset::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(dataset, &Dataset::rowsInserted, this, [this] { endInsertRows(); });
    connect(dataset, &Dataset::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(dataset, &Dataset::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(dataset, &Dataset::rowValuesChanged, this, [this](int row) {
        // A negative row, or a model with no columns, would give invalid indexes, so nothing is
        // emitted; row 3 with 5 columns emits cells (3,0) to (3,4).
        if (row >= 0 && m_columns > 0)
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
    });
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: any valid parent has no children.
    return parent.isValid() ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_ds->displayText(index.row(), index.column());
    case Qt::EditRole:
    case RawValueRole:
        return m_ds->valueAt(index.row(), index.column());
    case FieldNameRole:
        return m_ds->fieldName(index.column());
    case Qt::TextAlignmentRole:
        // Numeric fields are right-aligned; every other field gets the view's default alignment.
        if (m_ds->field(index.column()).isNumeric())
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only EditRole writes; RawValueRole is read-only here.
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // setValue works on the dataset's current row, so the edit moves that row, which other users
    // of the same dataset will also see.
    if (m_ds->currentRow() != index.row())
        m_ds->setCurrentRow(index.row());
    m_ds->setValue(index.column(), value);
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the cached columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == FieldNameRole)
        return m_ds->fieldName(section);
    return QVariant();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is editable, whatever its field.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        m_ds->fetchMore();
}

int DatasetModel::fieldColumn(const QString &field) const
{
    return m_ds->fieldIndex(field);
}

} // namespace kx
