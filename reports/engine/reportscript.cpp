/*
 * Evaluates compiled report expressions over bound data sources. bind() ties each field reference
 * to a source and column once. An evaluation then reads a value directly, computes it with a small
 * native interpreter, or runs it as a script function in a QJSEngine. Scripts reach the report
 * through a bridge object installed as __kx, which reads fields, aggregates, variables and page
 * counters back from the ReportScript and forwards calls of global script functions. A watchdog
 * thread interrupts script calls that pass a time limit shared by every ReportScript, and each
 * compiled aggregate collects into its own accumulator.
 */
#include "reports/engine/reportscript.h"

#include "data/formatstring.h"
#include "reports/engine/reportdatasource.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/scriptfunctions.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kx {

// Interrupts the script engine when a call runs past its deadline. One thread per report run,
// waking a few times per time limit; arming and disarming are a lock each, so evaluations stay
// cheap. The engine stays interrupted until the call is disarmed: a script that catches the
// interruption and goes on looping is stopped again at once.
class ScriptWatchdog
{
public:
    using Clock = std::chrono::steady_clock;

    explicit ScriptWatchdog(QJSEngine &engine)
        : m_engine(engine)
        , m_thread([this] { run(); })
    { }
    // m_stop is set under the lock and the thread woken, so join() does not wait out a full
    // period.
    ~ScriptWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void arm(std::chrono::milliseconds limit)
    {
        std::lock_guard lock(m_mutex);
        m_deadline = Clock::now() + limit;
        m_armed = true;
        // The thread checks the deadline once per period, so the interruption comes up to one
        // period late. Example: a 10000 ms limit gives 1000 ms, clamped to 100 ms; a 20 ms limit
        // gives 2 ms, raised to 5 ms. A new period takes effect when the current wait ends.
        m_period
            = std::clamp(limit / 10, std::chrono::milliseconds(5), std::chrono::milliseconds(100));
    }
    // True when the call was interrupted; the engine runs scripts again afterwards.
    bool disarm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = false;
        if (!m_fired)
            return false;
        m_fired = false;
        m_engine.setInterrupted(false);
        return true;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            // Wakes at each period or when notified; a spurious wake-up only adds one more
            // deadline check.
            m_wake.wait_for(lock, m_period);
            // m_fired keeps one armed call from being interrupted twice; disarm() clears it.
            if (m_armed && !m_fired && Clock::now() >= m_deadline) {
                m_fired = true;
                m_engine.setInterrupted(true);
            }
        }
    }

    QJSEngine &m_engine;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_armed = false;
    bool m_fired = false;
    Clock::time_point m_deadline;
    std::chrono::milliseconds m_period {100};
    std::thread m_thread; // last: started once the members above exist
};

namespace {

bool isNumber(const QVariant &v)
{
    return isNumeric(v);
}

QString numberText(double d)
{
    // Infinity and NaN print as nothing.
    if (!std::isfinite(d))
        return QString();
    // Whole values below 1e15 print without decimals through qint64, which holds them exactly: 3.0
    // gives "3". Others use 15 significant digits, so 0.1 + 0.2 gives "0.3" and 1e16 gives
    // "1e+16".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

// Undefined and null become an invalid QVariant, numbers a double and dates a QDateTime; other
// values go through toVariant().
QVariant fromScript(const QJSValue &r)
{
    if (r.isUndefined() || r.isNull())
        return QVariant();
    if (r.isDate())
        return r.toDateTime();
    if (r.isNumber())
        return r.toNumber();
    if (r.isBool())
        return r.toBool();
    if (r.isString())
        return r.toString();
    return r.toVariant();
}

} // namespace

// ------------------------------------------------------------------ native expressions

// A translated expression in the small language that runs without the script engine: numbers,
// texts in quotes, fields, aggregates, Page# and Line#, + - * / and parentheses, and calls of
// FormatFloat and FormatDateTime.
struct NativeExpression
{
    enum class Kind {
        Number,
        Text,
        Field,
        Aggregate,
        Page,
        Line,
        Negate,
        Add,
        Subtract,
        Multiply,
        Divide,
        Call
    };
    // Number is the default kind, which factor() relies on when it resets out for a numeric
    // literal.
    Kind kind = Kind::Number;
    double number = 0;
    QString text; // Text; the function's name for Call
    // Field slot or aggregate index, as written inside __kx.f() or __kx.a().
    int index = -1;
    std::vector<NativeExpression> args; // operands or arguments
};

namespace {

// Recursive descent over a compiled expression's script text: sum() handles + and -, product()
// handles * and /, and factor() handles everything else, so * and / bind tighter. Any text outside
// the small language makes parse() return nullptr, and the expression then runs as a script.
class NativeParser
{
public:
    explicit NativeParser(const QString &script)
        : m_s(script)
    { }

