/*
 * Checks an expression, or the bracketed expressions of a text, without running a report. It
 * compiles them with ExpressionCompiler and looks up each field reference among the data sources
 * by user name and alias. It then evaluates each script in a separate QJSEngine whose report
 * bridge and script functions are stubs. check turns a ReportError from compilation into its
 * message; checkCompiled returns the first problem it finds, checking fields, then scripts, then
 * aggregate arguments. A watchdog thread interrupts any script still running after 500 ms.
 */
#include "reports/engine/designer/expressioncheck.h"

#include "reports/engine/expression.h"
#include "reports/engine/reportdatasource.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/scriptfunctions.h"

#include <QJSEngine>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kx {

namespace {

// The script object a report run provides, with values that let an expression run through:
// NULL fields, zero aggregates, page 1.
const char *const kStubBridge = R"(var __kx = {
    f: function() { return null; },
    a: function() { return 0; },
    v: function() { return null; },
    page: function() { return 1; },
    totalPages: function() { return 1; },
    line: function() { return 1; },
    date: function() { return new Date(); },
    time: function() { return new Date(); },
    call: function() { return null; }
};)";

// Runs a function, interrupting the script when it takes longer than a moment (a loop that
// never ends must not hang the designer).
QJSValue callWithTimeout(QJSEngine &engine, QJSValue &fn, bool *interrupted)
{
    // The watchdog and the caller share these; finished is set under the mutex, so the wait_for
    // predicate cannot miss it.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    *interrupted = false;
    // If fn returns within 500 ms, the predicate comes true and the watchdog exits without
    // touching the engine; otherwise it interrupts the engine, which ends the script on this
    // thread.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::milliseconds(500), [&] { return finished; })) {
            *interrupted = true;
            engine.setInterrupted(true);
        }
    });
    // Blocks until the script returns or the interruption makes it stop.
    QJSValue result = fn.call();
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    // The lambda holds references to locals of this function, so it must be joined before
    // returning.
    watchdog.join();
    // Clears the interruption so the next call on the same engine is not stopped at once,
    // including when the watchdog fired just as fn finished.
    engine.setInterrupted(false);
    return result;
}

class ScriptChecker
{
public:
    // Translated scripts call __kx and the script functions by name; stubs that return null or 0
    // make those names resolve without doing real work.
    ScriptChecker()
    {
        m_engine.evaluate(QString::fromLatin1(kStubBridge));
        for (const ScriptFunction &f : ScriptFunctions::all())
            m_engine.globalObject().setProperty(
                f.name, m_engine.evaluate(QStringLiteral("(function() { return null; })")));
    }

    // The script is wrapped in a function so it is only parsed here; the newline before ")" keeps
    // a trailing // comment from swallowing the closing parenthesis.
    QString problem(const QString &source, const QString &script)
    {
        QJSValue fn
            = m_engine.evaluate(QStringLiteral("(function() { return (%1\n); })").arg(script));
        if (fn.isError())
            return QStringLiteral("Expression [%1]: %2").arg(source, fn.toString());
        bool interrupted = false;
        const QJSValue r = callWithTimeout(m_engine, fn, &interrupted);
        if (interrupted)
            return QStringLiteral("Expression [%1]: it does not come to an end.").arg(source);
        // Only a ReferenceError (an unknown name) counts; other runtime errors are ignored, since
        // the stub values (null fields, zero aggregates) can make a sound expression fail, for
        // example on null.length.
        if (r.isError()
            && r.property(QStringLiteral("name")).toString() == QLatin1String("ReferenceError"))
            return QStringLiteral("Expression [%1]: %2").arg(source, r.toString());
        return QString();
    }

private:
    QJSEngine m_engine;
};

QString checkCompiled(const ExpressionCompiler &compiler,
                      const QList<CompiledExpression> &expressions,
                      const QList<ReportDataSource *> &sources)
{
    // Every field reference the compiler collected must name an existing data set and one of its
    // aliases; the first that does not is reported.
    for (const FieldRef &ref : compiler.fields()) {
        const ReportDataSource *source = nullptr;
        for (const ReportDataSource *s : sources) {
            if (s->userName() == ref.dataSet) {
                source = s;
                break;
            }
        }
        if (!source)
            return QStringLiteral("There is no data set \"%1\".").arg(ref.dataSet);
        if (source->aliasIndex(ref.alias) < 0)
            return QStringLiteral("The data set \"%1\" has no field \"%2\".")
                .arg(ref.dataSet, ref.alias);
    }
    // One engine serves every script of this check, so it is set up only once.
    ScriptChecker checker;
    for (const CompiledExpression &e : expressions) {
        if (e.kind != CompiledExpression::Kind::Script)
            continue;
        const QString problem = checker.problem(e.source, e.script);
        if (!problem.isEmpty())
            return problem;
    }
    // Aggregate arguments are compiled separately from the expressions, so their scripts are
    // checked here.
    for (const AggregateDef &a : compiler.aggregates()) {
        if (a.argument.kind != CompiledExpression::Kind::Script)
            continue;
        const QString problem = checker.problem(a.argument.source, a.argument.script);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

template<class Compile>
QString
check(const ReportDocument &layout, const QList<ReportDataSource *> &sources, Compile compile)
{
    try {
        ExpressionCompiler compiler(layout);
        // The compiler learns the data set names so it can recognise DataSet."Alias" references.
        for (const ReportDataSource *s : sources)
            compiler.addDataSetName(s->userName());
        QList<CompiledExpression> expressions;
        compile(compiler, &expressions);
        return checkCompiled(compiler, expressions, sources);
    } catch (const ReportError &e) {
        return e.message();
    }
}

} // namespace

QString checkExpression(const ReportDocument &layout,
                        const QList<ReportDataSource *> &sources,
                        const QString &expression,
                        const ReportBand *host)
{
    // An empty or whitespace-only expression is sound and is not compiled.
    if (expression.trimmed().isEmpty())
        return QString();
    return check(layout, sources,
                 [&](ExpressionCompiler &compiler, QList<CompiledExpression> *expressions) {
                     expressions->append(compiler.compile(expression, host));
                 });
}

QString checkReportText(const ReportDocument &layout,
                        const QList<ReportDataSource *> &sources,
                        const QString &text,
                        const ReportBand *host)
{
    // A text without '[' holds no expressions, so there is nothing to compile.
    if (!text.contains(QLatin1Char('[')))
        return QString();
    return check(layout, sources,
                 [&](ExpressionCompiler &compiler, QList<CompiledExpression> *expressions) {
                     compiler.compileText(text, host, expressions);
                 });
}

} // namespace kx
