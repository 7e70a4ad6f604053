#pragma once

#include <QList>
#include <QString>

namespace kx {

class ReportBand;
class ReportDataSource;
class ReportDocument;

// Checks an expression the way a report run would take it, before the designer accepts it: the
// translation (field references, aggregates and their bands, report variables), every field
// against the report data sets by user name and alias (hidden fields included), the script's
// syntax, and names the script does not know. Returns the problem as text for the user, empty
// when the expression is sound. An empty expression is sound.
QString checkExpression(const ReportDocument &layout,
                        const QList<ReportDataSource *> &sources,
                        const QString &expression,
                        const ReportBand *host = nullptr);

// The same for a text object's text: every expression in square brackets.
QString checkReportText(const ReportDocument &layout,
                        const QList<ReportDataSource *> &sources,
                        const QString &text,
                        const ReportBand *host = nullptr);

} // namespace kx