    std::shared_ptr<const NativeExpression> parse()
    {
        auto e = std::make_shared<NativeExpression>();
        if (!sum(*e))
            return nullptr;
        skip();
        // Text left over after a complete sum fails the parse: "1 2" gives nullptr.
        return m_i == m_s.size() ? e : nullptr;
    }

private:
    using Kind = NativeExpression::Kind;

    void skip()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }
    bool take(QLatin1String word)
    {
        skip();
        // Whitespace before the word is skipped; a plain prefix match, so take("FormatFloat") also
        // consumes the start of a longer name, and the "(" check after it then fails.
        if (!QStringView(m_s).mid(m_i).startsWith(word))
            return false;
        m_i += word.size();
        return true;
    }
    bool binary(NativeExpression &out, Kind k, NativeExpression left, NativeExpression right)
    {
        // Reset first so that nothing of the earlier value of out carries over.
        out = NativeExpression();
        out.kind = k;
        out.args.push_back(std::move(left));
        out.args.push_back(std::move(right));
        return true;
    }
    bool sum(NativeExpression &out)
    {
        if (!product(out))
            return false;
        for (;;) {
            skip();
            if (m_i >= m_s.size()
                || (m_s.at(m_i) != QLatin1Char('+') && m_s.at(m_i) != QLatin1Char('-')))
                return true;
            const Kind k = m_s.at(m_i++) == QLatin1Char('+') ? Kind::Add : Kind::Subtract;
            NativeExpression right;
            if (!product(right))
                return false;
            // The tree so far becomes the left operand, so operators of one level group from the
            // left: "10 - 4 - 3" becomes (10 - 4) - 3, which is 3.
            NativeExpression left = std::move(out);
            binary(out, k, std::move(left), std::move(right));
        }
    }
    bool product(NativeExpression &out)
    {
        if (!factor(out))
            return false;
        for (;;) {
            skip();
            if (m_i >= m_s.size()
                || (m_s.at(m_i) != QLatin1Char('*') && m_s.at(m_i) != QLatin1Char('/')))
                return true;
            const Kind k = m_s.at(m_i++) == QLatin1Char('*') ? Kind::Multiply : Kind::Divide;
            NativeExpression right;
            if (!factor(right))
                return false;
            NativeExpression left = std::move(out);
            binary(out, k, std::move(left), std::move(right));
        }
    }
    bool index(int *value)
    {
        skip();
        const qsizetype start = m_i;
        while (m_i < m_s.size() && m_s.at(m_i).isDigit())
            ++m_i;
        bool ok = false;
        *value = m_s.mid(start, m_i - start).toInt(&ok);
        return ok && take(QLatin1String(")"));
    }
    bool factor(NativeExpression &out)
    {
        skip();
        if (m_i >= m_s.size())
            return false;
        const QChar c = m_s.at(m_i);
        if (c == QLatin1Char('(')) {
            ++m_i;
            return sum(out) && take(QLatin1String(")"));
        }
        // Unary minus applies to the next factor only: "-2 * 3" negates 2 and then multiplies.
        if (c == QLatin1Char('-')) {
            ++m_i;
            NativeExpression operand;
            if (!factor(operand))
                return false;
            out = NativeExpression();
            out.kind = Kind::Negate;
            out.args.push_back(std::move(operand));
            return true;
        }
        if (c.isDigit()) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && m_s.at(m_i).isDigit())
                ++m_i;
            if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char('.')) {
                ++m_i;
                const qsizetype decimals = m_i;
                while (m_i < m_s.size() && m_s.at(m_i).isDigit())
                    ++m_i;
                // A point must be followed by digits, so "1." is left to the script.
                if (m_i == decimals)
                    return false;
            }
            if (m_i < m_s.size() && (m_s.at(m_i).isLetter() || m_s.at(m_i) == QLatin1Char('_')))
                return false; // 1e5, 0x10: left to the script
            bool ok = false;
            out = NativeExpression();
            out.number = m_s.mid(start, m_i - start).toDouble(&ok);
            return ok;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quotes have no escapes here: the text ends at the next quote of the same kind.
            const qsizetype end = m_s.indexOf(c, m_i + 1);
            if (end < 0)
                return false;
            out = NativeExpression();
            out.kind = Kind::Text;
            out.text = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
            // Texts with a backslash or a line break fail the parse, so the script's own reading
            // of them applies.
            return !out.text.contains(QLatin1Char('\\')) && !out.text.contains(QLatin1Char('\n'));
        }
        out = NativeExpression();
        if (take(QLatin1String("__kx.f("))) {
            out.kind = Kind::Field;
            return index(&out.index);
        }
        if (take(QLatin1String("__kx.a("))) {
            out.kind = Kind::Aggregate;
            return index(&out.index);
        }
        if (take(QLatin1String("__kx.page()"))) {
            out.kind = Kind::Page;
            return true;
        }
        if (take(QLatin1String("__kx.line()"))) {
            out.kind = Kind::Line;
            return true;
        }
        // Only these two functions are evaluated natively; each call needs at least one argument,
        // since an empty list fails in sum().
        for (const char *name : {"FormatFloat", "FormatDateTime"}) {
            if (take(QLatin1String(name))) {
                if (!take(QLatin1String("(")))
                    return false;
                out.kind = Kind::Call;
                out.text = QString::fromLatin1(name);
                for (;;) {
                    NativeExpression arg;
                    if (!sum(arg))
                        return false;
                    out.args.push_back(std::move(arg));
                    if (take(QLatin1String(")")))
                        return true;
                    if (!take(QLatin1String(",")))
                        return false;
                }
            }
        }
        return false;
    }

    // A reference to the script text, so the parser must not outlive that string.
    const QString &m_s;
    qsizetype m_i = 0;
};

} // namespace

