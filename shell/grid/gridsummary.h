#pragma once

#include "shell/grid/griddecl.h"

#include <QAbstractTableModel>
#include <QVector>

namespace kx {

class GridFilterProxy;

// Summary arithmetic over a range of rows of a grid's flat list. Count counts rows, Sum adds the
// column's numeric values (nulls and texts that are no numbers add nothing).
namespace GridSummary {
double compute(const GridFilterProxy &rows, SummaryKind kind, int column, int first, int last);
QString format(const QString &format, double value);
} // namespace GridSummary

// The footer of a grid view as a one-row table model: under each column the formatted texts of
// the summaries that stand under it (several joined by a line break), computed over the rows
// left after filtering. Values are computed lazily and again after any change of the rows.
class GridFooterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit GridFooterModel(GridFilterProxy *rows, QObject *parent = nullptr);

    void setSummaries(const QList<GridSummaryDecl> &items);
    const QList<GridSummaryDecl> &summaries() const { return m_items; }
    int itemCount() const { return int(m_items.size()); }
    int itemColumn(int item) const; // -1 when the field is no column of the view
    double value(int item) const;
    QString text(int item) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void summariesChanged();

private:
    void markDirty();
    void compute() const;

    GridFilterProxy *m_rows;
    QList<GridSummaryDecl> m_items;
    mutable QVector<double> m_values;
    mutable bool m_dirty = true;
};

} // namespace kx
