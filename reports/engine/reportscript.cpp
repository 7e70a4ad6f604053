#include "reports/engine/reportscript.h"

#include "data/formatstring.h"
#include "reports/engine/reportdatasource.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/scriptfunctions.h"

#include <QDateTime>

#include <cmath>

namespace kx {

namespace {

bool isNumber(const QVariant &v)
{
    return isNumeric(v);
}

QString numberText(double d)
{
    if (!std::isfinite(d))
        return QString();
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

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
        m_script.engine().throwError(QString::fromUtf8(e.what()));
        return QVariant();
    }
}

// ------------------------------------------------------------------ script

ReportScript::ReportScript(const ExpressionCompiler &compiler)
    : m_compiler(compiler)
    , m_bridge(*this)
{
    QJSEngine::setObjectOwnership(&m_bridge, QJSEngine::CppOwnership);
    m_engine.globalObject().setProperty(QStringLiteral("__kx"), m_engine.newQObject(&m_bridge));
    // Every global script function becomes a plain function of the script's global object.
    for (const ScriptFunction &f : ScriptFunctions::all()) {
        const QString js = QStringLiteral("(function() { return __kx.call(\"%1\", "
                                          "Array.prototype.slice.call(arguments)); })")
                               .arg(f.name);
        m_engine.globalObject().setProperty(f.name, m_engine.evaluate(js));
    }
    m_accumulators.resize(compiler.aggregates().size());
    const QDateTime now = QDateTime::currentDateTime();
    date = now.date();
    time = now.time();
}

ReportScript::~ReportScript() = default;

void ReportScript::bind(const QHash<QString, ReportDataSource *> &sources)
{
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
    if (m_snapshot)
        return m_snapshot->value(slot);
    if (slot < 0 || slot >= m_bindings.size())
        return QVariant();
    const Binding &b = m_bindings.at(slot);
    return b.source->value(b.column);
}

QVector<QVariant> ReportScript::captureRow() const
{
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
    auto it = m_functions.find(e.script);
    if (it == m_functions.end()) {
        const QJSValue fn
            = m_engine.evaluate(QStringLiteral("(function() { return (%1\n); })").arg(e.script));
        if (fn.isError())
            throw ReportError(QStringLiteral("Expression [%1]: %2").arg(e.source, fn.toString()));
        it = m_functions.insert(e.script, fn);
    }
    const QJSValue r = it->call();
    if (r.isError())
        throw ReportError(QStringLiteral("Expression [%1]: %2").arg(e.source, r.toString()));
    return fromScript(r);
}

QString ReportScript::displayText(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isNumber(value)) {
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
    if (def.argument.kind == CompiledExpression::Kind::Empty) {
        ++acc.count;
        return;
    }
    const QVariant v = evaluate(def.argument);
    if (!v.isValid() || v.isNull())
        return;
    if (isNumber(v) && !std::isfinite(v.toDouble()))
        return;
    ++acc.count;
    if (isNumber(v) || v.typeId() == QMetaType::Bool) {
        acc.sum += v.toDouble();
    } else if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok)
            acc.sum += d;
    }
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
        return acc.count > 0 ? QVariant(acc.sum / static_cast<double>(acc.count)) : QVariant();
    }
    return QVariant();
}

QVariant ReportScript::variableValue(int variable)
{
    if (variable < 0 || variable >= m_compiler.variables().size())
        return QVariant();
    if (m_variableDepth > 16)
        throw ReportError(QStringLiteral("Report variables refer to each other in a circle."));
    ++m_variableDepth;
    struct Leave
    {
        int &d;
        ~Leave() { --d; }
    } leave {m_variableDepth};
    return evaluate(m_compiler.variables().at(variable));
}

QVariant ReportScript::callFunction(const QString &name, const QVariantList &args)
{
    const ScriptFunction *f = ScriptFunctions::find(name);
    if (!f || !f->call)
        throw ReportError(QStringLiteral("The script function %1 is not available.").arg(name));
    return f->call(args);
}

} // namespace kx
