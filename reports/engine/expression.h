#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kx {

class ReportBand;
class ReportDocument;

// Expressions are JavaScript with a few additions that the compiler turns into calls on the
// report's script object:
//   DataSet."Field Alias"   a field of a report data set by its alias (the data set's user name
//                           may contain blanks: Sales Person."Phone No")
//   Page#  TotalPages#  Line#  Date  Time   report variables (Line# is the row number of the
//                           data band being printed; Date and Time when the run started)
//   SUM(e) COUNT(e) MIN(e) MAX(e) AVG(e)    aggregates over the rows of a data band, with the
//                           band name as an optional second argument: SUM(Lines."Amount",
//                           DetailData1); COUNT(BandName) counts rows
//   script functions        from the global list, names case-insensitive: NumToLetters(x)
//   layout variables        by name
// Each expression is translated once per layout; evaluation happens through ReportScript.

struct FieldRef
{
    QString dataSet;
    QString alias;
    bool operator==(const FieldRef &) const = default;
};

enum class AggregateFunction { Sum, Count, Min, Max, Avg };

struct CompiledExpression
{
    // Simple expressions skip the script engine.
    enum class Kind { Empty, Script, Field, Page, TotalPages, Line, Date, Time, Aggregate };
    Kind kind = Kind::Empty;
    QString source; // as written, for messages
    QString script; // JavaScript for Kind::Script
    int index = -1; // field slot (Field) or aggregate number (Aggregate)
};

struct AggregateDef
{
    AggregateFunction function = AggregateFunction::Sum;
    CompiledExpression argument; // Kind::Empty when rows are counted
    QString bandName; // explicit band; empty for the default
    const ReportBand *host = nullptr; // band of the object that shows the aggregate
};

// A piece of a text object: literal text or an expression in square brackets.
struct TextSegment
{
    QString literal;
    int expression = -1; // index into a list of compiled expressions; -1 for literal text
};

class ExpressionCompiler
{
public:
    explicit ExpressionCompiler(const ReportDocument &doc);

    // Data set names besides those of the layout's bands (the sources of the run), so that
    // field references of sources with blanks in their names are recognised.
    void addDataSetName(const QString &name);

    // Translates one expression; throws ReportError naming the expression.
    CompiledExpression compile(const QString &expression, const ReportBand *host);

    // Splits "Total: [SUM(x)] EUR" into literal text and expressions; the expressions are
    // compiled and appended to *expressions. A "[" without its "]" is literal text.
    QList<TextSegment> compileText(const QString &text,
                                   const ReportBand *host,
                                   QList<CompiledExpression> *expressions);

    const QList<FieldRef> &fields() const { return m_fields; }
    const QList<AggregateDef> &aggregates() const { return m_aggregates; }
    bool usesTotalPages() const { return m_usesTotalPages; }
    // Layout variables in the order of the document; their compiled expressions.
    const QList<CompiledExpression> &variables() const { return m_variables; }

private:
    QString translate(const QString &e, const ReportBand *host, bool inAggregate);
    int fieldSlot(const QString &dataSet, const QString &alias);
    qsizetype translateAggregate(const QString &e,
                                 qsizetype open,
                                 AggregateFunction fn,
                                 const ReportBand *host,
                                 bool inAggregate,
                                 QString *out);
    QString resolveDataSetName(const QStringList &words, QStringList *prefix) const;
    [[noreturn]] void fail(const QString &what) const;

    const ReportDocument &m_doc;
    QStringList m_dataSetNames;
    QStringList m_variableNames;
    QList<FieldRef> m_fields;
    QList<AggregateDef> m_aggregates;
    QList<CompiledExpression> m_variables;
    bool m_usesTotalPages = false;
    QString m_current; // expression being compiled, for messages
};

} // namespace kx
