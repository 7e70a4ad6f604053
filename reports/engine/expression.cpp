/*
 * Compiles report expressions into script text that calls a __kx object. Field references such as
 * Orders."Qty" become __kx.f(slot), aggregates __kx.a(n) and report variables __kx.v(n). Page#,
 * TotalPages#, Line#, Date and Time get calls of their own, and everything else passes through as
 * JavaScript. The compiler keeps state across calls: deduplicated field slots, aggregate
 * definitions and the TotalPages flag, so indices only mean something to the compiler that made
 * them. compile() classifies single-call results, compileText() splits bracketed expressions out
 * of text, and fail() throws naming the current expression.
 */
#include "reports/engine/expression.h"

#include "reports/engine/reportdocument.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/scriptfunctions.h"

#include <QRegularExpression>

namespace kx {

namespace {

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || c.isDigit();
}

qsizetype identEnd(const QString &e, qsizetype i)
{
    while (i < e.size() && isIdentChar(e.at(i)))
        ++i;
    return i;
}

qsizetype skipSpaces(const QString &e, qsizetype i)
{
    while (i < e.size() && e.at(i).isSpace())
        ++i;
    return i;
}

// Index just past the string literal that starts at i; -1 when it is not closed.
qsizetype skipString(const QString &e, qsizetype i)
{
    const QChar quote = e.at(i);
    // A backslash skips the character after it, so an escaped quote does not end the literal.
    for (qsizetype j = i + 1; j < e.size(); ++j) {
        if (e.at(j) == QLatin1Char('\\'))
            ++j;
        else if (e.at(j) == quote)
            return j + 1;
    }
    return -1;
}

// Index of the bracket that closes the one at `open` ('(' or '['), strings skipped; -1 if none.
qsizetype matchingClose(const QString &e, qsizetype open)
{
    const QChar o = e.at(open);
    const QChar c = o == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char(']');
    // Only brackets of the opening kind are counted, and quoted text is skipped whole: in
    // [Orders."a]b"] the ] inside quotes is ignored. An unclosed quote makes the whole match fail.
    int depth = 0;
    for (qsizetype j = open; j < e.size(); ++j) {
        const QChar ch = e.at(j);
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const qsizetype end = skipString(e, j);
            if (end < 0)
                return -1;
            j = end - 1;
        } else if (ch == o) {
            ++depth;
        } else if (ch == c && --depth == 0) {
            return j;
        }
    }
    return -1;
}

// Splits the arguments of a call at top-level commas.
QStringList splitArguments(const QString &args)
{
    QStringList result;
    // Depth counts all three bracket kinds together, so commas inside f(b, c), [x, y] or {k: 1, m:
    // 2} do not split: a, f(b, c), "x,y" gives three arguments. An unclosed quote stops the scan,
    // and the rest becomes the last argument.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype j = 0; j < args.size(); ++j) {
        const QChar ch = args.at(j);
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const qsizetype end = skipString(args, j);
            if (end < 0)
                break;
            j = end - 1;
        } else if (ch == QLatin1Char('(') || ch == QLatin1Char('[') || ch == QLatin1Char('{')) {
            ++depth;
        } else if (ch == QLatin1Char(')') || ch == QLatin1Char(']') || ch == QLatin1Char('}')) {
            --depth;
        } else if (ch == QLatin1Char(',') && depth == 0) {
            result.append(args.mid(start, j - start).trimmed());
            start = j + 1;
        }
    }
    result.append(args.mid(start).trimmed());
    // Blank argument text yields no arguments rather than one empty one, which is how COUNT()
    // reaches its no-argument case.
    if (result.size() == 1 && result.first().isEmpty())
        result.clear();
    return result;
}

const QStringList &jsPrefixWords()
{
    // JavaScript keywords that may stand before a data set name in a word run, as in typeof
    // Orders."Qty"; resolveDataSetName keeps them as script instead of putting them in the name.
    static const QStringList words
        = {QStringLiteral("typeof"), QStringLiteral("void"), QStringLiteral("new"),
           QStringLiteral("delete"), QStringLiteral("in"),   QStringLiteral("instanceof"),
           QStringLiteral("return"), QStringLiteral("of")};
    return words;
}

// Expects an upper-cased name, so sum, Sum and SUM all select Sum.
bool aggregateFromName(const QString &upper, AggregateFunction *fn)
{
    static const struct
    {
        const char *name;
        AggregateFunction fn;
    } names[] = {{"SUM", AggregateFunction::Sum},
                 {"COUNT", AggregateFunction::Count},
                 {"MIN", AggregateFunction::Min},
                 {"MAX", AggregateFunction::Max},
                 {"AVG", AggregateFunction::Avg}};
    for (const auto &n : names) {
        if (upper == QLatin1String(n.name)) {
            *fn = n.fn;
            return true;
        }
    }
    return false;
}

} // namespace

