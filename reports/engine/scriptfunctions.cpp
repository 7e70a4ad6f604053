/*
 * Keeps one process-wide list of functions that layout expressions can call, seeded with six
 * built-in formatting, text and condition functions. Every public call goes through registry(),
 * which builds the list on first use, and indexOf(), a case-insensitive linear search by name. add
 * replaces in place or appends, remove erases by name, and find returns a pointer into the list.
 * ScriptFunctionRegistration ties an entry to an object's lifetime, and NumToLettersFunction is
 * such an object.
 */
#include "reports/engine/scriptfunctions.h"

#include "data/formatstring.h"
#include "data/numtoletters.h"
#include "reports/engine/reporterror.h"

#include <QDateTime>

namespace kx {

namespace {

// Lets built-ins accept short argument lists: arg({x}, 1) gives an invalid QVariant, which reads
// as empty text, 0 or false.
QVariant arg(const QVariantList &args, int i)
{
    return i < args.size() ? args.at(i) : QVariant();
}

// Empty values give empty text. QDate and QTime keep their own type so date-only or time-only
// patterns apply. Other values go through QDateTime, and one that does not convert, such as a
// plain word, is returned as its own text.
QString formatDateTimeValue(const QString &format, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(format);
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(format);
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.toString(format) : v.toString();
}

QList<ScriptFunction> builtins()
{
    QList<ScriptFunction> list;
    list.append({QStringLiteral("FormatFloat"),
                 QStringLiteral("function FormatFloat(Format: String; Value: Real): string"),
                 QStringLiteral("ctFormat"),
                 QStringLiteral("Format a number with a number format such as #,##0.00"),
                 [](const QVariantList &a) -> QVariant {
                     return formatFloat(arg(a, 0).toString(), arg(a, 1).toDouble());
                 }});
    list.append({QStringLiteral("FormatDateTime"),
                 QStringLiteral("function FormatDateTime(Format: String; Value: DateTime): string"),
                 QStringLiteral("ctFormat"),
                 QStringLiteral("Format a date or time with a pattern such as dd/MM/yyyy hh:mm"),
                 [](const QVariantList &a) -> QVariant {
                     return formatDateTimeValue(arg(a, 0).toString(), arg(a, 1));
                 }});
    list.append({QStringLiteral("IIf"),
                 QStringLiteral("function IIf(Condition: Boolean; TrueValue, FalseValue: Variant): "
                                "Variant"),
                 QStringLiteral("ctOther"),
                 QStringLiteral("Return the second value when the condition holds, the third "
                                "otherwise"),
                 [](const QVariantList &a) -> QVariant {
                     // The condition uses QVariant::toBool, so 0 or a missing argument picks the
                     // third argument.
                     return arg(a, 0).toBool() ? arg(a, 1) : arg(a, 2);
                 }});
    list.append({QStringLiteral("UpperCase"),
                 QStringLiteral("function UpperCase(Text: String): string"),
                 QStringLiteral("ctString"), QStringLiteral("Convert a text to upper case"),
                 [](const QVariantList &a) -> QVariant {
                     return arg(a, 0).toString().toUpper();
                 }});
    list.append({QStringLiteral("LowerCase"),
                 QStringLiteral("function LowerCase(Text: String): string"),
                 QStringLiteral("ctString"), QStringLiteral("Convert a text to lower case"),
                 [](const QVariantList &a) -> QVariant {
                     return arg(a, 0).toString().toLower();
                 }});
    list.append({QStringLiteral("Trim"), QStringLiteral("function Trim(Text: String): string"),
                 QStringLiteral("ctString"),
                 QStringLiteral("Remove blanks at the start and the end of a text"),
                 [](const QVariantList &a) -> QVariant {
                     return arg(a, 0).toString().trimmed();
                 }});
    return list;
}

// The static is built from builtins() on the first call of any registry function, so built-ins
// always precede functions added later.
QList<ScriptFunction> &registry()
{
    static QList<ScriptFunction> list = builtins();
    return list;
}

// "formatfloat" finds FormatFloat. add never appends a second entry with a matching name, so at
// most one entry matches.
qsizetype indexOf(const QString &name)
{
    const QList<ScriptFunction> &list = registry();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// Replacing in place keeps the old position, so all() keeps the order in which each name first
// appeared.
void ScriptFunctions::add(const ScriptFunction &function)
{
    const qsizetype i = indexOf(function.name);
    if (i >= 0)
        registry()[i] = function;
    else
        registry().append(function);
}

bool ScriptFunctions::remove(const QString &name)
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return false;
    // Later entries shift down; pointers from find must not be kept across this.
    registry().removeAt(i);
    return true;
}

const ScriptFunction *ScriptFunctions::find(const QString &name)
{
    const qsizetype i = indexOf(name);
    // The pointer is into the registry itself and is only good until the next add or remove.
    return i < 0 ? nullptr : &registry().at(i);
}

QList<ScriptFunction> ScriptFunctions::all()
{
    return registry();
}

ScriptFunctionRegistration::ScriptFunctionRegistration(const ScriptFunction &function)
    : m_name(function.name)
{
    ScriptFunctions::add(function);
}

// Removes whatever is registered under the name now, even a function a later add put there.
ScriptFunctionRegistration::~ScriptFunctionRegistration()
{
    ScriptFunctions::remove(m_name);
}

ScriptFunction NumToLettersFunction::definition()
{
    return {QStringLiteral("NumToLetters"),
            QStringLiteral("function NumToLetters(Number: Real): string"), QStringLiteral("ctConv"),
            QStringLiteral("Convert a numeric number into letters"),
            [](const QVariantList &args) -> QVariant {
                return NumToLetters(args.isEmpty() ? 0.0 : args.first().toDouble());
            }};
}

// The function exists exactly as long as this object, for the whole run when it is a local of
// main.
NumToLettersFunction::NumToLettersFunction()
    : ScriptFunctionRegistration(definition())
{ }

} // namespace kx