QVariant ReportScript::asScriptArgument(const QVariant &value)
{
    // What a script function receives from a script: a value turned into a script value (as the
    // bridge hands fields to scripts) and back.
    if (!value.isValid() || value.isNull())
        return QJSValue(QJSValue::NullValue).toVariant();
    // Dates are converted once per Julian day and kept; the cache is emptied once it passes 4096
    // entries, so its size stays bounded.
    if (value.typeId() == QMetaType::QDate) {
        const qint64 day = value.toDate().toJulianDay();
        auto it = m_dateArguments.constFind(day);
        if (it == m_dateArguments.cend()) {
            if (m_dateArguments.size() > 4096)
                m_dateArguments.clear();
            it = m_dateArguments.insert(
                day, m_engine.toScriptValue(value.toDate().startOfDay()).toVariant());
        }
        return *it;
    }
    // Texts pass unchanged; every other value makes the round trip through the engine's
    // conversion.
    if (value.typeId() == QMetaType::QString)
        return value;
    return m_engine.toScriptValue(value).toVariant();
}

// Returns nullopt whenever the native result could differ from the script's; evaluate() then runs
// the script instead.
std::optional<QVariant> ReportScript::evaluateNative(const NativeExpression &e)
{
    using K = NativeExpression::Kind;
    switch (e.kind) {
    case K::Number:
        return QVariant(e.number);
    case K::Text:
        return QVariant(e.text);
    case K::Field:
        return fieldValue(e.index);
    case K::Aggregate:
        return aggregateValue(e.index);
    case K::Page:
        return QVariant(page);
    case K::Line:
        return QVariant(line);
    case K::Negate: {
        const std::optional<QVariant> v = evaluateNative(e.args.front());
        // Only a non-null number is negated; a text or a NULL field goes to the script.
        if (!v || !isNumber(*v) || v->isNull())
            return std::nullopt;
        return QVariant(-v->toDouble());
    }
    case K::Add:
    case K::Subtract:
    case K::Multiply:
    case K::Divide: {
        // Numbers only: anything else (texts, NULL) follows the script's own rules.
        const std::optional<QVariant> l = evaluateNative(e.args.at(0));
        if (!l || !isNumber(*l) || l->isNull())
            return std::nullopt;
        const std::optional<QVariant> r = evaluateNative(e.args.at(1));
        if (!r || !isNumber(*r) || r->isNull())
            return std::nullopt;
        const double a = l->toDouble();
        const double b = r->toDouble();
        switch (e.kind) {
        case K::Add:
            return QVariant(a + b);
        case K::Subtract:
            return QVariant(a - b);
        case K::Multiply:
            return QVariant(a * b);
        default:
            return QVariant(a / b);
        }
    }
    case K::Call: {
        const ScriptFunction *f = ScriptFunctions::find(e.text);
        if (!f || !f->call)
            return std::nullopt;
        QVariantList args;
        args.reserve(static_cast<qsizetype>(e.args.size()));
        for (const NativeExpression &a : e.args) {
            const std::optional<QVariant> v = evaluateNative(a);
            if (!v)
                return std::nullopt;
            // Arguments are converted as a script call would convert them, so the function sees
            // the same values on both paths.
            args.append(asScriptArgument(*v));
        }
        QVariant result;
        try {
            result = f->call(args);
        } catch (...) {
            return std::nullopt; // the script reports it
        }
        if (result.typeId() == QMetaType::QString)
            return result;
        // Other results make the round trip through the engine, so a number comes back as the
        // double a script call would give.
        return fromScript(m_engine.toScriptValue(result));
    }
    }
    return std::nullopt;
}

