#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

class Tdm;

// Rewriting the data source a filter-and-order text names, before a report runs. The dataset
// of that report data source is left closed, its select statement the rewritten report
// statement and its parameters bound, ready for the report engine to open. Both return true
// when nothing failed, also when the text is empty or names no existing report data source
// (then nothing is changed); false when the rewriting failed or the statement could not be
// opened (the dataset keeps the statement it had been given). Neither shows a message.

// One document: the key restriction always, the folder restriction as a parameter or a
// condition; filter conditions play no part.
bool PrepareDocumentReport(Tdm &dm, const QString &filterText, int folder, qint64 key);
// A list: the filter conditions, the key only when it is greater than 0, the folder only as
// parameters. When memo is given, one numbered description per condition is appended to it.
bool PrepareListReport(
    Tdm &dm, const QString &filterText, int folder, QStringList *memo, qint64 key);

bool PrepareDocumentReport(const QString &filterText, int folder, qint64 key);
bool PrepareListReport(const QString &filterText, int folder, QStringList *memo, qint64 key);

// A column the filter dialog offers for a report data source.
struct FilterColumn
{
    QString label; // shown to the user
    QString field; // as the report statement knows it
    QString component; // the report data set's component name
    bool sortable = false; // the FILTERFIELDS line occurs unchanged in FIELDMAPPING
    bool operator==(const FilterColumn &) const = default;
};

// The columns from the definition's FILTERFIELDS and FIELDMAPPING lines: "-" lines are left
// out, the label is the text after the first "=", the field the text before it.
QList<FilterColumn> filterColumns(const QStringList &filterFields,
                                  const QStringList &fieldMapping,
                                  const QString &component);

// The filter columns of the report data source with this user name, read from its definition.
// found tells whether there is such a report data source.
QList<FilterColumn> reportFilterColumns(Tdm &dm, const QString &userName, bool *found);

} // namespace kx
