#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

// The report data sets the data module declares itself, over its fixed datasets: component
// name, user name, the data source they read ("dsInvoice" -> dtInvoice) and the field aliases
// in order ("-" in front hides a field from designers). Layouts stored in databases refer to
// them by user name and to their fields by alias, so these texts are stored data.
struct FixedReportDataSet
{
    QString component;
    QString userName;
    QString dataSource;
    QStringList aliases;
};

const QList<FixedReportDataSet> &fixedReportDataSets();

} // namespace kx