// ------------------------------------------------------------------ bridge

QJSValue ScriptBridge::f(int slot) const
{
    const QVariant v = m_script.fieldValue(slot);
    if (!v.isValid() || v.isNull())
        return QJSValue(QJSValue::NullValue);
    // A date goes in as local midnight, so that it comes back as the same day in any time zone.
    if (v.typeId() == QMetaType::QDate)
        return m_script.engine().toScriptValue(v.toDate().startOfDay());
    return m_script.engine().toScriptValue(v);
}

QVariant ScriptBridge::a(int aggregate) const
{
    return m_script.aggregateValue(aggregate);
}

QVariant ScriptBridge::v(int variable) const
{
    try {
        return m_script.variableValue(variable);
    } catch (const ReportError &e) {
        // A ReportError, such as variables that refer to each other in a circle, is raised in the
        // script as an error, so it becomes the failing expression's error value.
        m_script.engine().throwError(e.message());
        return QVariant();
    }
}

int ScriptBridge::page() const
{
    return m_script.page;
}
int ScriptBridge::totalPages() const
{
    return m_script.totalPages;
}
int ScriptBridge::line() const
{
    return m_script.line;
}
QVariant ScriptBridge::date() const
{
    return m_script.date.startOfDay();
}
QVariant ScriptBridge::time() const
{
    return m_script.time;
}

QVariant ScriptBridge::call(const QString &function, const QVariantList &args) const
{
    try {
        return m_script.callFunction(function, args);
    } catch (const std::exception &e) {
        // Any std::exception, ReportError included, is raised in the script as an error carrying
        // its text.
        m_script.engine().throwError(QString::fromUtf8(e.what()));
        return QVariant();
    }
}

// ------------------------------------------------------------------ script

ReportScript::ReportScript(const ExpressionCompiler &compiler)
    : m_compiler(compiler)
    , m_bridge(*this)
{
    // The bridge is a member of this object, so the engine must not delete it when the script
    // value is collected.
    QJSEngine::setObjectOwnership(&m_bridge, QJSEngine::CppOwnership);
    m_engine.globalObject().setProperty(QStringLiteral("__kx"), m_engine.newQObject(&m_bridge));
    // Every global script function becomes a plain function of the script's global object.
    for (const ScriptFunction &f : ScriptFunctions::all()) {
        // Each wrapper passes its arguments as an array to __kx.call, so a script calls
        // FormatFloat(...) as an ordinary function.
        const QString js = QStringLiteral("(function() { return __kx.call(\"%1\", "
                                          "Array.prototype.slice.call(arguments)); })")
                               .arg(f.name);
        m_engine.globalObject().setProperty(f.name, m_engine.evaluate(js));
    }
    // One accumulator per compiled aggregate, indexed as the compiler lists them.
    m_accumulators.resize(compiler.aggregates().size());
    // The run date and time default to the moment this object is created.
    const QDateTime now = QDateTime::currentDateTime();
    date = now.date();
    time = now.time();
}

ReportScript::~ReportScript() = default;