ExpressionCompiler::ExpressionCompiler(const ReportDocument &doc)
    : m_doc(doc)
{
    // All names are collected before any variable is compiled, so a variable's expression can
    // refer to any other variable, earlier or later, by its index in doc.variables.
    m_dataSetNames = doc.dataSetNames();
    for (const ReportVariable &v : doc.variables)
        m_variableNames.append(v.name);
    for (const ReportVariable &v : doc.variables)
        m_variables.append(compile(v.expression, nullptr));
}

void ExpressionCompiler::addDataSetName(const QString &name)
{
    // Empty names and duplicates are ignored; an added name takes part in resolveDataSetName like
    // the document's own.
    if (!name.isEmpty() && !m_dataSetNames.contains(name))
        m_dataSetNames.append(name);
}

void ExpressionCompiler::fail(const QString &what) const
{
    throw ReportError(QStringLiteral("Expression [%1]: %2").arg(m_current, what));
}

int ExpressionCompiler::fieldSlot(const QString &dataSet, const QString &alias)
{
    const FieldRef ref {dataSet, alias};
    // Each distinct pair of data set and alias gets one slot, reused on later references: if
    // Orders."Qty" is the first field seen, both of its uses compile to __kx.f(0).
    const qsizetype i = m_fields.indexOf(ref);
    if (i >= 0)
        return static_cast<int>(i);
    m_fields.append(ref);
    return static_cast<int>(m_fields.size() - 1);
}

QString ExpressionCompiler::resolveDataSetName(const QStringList &words, QStringList *prefix) const
{
    // The longest run of trailing words that names a known data set wins; otherwise all words
    // after leading JavaScript keywords form the name.
    for (qsizetype start = 0; start < words.size(); ++start) {
        // With Sales Orders known, the words typeof Sales Orders fail at start 0 and match at
        // start 1, which leaves typeof as the prefix.
        const QString candidate = words.mid(start).join(QLatin1Char(' '));
        if (m_dataSetNames.contains(candidate)) {
            *prefix = words.mid(0, start);
            return candidate;
        }
    }
    // Stops one word short of the end, so at least one word stays in the name: typeof alone gives
    // the name typeof with no prefix.
    qsizetype start = 0;
    while (start < words.size() - 1 && jsPrefixWords().contains(words.at(start)))
        ++start;
    *prefix = words.mid(0, start);
    return words.mid(start).join(QLatin1Char(' '));
}

CompiledExpression ExpressionCompiler::compile(const QString &expression, const ReportBand *host)
{
    CompiledExpression c;
    QString e = expression.trimmed();
    // Conditions and picture fields may be written with or without their square brackets.
    if (e.startsWith(QLatin1Char('[')) && matchingClose(e, 0) == e.size() - 1)
        e = e.mid(1, e.size() - 2).trimmed();
    // Outer brackets are removed only when the first one closes at the very end, so [A] + [B]
    // stays whole because its first bracket closes at index 2. An empty result returns with no
    // script.
    c.source = e;
    if (e.isEmpty())
        return c;
    // fail() quotes m_current, so it is set to this expression while translating and restored
    // afterwards.
    const QString previous = m_current;
    m_current = e;
    c.script = translate(e, host, false);
    m_current = previous;

    // A script that is exactly one of these calls gets a specific kind, with the field slot or
    // aggregate number in index; anything else, even __kx.f(0) + 1, is Kind::Script.
    static const QRegularExpression simple(
        QStringLiteral("^__kx\\.(f|a|page|totalPages|line|date|time)\\((\\d*)\\)$"));
    const QRegularExpressionMatch m = simple.match(c.script);
    if (m.hasMatch()) {
        const QString what = m.captured(1);
        if (what == QLatin1String("f")) {
            c.kind = CompiledExpression::Kind::Field;
            c.index = m.captured(2).toInt();
        } else if (what == QLatin1String("a")) {
            c.kind = CompiledExpression::Kind::Aggregate;
            c.index = m.captured(2).toInt();
        } else if (what == QLatin1String("page")) {
            c.kind = CompiledExpression::Kind::Page;
        } else if (what == QLatin1String("totalPages")) {
            c.kind = CompiledExpression::Kind::TotalPages;
        } else if (what == QLatin1String("line")) {
            c.kind = CompiledExpression::Kind::Line;
        } else if (what == QLatin1String("date")) {
            c.kind = CompiledExpression::Kind::Date;
        } else {
            c.kind = CompiledExpression::Kind::Time;
        }
    } else {
        c.kind = CompiledExpression::Kind::Script;
    }
    return c;
}

