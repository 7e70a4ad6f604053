/*
 * Builds and finds the report data sources of a data module. The first call of any function here
 * that goes through ensureSources attaches a BuiltSources marker to the module and creates the
 * fixed report data sets. Because that happens once and early, the fixed sets come before anything
 * built later in child order. LoadReportDataSources reads DSDEFINITION through the module's
 * utility query. For each DSTYPE 5 row it creates a dataset, registers it as a data source, links
 * its master and wraps it in a ReportDataSet, recording each in the marker. FreeReportDataSources
 * deletes only what the marker recorded. The lookups scan the module's children for ReportDataSet
 * objects in creation order.
 */
#include "reports/reportdatasources.h"

#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "reports/fixedreportdatasets.h"
#include "reports/reportdataset.h"

#include <QPointer>
#include <QSet>

#include <stdexcept>

namespace kx {

namespace {

// What LoadReportDataSources built, kept on the data module so that freeing finds it.
class BuiltSources : public QObject
{
public:
    // Parented to the module, so it lives as long as the module. Its object name is how
    // builtSources finds it.
    explicit BuiltSources(Tdm *dm)
        : QObject(dm)
    {
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("kxBuiltReportSources"); }

    // QPointer entries read as null once their object is deleted elsewhere, and the readers below
    // skip those.
    QList<QPointer<Dataset>> datasets;
    QStringList dataSources;
    QList<QPointer<ReportDataSet>> reportDataSets;
};

BuiltSources *builtSources(Tdm &dm)
{
    return dynamic_cast<BuiltSources *>(
        dm.findChild<QObject *>(BuiltSources::name(), Qt::FindDirectChildrenOnly));
}

BuiltSources &ensureSources(Tdm &dm)
{
    if (BuiltSources *b = builtSources(dm))
        return *b;
    auto *b = new BuiltSources(&dm);
    // The fixed sets are created only together with a new marker and are not recorded in it, so
    // FreeReportDataSources leaves them. ds is nullptr when the module has no such data source.
    for (const FixedReportDataSet &f : fixedReportDataSets()) {
        Dataset *ds = dm.findDataSource(f.dataSource);
        new ReportDataSet(f.component, f.userName, f.aliases, ds, f.dataSource, &dm);
    }
    return *b;
}

[[noreturn]] void refuse(const QString &text)
{
    // Every refusal is a std::runtime_error, which LoadReportDataSources catches and shows with
    // its text.
    throw std::runtime_error(text.toStdString());
}

bool isComponentName(const QString &name)
{
    // Examples: "dtSales" passes, "9x" fails on its first character, and "dt-x" fails on '-'.
    // Letters and digits outside ASCII are refused by the test against 128.
    if (name.isEmpty() || name.at(0).isDigit())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return true;
}

bool componentExists(Tdm &dm, const QString &name)
{
    // Datasets and data sources are found through the module. Any other child counts as a clash
    // when its object name matches, ignoring case.
    if (dm.findDataset(name) || dm.findDataSource(name))
        return true;
    for (QObject *o : dm.children())
        if (o->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void checkNewComponent(Tdm &dm, const QString &name)
{
    if (!isComponentName(name))
        refuse(QStringLiteral("\"%1\" is not a valid component name.").arg(name));
    if (componentExists(dm, name))
        refuse(QStringLiteral("A component named %1 already exists.").arg(name));
}

// Builds one definition row: dataset, its master, data source, report data set.
void buildDefinition(Tdm &dm, BuiltSources &built, const Dataset &row)
{
    const auto text = [&row](const char *column) {
        return row.value(QString::fromLatin1(column)).toString();
    };
    const QString dsName = text("DSNAME");
    // Example: DSNAME "Sales" gives "dtSales", "dsSales" and "rptdsSales". Both of the first two
    // are checked before anything is created, so a clash there builds nothing for the row.
    const QString dtName = QStringLiteral("%1%2").arg(QStringLiteral("dt"), dsName);
    const QString sourceName = QStringLiteral("%1%2").arg(QStringLiteral("ds"), dsName);
    const QString rptName = QStringLiteral("%1%2").arg(QStringLiteral("rptds"), dsName);
    checkNewComponent(dm, dtName);
    checkNewComponent(dm, sourceName);

    Dataset *ds = dm.createDataset(dtName, false, false);
    ds->setStatements(text("SQLSELECT"), text("SQLREFRESH"), text("SQLINSERT"), text("SQLUPDATE"),
                      text("SQLDELETE"));
    dm.addDataset(ds, sourceName);
    // Recorded right after creation, so FreeReportDataSources removes the dataset even when a
    // later step of this row throws.
    built.datasets << ds;

    const QString header = text("HEADERSOURCE");
    if (!header.isEmpty()) {
        Dataset *master = dm.findDataSource(header);
        // A HEADERSOURCE naming the row's own data source is refused, and it gets the same message
        // as a missing one.
        if (master && master != ds)
            ds->setMasterSource(master);
        else
            prompter().error(missingMasterMessage(header));
    }
    built.dataSources << sourceName;

    // This check runs after the dataset and data source already exist. A clash here leaves them
    // built and recorded, but with no report data set.
    checkNewComponent(dm, rptName);
    // A blank USERNAME makes the constructor throw, which stops the load like any refusal.
    auto *rds = new ReportDataSet(rptName, text("USERNAME"), textLines(text("FIELDMAPPING")), ds,
                                  sourceName, &dm);
    built.reportDataSets << rds;
}

} // namespace

QString missingMasterMessage(const QString &headerSource)
{
    return QStringLiteral("Data source %1 not found, reports that use the data source\r\n"
                          "might not present expected result.Please contact your nearest "
                          "vendor for help.")
        .arg(headerSource);
}

void CreateFixedReportDataSets(Tdm &dm)
{
    ensureSources(dm);
}

bool LoadReportDataSources(Tdm &dm)
{
    BuiltSources &built = ensureSources(dm);
    // The module's shared utility query is closed before use and again on both the success and
    // failure paths.
    Dataset *q = dm.miscQry;
    bool complete = false;
    try {
        q->close();
        q->setSelectSql(QStringLiteral("select *  from dsdefinition order by sqn"));
        q->open();
        for (int r = 0; r < q->recordCount(); ++r) {
            q->setCurrentRow(r);
            // Rows of any other DSTYPE are skipped.
            if (q->value(QStringLiteral("DSTYPE")).toInt() != 5)
                continue;
            buildDefinition(dm, built, *q);
        }
        // Only reached when every row was processed. An exception from a row keeps what earlier
        // rows built, shows its text, and makes the result false.
        complete = true;
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    q->close();
    return complete;
}

void FreeReportDataSources(Tdm &dm)
{
    BuiltSources *built = builtSources(dm);
    if (!built)
        return;
    // delete on a QPointer already made null by a deletion elsewhere is a no-op.
    for (const QPointer<ReportDataSet> &rds : std::as_const(built->reportDataSets))
        delete rds.data();
    built->reportDataSets.clear();
    // A data source is the dataset's own name in the module: it goes with its dataset.
    built->dataSources.clear();
    for (const QPointer<Dataset> &ds : std::as_const(built->datasets)) {
        if (!ds)
            continue;
        // Each dataset is closed before it is removed from the module. Entries already deleted
        // elsewhere are skipped.
        ds->close();
        dm.removeDataset(ds.data());
    }
    built->datasets.clear();
}

QList<ReportDataSet *> reportDataSets(Tdm &dm)
{
    ensureSources(dm);
    QList<ReportDataSet *> all;
    // Child order is creation order, so the fixed sets come first, then the built ones in SQN
    // order.
    for (QObject *o : dm.children())
        if (auto *rds = qobject_cast<ReportDataSet *>(o))
            all << rds;
    return all;
}

ReportDataSet *FindReportDataSet(Tdm &dm, const QString &userName)
{
    // The first exact, case-sensitive match wins.
    for (ReportDataSet *rds : reportDataSets(dm))
        if (rds->userName() == userName)
            return rds;
    return nullptr;
}

ReportDataSet *findReportDataSetComponent(Tdm &dm, const QString &componentName)
{
    if (componentName.isEmpty())
        return nullptr;
    for (ReportDataSet *rds : reportDataSets(dm))
        if (rds->componentName().compare(componentName, Qt::CaseInsensitive) == 0)
            return rds;
    return nullptr;
}

QList<ReportDataSet *> layoutReportDataSets(Tdm &dm)
{
    QList<ReportDataSet *> sets;
    QSet<QString> names;
    for (ReportDataSet *rds : reportDataSets(dm)) {
        // Later sets with a user name already seen are dropped. A layout's name therefore reaches
        // the same set FindReportDataSet returns.
        if (names.contains(rds->userName()))
            continue;
        names.insert(rds->userName());
        sets << rds;
    }
    return sets;
}

QStringList reportDataSourceNames(Tdm &dm)
{
    QStringList names;
    for (ReportDataSet *rds : reportDataSets(dm))
        names << rds->userName();
    return names;
}

QList<Dataset *> builtDatasets(Tdm &dm)
{
    QList<Dataset *> out;
    if (BuiltSources *b = builtSources(dm))
        for (const QPointer<Dataset> &ds : std::as_const(b->datasets))
            if (ds)
                out << ds.data();
    return out;
}

QStringList builtDataSourceNames(Tdm &dm)
{
    BuiltSources *b = builtSources(dm);
    return b ? b->dataSources : QStringList();
}

QList<ReportDataSet *> builtReportDataSets(Tdm &dm)
{
    QList<ReportDataSet *> out;
    if (BuiltSources *b = builtSources(dm))
        for (const QPointer<ReportDataSet> &rds : std::as_const(b->reportDataSets))
            if (rds)
                out << rds.data();
    return out;
}

bool LoadReportDataSources()
{
    return LoadReportDataSources(*Tdm::instance());
}
void FreeReportDataSources()
{
    FreeReportDataSources(*Tdm::instance());
}
ReportDataSet *FindReportDataSet(const QString &userName)
{
    return FindReportDataSet(*Tdm::instance(), userName);
}

} // namespace kx