namespace {
std::atomic<qint64> g_timeLimitMs {10000};
} // namespace

std::chrono::milliseconds ReportScript::timeLimit()
{
    return std::chrono::milliseconds(g_timeLimitMs.load());
}

void ReportScript::setTimeLimit(std::chrono::milliseconds limit)
{
    // Values below 1 ms are raised to 1, so the limit is never zero or negative.
    g_timeLimitMs.store(std::max<qint64>(1, limit.count()));
}

void ReportScript::bind(const QHash<QString, ReportDataSource *> &sources)
{
    // Bindings are rebuilt from scratch, one per compiled field reference in the same order, so a
    // field's slot is its position in m_compiler.fields().
    m_bindings.clear();
    for (const FieldRef &ref : m_compiler.fields()) {
        ReportDataSource *src = sources.value(ref.dataSet);
        if (!src)
            throw ReportError(QStringLiteral("The report uses the data set \"%1\", which is not "
                                             "available.")
                                  .arg(ref.dataSet));
        const int column = src->aliasIndex(ref.alias);
        if (column < 0)
            throw ReportError(QStringLiteral("The data set \"%1\" has no field \"%2\".")
                                  .arg(ref.dataSet, ref.alias));
        m_bindings.append(Binding {src, column});
    }
}

QVariant ReportScript::fieldValue(int slot) const
{
    // A captured row, when set, takes the place of the live sources.
    if (m_snapshot)
        return m_snapshot->value(slot);
    if (slot < 0 || slot >= m_bindings.size())
        return QVariant();
    const Binding &b = m_bindings.at(slot);
    return b.source->value(b.column);
}

QVector<QVariant> ReportScript::captureRow() const
{
    // One value per binding, in slot order.
    QVector<QVariant> row(m_bindings.size());
    for (int i = 0; i < m_bindings.size(); ++i)
        row[i] = m_bindings.at(i).source->value(m_bindings.at(i).column);
    return row;
}

QVariant ReportScript::evaluate(const CompiledExpression &e)
{
    using K = CompiledExpression::Kind;
    switch (e.kind) {
    case K::Empty:
        return QVariant();
    case K::Field:
        return fieldValue(e.index);
    case K::Page:
        return page;
    case K::TotalPages:
        return totalPages;
    case K::Line:
        return line;
    case K::Date:
        return date;
    case K::Time:
        return time;
    case K::Aggregate:
        return aggregateValue(e.index);
    case K::Script:
        break;
    }
    // The native parse is cached per script text, a failed one as nullptr, so each text is parsed
    // once.
    auto native = m_native.constFind(e.script);
    if (native == m_native.cend())
        native = m_native.insert(e.script, NativeParser(e.script).parse());
    if (*native) {
        if (std::optional<QVariant> v = evaluateNative(**native))
            return *v;
    }
    auto it = m_functions.find(e.script);
    if (it == m_functions.end()) {
        // Compiled once per text; the line break before the closing parenthesis keeps a trailing
        // // comment in the expression from swallowing it.
        const QJSValue fn
            = m_engine.evaluate(QStringLiteral("(function() { return (%1\n); })").arg(e.script));
        if (fn.isError())
            throw ReportError(QStringLiteral("Expression [%1]: %2").arg(e.source, fn.toString()));
        it = m_functions.insert(e.script, fn);
    }
    // The outermost call is timed; scripts of variables run inside it share its time.
    const bool outermost = m_callDepth == 0;
    if (outermost) {
        // The watchdog thread starts only when a script first runs, so a report whose expressions
        // all evaluate natively never starts one.
        if (!m_watchdog)
            m_watchdog = std::make_unique<ScriptWatchdog>(m_engine);
        m_watchdog->arm(timeLimit());
    }
    ++m_callDepth;
    QJSValue r;
    {
        struct Leave
        {
            int &depth;
            // Decrements the depth even when the call leaves by an exception.
            ~Leave() { --depth; }
        } leave {m_callDepth};
        r = it->call();
    }
    // Disarming comes before the error check: an interrupted call returns an error value, and the
    // timeout message takes its place. With the default limit the message says 10 seconds.
    if (outermost && m_watchdog->disarm())
        throw ReportError(QStringLiteral("Expression [%1]: the script ran longer than %2 seconds "
                                         "and was stopped. Does it loop without end?")
                              .arg(e.source, QString::number(timeLimit().count() / 1000.0)));
    if (r.isError())
        throw ReportError(QStringLiteral("Expression [%1]: %2").arg(e.source, r.toString()));
    return fromScript(r);
}