QList<TextSegment> ExpressionCompiler::compileText(const QString &text,
                                                   const ReportBand *host,
                                                   QList<CompiledExpression> *expressions)
{
    // Literal text builds up until a [ with a matching ] is found. "Total: [SUM(x)] EUR" gives a
    // literal, an expression segment indexed from the current end of *expressions, and another
    // literal. A [ without a match stays literal.
    QList<TextSegment> segments;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('[')) {
            const qsizetype close = matchingClose(text, i);
            if (close > i) {
                if (!literal.isEmpty())
                    segments.append(TextSegment {literal, -1});
                literal.clear();
                expressions->append(compile(text.mid(i + 1, close - i - 1), host));
                segments.append(TextSegment {QString(), static_cast<int>(expressions->size() - 1)});
                i = close + 1;
                continue;
            }
        }
        literal += ch;
        ++i;
    }
    if (!literal.isEmpty())
        segments.append(TextSegment {literal, -1});
    return segments;
}

QString ExpressionCompiler::translate(const QString &e, const ReportBand *host, bool inAggregate)
{
    // One pass that copies the source to out, replacing recognised words with __kx calls; quoted
    // strings are copied whole, so nothing inside them is translated.
    QString out;
    qsizetype i = 0;
    const qsizetype n = e.size();
    while (i < n) {
        const QChar ch = e.at(i);
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const qsizetype end = skipString(e, i);
            if (end < 0)
                fail(QStringLiteral("a text in quotes is not closed"));
            out += e.mid(i, end - i);
            i = end;
            continue;
        }
        // Only the start of a word is examined: a letter right after a digit, as in 1e5, is copied
        // one character at a time as part of the number.
        if (!isIdentStart(ch) || (i > 0 && isIdentChar(e.at(i - 1)))) {
            out += ch;
            ++i;
            continue;
        }
        const qsizetype wordEnd = identEnd(e, i);
        const QString word = e.mid(i, wordEnd - i);
        // A word after a dot is a member name and is never taken as a field, a variable or Date.
        if (i > 0 && e.at(i - 1) == QLatin1Char('.')) {
            out += word; // member access: Math.round, text.length
            i = wordEnd;
            continue;
        }

        // A field reference: one or more words followed by ."Alias".
        qsizetype runEnd = wordEnd;
        // Data set names may contain spaces, so the following words, each separated by at least
        // one space, are collected; the run ends at the first place where spaces are not followed
        // by a word start.
        QStringList words {word};
        for (;;) {
            const qsizetype k = skipSpaces(e, runEnd);
            if (k == runEnd || k >= n || !isIdentStart(e.at(k)))
                break;
            const qsizetype end = identEnd(e, k);
            words.append(e.mid(k, end - k));
            runEnd = end;
        }
        // Tries the longest run first: in Sales Orders."Qty" both words are taken because ."
        // follows. The alias is everything up to the next double quote, and the run's leading
        // keywords are written back before the slot call.
        for (qsizetype w = words.size(); w >= 1; --w) {
            // Find where the first w words end.
            qsizetype end = i;
            for (qsizetype k = 0; k < w; ++k)
                end = identEnd(e, skipSpaces(e, end));
            if (end + 1 < n && e.at(end) == QLatin1Char('.') && e.at(end + 1) == QLatin1Char('"')) {
                const qsizetype close = e.indexOf(QLatin1Char('"'), end + 2);
                if (close < 0)
                    fail(QStringLiteral("the field name in quotes is not closed"));
                QStringList prefix;
                const QString dataSet = resolveDataSetName(words.mid(0, w), &prefix);
                for (const QString &p : prefix)
                    out += p + QLatin1Char(' ');
                out += QStringLiteral("__kx.f(%1)")
                           .arg(fieldSlot(dataSet, e.mid(end + 2, close - end - 2)));
                i = close + 1;
                goto next;
            }
        }

        {
            const QString upper = word.toUpper();
            // A # right after the word marks a report variable: Page#, TotalPages# and Line#, in
            // any case. TotalPages# also sets m_usesTotalPages, and any other word# throws.
            if (wordEnd < n && e.at(wordEnd) == QLatin1Char('#')) {
                if (upper == QLatin1String("PAGE")) {
                    out += QStringLiteral("__kx.page()");
                } else if (upper == QLatin1String("TOTALPAGES")) {
                    out += QStringLiteral("__kx.totalPages()");
                    m_usesTotalPages = true;
                } else if (upper == QLatin1String("LINE")) {
                    out += QStringLiteral("__kx.line()");
                } else {
                    fail(QStringLiteral("unknown report variable %1#").arg(word));
                }
                i = wordEnd + 1;
                continue;
            }
            const qsizetype after = skipSpaces(e, wordEnd);
            const bool isCall = after < n && e.at(after) == QLatin1Char('(');
            AggregateFunction fn;
            // Aggregate names count only when a ( follows, with spaces allowed, so a bare word sum
            // is left alone.
            if (isCall && aggregateFromName(upper, &fn)) {
                i = translateAggregate(e, after, fn, host, inAggregate, &out);
                continue;
            }
            if (isCall) {
                // Only the name is rewritten, to the spelling ScriptFunctions holds; the
                // parentheses and arguments are left to the main loop, so fields and variables
                // inside them are translated too.
                if (const ScriptFunction *f = ScriptFunctions::find(word))
                    out += f->name;
                else
                    out += word;
                i = wordEnd;
                continue;
            }
            const bool member = after < n && e.at(after) == QLatin1Char('.');
            // Variables match by exact case first, then by the first name that is equal ignoring
            // case; both become __kx.v with the index in doc.variables.
            const qsizetype var = m_variableNames.indexOf(word, 0);
            if (var < 0) {
                for (qsizetype v = 0; v < m_variableNames.size(); ++v) {
                    if (m_variableNames.at(v).compare(word, Qt::CaseInsensitive) == 0) {
                        out += QStringLiteral("__kx.v(%1)").arg(v);
                        i = wordEnd;
                        goto next;
                    }
                }
            } else {
                out += QStringLiteral("__kx.v(%1)").arg(var);
                i = wordEnd;
                continue;
            }
            // Bare Date and Time, in any case and not followed by a dot, become the report's date
            // and time; Date.now and unknown words are copied unchanged.
            if (!member && upper == QLatin1String("DATE"))
                out += QStringLiteral("__kx.date()");
            else if (!member && upper == QLatin1String("TIME"))
                out += QStringLiteral("__kx.time()");
            else
                out += word;
            i = wordEnd;
        }
    // Target of the field and case-insensitive variable branches, which are inside inner loops and
    // so cannot use continue.
    next:;
    }
    return out;
}

