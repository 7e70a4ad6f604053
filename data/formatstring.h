#pragma once

#include <QString>
#include <QVariant>

namespace kx {

// Number formats as this program writes them everywhere (dataset display formats, grid footers,
// editors, report objects): up to three sections "positive;negative;zero"; "0" a digit that is
// always shown, "#" a digit shown when significant, "," anywhere before the decimal point turns
// on thousands grouping, "." the decimal point, "E+00"-style exponents are not used.
// Anything else is literal text ("Net ", " days", "$", "%"), and so is text in single or double
// quotes. A negative section that is empty uses the positive one with a leading minus; a zero
// section that is empty uses the positive one. "%" does not scale the value. Values are
// rounded half away from zero to the number of decimals the section asks for.
QString formatFloat(const QString &format, double value);

// Format a value of any type: numbers through formatFloat when a format is given, dates and
// times with the workstation's short formats (QLocale::system()) unless a date format is given.
QString formatValue(const QString &format, const QVariant &value);

// True for a QVariant holding any integer or floating-point number.
bool isNumeric(const QVariant &value);

// Workstation formats (system locale, short): "date", "time" and "date time" (date, a blank, time).
QString shortDateFormat();
QString shortTimeFormat();
QString shortDateTimeFormat();

} // namespace kx
