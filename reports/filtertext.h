#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kx {

// The filter-and-order text stored with every report layout (RPTFILTER). Lines, each ended by
// CR LF:
//   <*DS*>User Name|rptdsComponent                 the report data source (may be "<*DS*>" alone)
//   <*ORDER*>|Label=FIELD|Label=FIELD              sort columns, only when there are some
//   rptdsComponent|Label|FIELD|op|value|connector  one line per filter condition
// Labels and field names hold no "|" or "="; the first "=" and the first "|" separate.

struct SortColumn
{
    QString label;
    QString field;
    bool operator==(const SortColumn &) const = default;
};

// One filter condition: the six "|"-separated parts of a filter line. Missing parts are empty;
// whatever follows the fifth "|" is the connector.
struct FilterCondition
{
    QString component;
    QString label;
    QString field;
    QString op;
    QString value;
    QString connector;

    static FilterCondition fromLine(const QString &line);
    QString toLine() const;
    bool operator==(const FilterCondition &) const = default;
};

struct FilterText
{
    bool hasDataSourceLine = false;
    QString dataSourceLine; // the whole first line when it is the data source line
    QString componentName; // after the first "|" of that line; empty: no data source named
    bool hasOrderLine = false;
    QList<SortColumn> order;
    QStringList filterLines; // every remaining line, as stored

    // The user name of the data source line: from its seventh character up to the first "|";
    // empty when there is no "|".
    QString userName() const;
    // The data source part as the dialog shows it: everything after "<*DS*>".
    QString dataSourcePart() const;
    QStringList orderFields() const;
};

// Reads a stored text; line breaks of either kind are accepted.
FilterText readFilterText(const QString &text);

// The sort items of an order line, read from its eleventh character on.
QList<SortColumn> readOrderLine(const QString &line);

// The lines the dialog stores: "<*DS*>" + dataSourcePart, the order line when order is not
// empty, then one line per condition.
QStringList filterTextLines(const QString &dataSourcePart,
                            const QList<SortColumn> &order,
                            const QList<FilterCondition> &conditions);
// Lines joined as stored: each followed by CR LF.
QString joinFilterTextLines(const QStringList &lines);

// ---------------------------------------------------------------- rewriting a report statement

// Document mode prints one document (key and folder restrict it); list mode applies the filter
// conditions (and the key only when it is greater than 0).
enum class ReportMode { Document, List };

struct ParamBinding
{
    QString name; // upper case
    QVariant value;
    bool operator==(const ParamBinding &) const = default;
};

struct StatementRewrite
{
    bool ok = true;
    QString error; // why it failed, when !ok
    QString sql; // the select statement to open
    QList<ParamBinding> bindings; // in the order they were made
    QStringList memoLines; // list mode: one numbered description per condition
};

// Rewrites reportStatement (the refresh statement of the data source the text names) for the
// text's conditions and order, the folder code and the document key. Pure: no database.
StatementRewrite rewriteReportStatement(const QString &reportStatement,
                                        const FilterText &text,
                                        ReportMode mode,
                                        int folder,
                                        qint64 key);

} // namespace kx