qsizetype ExpressionCompiler::translateAggregate(const QString &e,
                                                 qsizetype open,
                                                 AggregateFunction fn,
                                                 const ReportBand *host,
                                                 bool inAggregate,
                                                 QString *out)
{
    // Arguments are translated with inAggregate set, so SUM(MAX(x)) throws when it reaches the
    // inner MAX.
    if (inAggregate)
        fail(QStringLiteral("an aggregate cannot contain another aggregate"));
    const qsizetype close = matchingClose(e, open);
    if (close < 0)
        fail(QStringLiteral("a bracket is not closed"));
    // COUNT(Band) with one argument naming an existing band counts over that band. Any aggregate
    // may take an expression and a band name, quoted or not, and the band must exist. COUNT()
    // takes nothing, and three or more arguments throw.
    QStringList args = splitArguments(e.mid(open + 1, close - open - 1));
    AggregateDef def;
    def.function = fn;
    def.host = host;
    auto isBand = [this](const QString &name) {
        return !name.isEmpty() && m_doc.findBand(name) != nullptr;
    };
    auto unquote = [](QString s) {
        if (s.size() >= 2 && (s.startsWith(QLatin1Char('"')) || s.startsWith(QLatin1Char('\'')))
            && s.endsWith(s.at(0)))
            s = s.mid(1, s.size() - 2);
        return s;
    };
    if (fn == AggregateFunction::Count && args.size() == 1 && isBand(unquote(args.at(0)))) {
        def.bandName = unquote(args.at(0));
        args.clear();
    } else if (args.size() == 2) {
        def.bandName = unquote(args.at(1));
        if (!isBand(def.bandName))
            fail(QStringLiteral("there is no band named \"%1\"").arg(def.bandName));
        args.removeLast();
    } else if (args.size() > 2) {
        fail(QStringLiteral("an aggregate takes an expression and a band name"));
    }
    // SUM, MIN, MAX and AVG without an expression throw; COUNT without one keeps an empty
    // argument.
    if (args.isEmpty() && fn != AggregateFunction::Count)
        fail(QStringLiteral("an aggregate needs an expression to add up"));
    // Only a bare field argument gets Kind::Field with its slot; SUM(Orders."Qty" * 2) stays
    // Kind::Script.
    if (!args.isEmpty()) {
        const QString translated = translate(args.first(), host, true);
        CompiledExpression arg;
        arg.source = args.first();
        arg.script = translated;
        arg.kind = CompiledExpression::Kind::Script;
        static const QRegularExpression field(QStringLiteral("^__kx\\.f\\((\\d+)\\)$"));
        const QRegularExpressionMatch m = field.match(translated.trimmed());
        if (m.hasMatch()) {
            arg.kind = CompiledExpression::Kind::Field;
            arg.index = m.captured(1).toInt();
        }
        def.argument = arg;
    }
    // Each call adds a new definition even when an identical one exists, and its position is the n
    // in __kx.a(n). Returns the index after the closing bracket so translate resumes there.
    m_aggregates.append(def);
    *out += QStringLiteral("__kx.a(%1)").arg(m_aggregates.size() - 1);
    return close + 1;
}

} // namespace kx
