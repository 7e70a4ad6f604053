#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

class Dataset;
class ReportDataSet;
class Tdm;

// The report data sources of the data module: the fifteen fixed ones over its fixed datasets
// (rptdsCompany ... rptdsItemOutSumm) and the ones defined in DSDEFINITION (DSTYPE 5), built at
// start-up as the dataset "dt", the data source "ds" and the report data set "rptds" followed
// by the definition's DSNAME. All are children of the data module in creation order: the fixed
// ones first, then the defined ones in SQN order.

// Creates the fixed report data sets on dm unless they exist (every function below does it
// first, so that they always come before the defined ones).
void CreateFixedReportDataSets(Tdm &dm);

// Builds the defined report data sources from DSDEFINITION. A HEADERSOURCE that names no data
// source of the module shows a message and the data source is built without a master; any
// other failure is shown with its own text and stops the building (what was built stays).
// Returns true when every row was processed.
bool LoadReportDataSources(Tdm &dm);
// Frees the built report data sets, then their data sources and datasets. Fixed ones stay.
void FreeReportDataSources(Tdm &dm);

// The first report data set, fixed or built, in component order whose user name is userName
// (case-sensitive); nullptr when there is none.
ReportDataSet *FindReportDataSet(Tdm &dm, const QString &userName);
// The report data set with this component name ("rptdsInvSumm"), case-insensitive; nullptr.
ReportDataSet *findReportDataSetComponent(Tdm &dm, const QString &componentName);
// Every report data set in component order.
QList<ReportDataSet *> reportDataSets(Tdm &dm);
// The report data sets a layout reaches by user name: of several with one user name only the
// first in component order (the one FindReportDataSet returns). What the report player gets.
QList<ReportDataSet *> layoutReportDataSets(Tdm &dm);
// The user names of all report data sets in component order (what FillDataSourceNames lists).
QStringList reportDataSourceNames(Tdm &dm);

// What LoadReportDataSources built, in creation order.
QList<Dataset *> builtDatasets(Tdm &dm);
QStringList builtDataSourceNames(Tdm &dm);
QList<ReportDataSet *> builtReportDataSets(Tdm &dm);

// The message shown for a HEADERSOURCE that names no data source.
QString missingMasterMessage(const QString &headerSource);

// The same on the program's data module (Tdm::instance()).
bool LoadReportDataSources();
void FreeReportDataSources();
ReportDataSet *FindReportDataSet(const QString &userName);

} // namespace kx
