/*
 * Prepares the dataset behind a report before printing. It reads the filter text, finds the report
 * data set it names, rewrites that dataset's refresh statement, binds the parameters and opens the
 * dataset once as a check. It also builds the filter dialog's column list from the FILTERFIELDS
 * and FIELDMAPPING definition lines.
 */
#include "reports/preparereport.h"

#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/tdm.h"
#include "reports/filtertext.h"
#include "reports/reportdataset.h"
#include "reports/reportdatasources.h"

namespace kx {

namespace {

bool prepare(
    Tdm &dm, const QString &filterText, ReportMode mode, int folder, QStringList *memo, qint64 key)
{
    // An empty text, or a text naming no known data set, leaves the dataset untouched and counts
    // as success.
    if (textLines(filterText).isEmpty())
        return true;
    Dataset *ds = nullptr;
    try {
        const FilterText text = readFilterText(filterText);
        ReportDataSet *rds = findReportDataSetComponent(dm, text.componentName);
        if (!rds || !rds->dataset())
            return true;
        ds = rds->dataset();
        // Closed before its statement changes. The trial open below is closed again, so the
        // dataset ends closed whether or not it opened.
        ds->close();
        const StatementRewrite rw
            = rewriteReportStatement(ds->refreshSql(), text, mode, folder, key);
        if (!rw.ok)
            return false;
        if (memo)
            *memo << rw.memoLines;
        // Only what this rewriting binds: values of an earlier print do not carry over.
        ds->setSelectSql(rw.sql);
        ds->clearParams();
        for (const ParamBinding &b : rw.bindings)
            ds->setParam(b.name, b.value);
        // A failed open returns false rather than throwing. Exceptions from reading, lookup or
        // rewriting reach the outer handler, which closes any dataset found and also returns
        // false.
        bool opened = true;
        try {
            ds->open();
        } catch (const std::exception &) {
            opened = false;
        }
        ds->close();
        return opened;
    } catch (const std::exception &) {
        if (ds)
            ds->close();
        return false;
    }
}

} // namespace

bool PrepareDocumentReport(Tdm &dm, const QString &filterText, int folder, qint64 key)
{
    return prepare(dm, filterText, ReportMode::Document, folder, nullptr, key);
}

bool PrepareListReport(
    Tdm &dm, const QString &filterText, int folder, QStringList *memo, qint64 key)
{
    return prepare(dm, filterText, ReportMode::List, folder, memo, key);
}

bool PrepareDocumentReport(const QString &filterText, int folder, qint64 key)
{
    return PrepareDocumentReport(*Tdm::instance(), filterText, folder, key);
}

bool PrepareListReport(const QString &filterText, int folder, QStringList *memo, qint64 key)
{
    return PrepareListReport(*Tdm::instance(), filterText, folder, memo, key);
}

QList<FilterColumn> filterColumns(const QStringList &filterFields,
                                  const QStringList &fieldMapping,
                                  const QString &component)
{
    QList<FilterColumn> columns;
    for (const QString &line : filterFields) {
        // Empty and "-"-hidden lines give no column. "INVDATE=Invoice Date" gives field INVDATE
        // and label Invoice Date, and a line without "=" is used for both.
        if (line.isEmpty() || line.startsWith(QLatin1Char('-')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        FilterColumn c;
        c.label = eq < 0 ? line : line.mid(eq + 1);
        c.field = eq < 0 ? line : line.left(eq);
        c.component = component;
        // A column is sortable only when the identical whole line also appears in FIELDMAPPING.
        c.sortable = fieldMapping.contains(line);
        columns << c;
    }
    return columns;
}

QList<FilterColumn> reportFilterColumns(Tdm &dm, const QString &userName, bool *found)
{
    ReportDataSet *rds = FindReportDataSet(dm, userName);
    // found tells an unknown user name apart from a data set with no filter fields, since both
    // return an empty list.
    if (found)
        *found = rds != nullptr;
    if (!rds)
        return {};
    QStringList filterFields, fieldMapping;
    ReadDefinitionColumn(dm, rds->componentName(), QStringLiteral("FILTERFIELDS"), filterFields);
    ReadDefinitionColumn(dm, rds->componentName(), QStringLiteral("FIELDMAPPING"), fieldMapping);
    return filterColumns(filterFields, fieldMapping, rds->componentName());
}

} // namespace kx