QString ReportScript::displayText(const QVariant &value, const QString &format)
{
    // NULL and invalid values print as nothing.
    if (!value.isValid() || value.isNull())
        return QString();
    if (isNumber(value)) {
        // A format applies to numbers through formatFloat; without one, doubles print through
        // numberText() and other numbers as their plain text.
        if (!format.isEmpty())
            return formatFloat(format, value.toDouble());
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return numberText(value.toDouble());
        return value.toString();
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return formatValue(format, value);
    case QMetaType::QByteArray:
        return QString();
    case QMetaType::QVariantList: {
        QStringList parts;
        // Each element is formatted by the same rules, and the elements are joined with a comma
        // and a space.
        for (const QVariant &v : value.toList())
            parts.append(displayText(v, format));
        return parts.join(QStringLiteral(", "));
    }
    default:
        return value.toString();
    }
}

void ReportScript::resetAggregate(int aggregate)
{
    m_accumulators[aggregate] = Accumulator();
}

void ReportScript::accumulate(int aggregate)
{
    const AggregateDef &def = m_compiler.aggregates().at(aggregate);
    Accumulator &acc = m_accumulators[aggregate];
    // An aggregate without an argument counts rows and evaluates nothing.
    if (def.argument.kind == CompiledExpression::Kind::Empty) {
        ++acc.count;
        return;
    }
    const QVariant v = evaluate(def.argument);
    // NULL values and, below, non-finite numbers are skipped entirely and not counted.
    if (!v.isValid() || v.isNull())
        return;
    if (isNumber(v) && !std::isfinite(v.toDouble()))
        return;
    ++acc.count;
    // Numbers and booleans add to the sum, true as 1; a text adds only when it reads as a number,
    // yet every value that gets here counts. Example: 4 and "x" give count 2 and sum 4, so Avg is
    // 2.
    if (isNumber(v) || v.typeId() == QMetaType::Bool) {
        acc.sum += v.toDouble();
    } else if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok)
            acc.sum += d;
    }
    // Values that do not compare with the current minimum or maximum leave it unchanged.
    if (!acc.min.isValid() || QVariant::compare(v, acc.min) == QPartialOrdering::Less)
        acc.min = v;
    if (!acc.max.isValid() || QVariant::compare(v, acc.max) == QPartialOrdering::Greater)
        acc.max = v;
}

QVariant ReportScript::aggregateValue(int aggregate) const
{
    if (aggregate < 0 || aggregate >= m_accumulators.size())
        return QVariant();
    const Accumulator &acc = m_accumulators.at(aggregate);
    switch (m_compiler.aggregates().at(aggregate).function) {
    case AggregateFunction::Sum:
        return acc.sum;
    case AggregateFunction::Count:
        return acc.count;
    case AggregateFunction::Min:
        return acc.min;
    case AggregateFunction::Max:
        return acc.max;
    case AggregateFunction::Avg:
        // With no counted values Avg is invalid rather than a division by zero.
        return acc.count > 0 ? QVariant(acc.sum / static_cast<double>(acc.count)) : QVariant();
    }
    return QVariant();
}

QVariant ReportScript::variableValue(int variable)
{
    if (variable < 0 || variable >= m_compiler.variables().size())
        return QVariant();
    // Each nested variable adds one level; past 16 levels the variables are taken to refer to each
    // other in a circle.
    if (m_variableDepth > 16)
        throw ReportError(QStringLiteral("Report variables refer to each other in a circle."));
    ++m_variableDepth;
    struct Leave
    {
        int &d;
        ~Leave() { --d; }
    } leave {m_variableDepth};
    // Evaluated anew on every read; nothing is cached between reads.
    return evaluate(m_compiler.variables().at(variable));
}

QVariant ReportScript::callFunction(const QString &name, const QVariantList &args)
{
    const ScriptFunction *f = ScriptFunctions::find(name);
    // An unknown name throws, and the bridge turns that into a script error.
    if (!f || !f->call)
        throw ReportError(QStringLiteral("The script function %1 is not available.").arg(name));
    return f->call(args);
}

} // namespace kx
