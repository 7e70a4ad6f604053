#pragma once

#include "reports/engine/expression.h"

#include <QDate>
#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <chrono>
#include <memory>
#include <optional>

namespace kx {

class ReportDataSource;
class ReportScript;
class ScriptWatchdog;
struct NativeExpression;

// The narrow object that scripts see as __kx: fields, report variables, aggregates and the
// global script functions. Nothing else of the engine is reachable from a script.
class ScriptBridge : public QObject
{
    Q_OBJECT
public:
    explicit ScriptBridge(ReportScript &script)
        : m_script(script)
    { }

    Q_INVOKABLE QJSValue f(int slot) const; // SQL NULL as null
    Q_INVOKABLE QVariant a(int aggregate) const;
    Q_INVOKABLE QVariant v(int variable) const;
    Q_INVOKABLE int page() const;
    Q_INVOKABLE int totalPages() const;
    Q_INVOKABLE int line() const;
    Q_INVOKABLE QVariant date() const;
    Q_INVOKABLE QVariant time() const;
    Q_INVOKABLE QVariant call(const QString &function, const QVariantList &args) const;

private:
    ReportScript &m_script;
};

// Evaluates the compiled expressions of one report run: one QJSEngine per run, each script
// expression turned into a function once and called for every evaluation.
class ReportScript
{
public:
    explicit ReportScript(const ExpressionCompiler &compiler);
    ~ReportScript();
    ReportScript(const ReportScript &) = delete;
    ReportScript &operator=(const ReportScript &) = delete;

    // Resolves every field reference against the sources by user name; throws ReportError for a
    // data set or a field alias that is not there.
    void bind(const QHash<QString, ReportDataSource *> &sources);

    // Throws ReportError when a script fails, or when it runs longer than timeLimit() (a loop
    // that never ends is interrupted then).
    QVariant evaluate(const CompiledExpression &e);

    // How long one evaluation of a script expression may run, for every report run of the
    // process (10 seconds unless set).
    static std::chrono::milliseconds timeLimit();
    static void setTimeLimit(std::chrono::milliseconds limit);
    // A value as printed: numbers and dates with the display format (the core library's format
    // strings), numbers without one in their shortest exact form, NULL as empty text.
    static QString displayText(const QVariant &value, const QString &format);

    // Report variables, set by the renderer.
    int page = 0;
    int totalPages = 0;
    int line = 0;
    QDate date;
    QTime time;

    // Aggregates by their number in the compiler's list.
    void resetAggregate(int aggregate);
    void accumulate(int aggregate); // adds the current row
    QVariant aggregateValue(int aggregate) const;

    // Field values of every slot in the current rows; while a snapshot is set, fields are read
    // from it instead of the sources (bands laid out after the cursor has moved on).
    QVector<QVariant> captureRow() const;
    void setSnapshot(const QVector<QVariant> *snapshot) { m_snapshot = snapshot; }
    QVariant fieldValue(int slot) const;

    QVariant variableValue(int variable);
    QVariant callFunction(const QString &name, const QVariantList &args);
    QJSEngine &engine() { return m_engine; }

private:
    // Arithmetic on numbers and calls of the formatting functions run without the script
    // engine; they answer nothing when a value is not what they take (the script runs then).
    std::optional<QVariant> evaluateNative(const NativeExpression &e);
    QVariant asScriptArgument(const QVariant &value);

    struct Binding
    {
        ReportDataSource *source = nullptr;
        int column = -1;
    };
    struct Accumulator
    {
        double sum = 0;
        qint64 count = 0;
        QVariant min;
        QVariant max;
    };

    const ExpressionCompiler &m_compiler;
    QJSEngine m_engine;
    ScriptBridge m_bridge;
    QHash<QString, QJSValue> m_functions;
    QHash<QString, std::shared_ptr<const NativeExpression>> m_native; // null: runs as script
    QHash<qint64, QVariant> m_dateArguments; // a date as a script function receives it
    QVector<Binding> m_bindings;
    QVector<Accumulator> m_accumulators;
    const QVector<QVariant> *m_snapshot = nullptr;
    int m_variableDepth = 0;
    int m_callDepth = 0; // script calls under way (a variable's script runs inside another)
    std::unique_ptr<ScriptWatchdog> m_watchdog; // started with the first script call
};

} // namespace kx
