#pragma once

#include "data/dataset.h"
#include "reports/engine/reportdatasource.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace kx {

// A report data set: what layouts and the report engine see of one of the data module's
// datasets. Known to layouts by its user name, its fields by the aliases of its field mapping
// ("NAME=Alias" lines, "-" in front hides a field from designers), read through the engine's
// cursor interface. The data module owns it (it is a child of Tdm, named "rptds..." like the
// component names stored in filter-and-order texts).
//
// The dataset's own master link does the master-detail work: when the master dataset moves to
// another row, the detail dataset reads its rows again for that row, so masterMoved() only
// resets the cursor.
class ReportDataSet : public QObject, public ReportDataSource
{
    Q_OBJECT
public:
    // Throws std::invalid_argument for a blank user name.
    ReportDataSet(const QString &componentName,
                  const QString &userName,
                  const QStringList &fieldAliases,
                  Dataset *dataset,
                  const QString &dataSourceName,
                  QObject *owner);
    ~ReportDataSet() override;

    QString componentName() const { return objectName(); }
    QString dataSourceName() const { return m_dataSourceName; }
    Dataset *dataset() const { return m_dataset; }
    // The field mapping lines as given.
    QStringList fieldAliases() const { return m_aliasLines; }

    // ReportDataSource
    QString userName() const override { return m_userName; }
    // The fields of the mapping in order; without a mapping, every column of the open dataset.
    QList<ReportField> fields() const override;
    void open() override;
    void close() override;
    bool isOpen() const override;
    void first() override;
    void next() override;
    bool eof() const override;
    using ReportDataSource::value;
    QVariant value(int fieldIndex) const override;
    // The report data set over the dataset's master, when the master is shown to reports too.
    ReportDataSource *master() const override;
    void masterMoved() override;

private:
    int datasetIndex(int fieldIndex) const;

    QString m_userName;
    QStringList m_aliasLines;
    QList<ReportField> m_fields;
    QPointer<Dataset> m_dataset;
    QString m_dataSourceName;
    int m_pos = 0;
    // The dataset's column of each field, found once per opening (values are read per row).
    mutable QVector<int> m_columns;
};

} // namespace kx
