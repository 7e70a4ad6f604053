#pragma once

#include <QAbstractTableModel>

namespace kx {

class Dataset;

// A table model over a Dataset: one column per field, one row per record. DisplayRole gives
// the formatted text, EditRole the raw value, FieldNameRole the field name (also the header's
// DisplayRole). setData edits the dataset's current row after moving to it. canFetchMore /
// fetchMore follow the dataset's incremental fetching.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Roles { FieldNameRole = Qt::UserRole + 1, RawValueRole };

    explicit DatasetModel(Dataset *dataset);
    Dataset *dataset() const { return m_ds; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    int fieldColumn(const QString &field) const;

private:
    Dataset *m_ds;
    int m_columns = 0;
};

} // namespace kx
