/*
 * Turns values into display text. formatFloat reads a numeric format of up to three ';'-separated
 * sections (positive, negative, zero). Each section holds a digit pattern of '0' (required) and
 * '#' (optional) places, with ',' grouping and a '.' point, between literal prefix and suffix
 * text; quoted parts stay literal. Formats are parsed once per thread and cached. formatValue
 * dispatches on the QVariant type: numbers go to formatFloat, dates and times use Qt's own format
 * strings with the system locale's short formats as the default, and everything else uses
 * toString.
 */
#include "data/formatstring.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QTime>

#include <cfloat>
#include <cmath>

namespace kx {

namespace {

// One section of a format split into literal text before the digits, the digit pattern and
// literal text after it.
struct Section
{
    // Literal text with its quote marks removed; quoted digits are kept as text.
    QString prefix;
    QString suffix;
    int minInt = 0; // '0' places before the point
    int minDec = 0; // '0' places after the point
    int maxDec = 0; // all places after the point
    // A ',' anywhere in the integer part turns on groups of three, wherever it stands.
    bool grouping = false;
    // False when the section has no placeholder. The section then renders only its literal text,
    // whatever the value.
    bool hasDigits = false;
};

// A ';' inside quotes does not split. Quote marks are kept for parseSection to strip. There is
// always at least one section: "0.00;(0.00)" gives two, and a trailing ';' adds an empty one.
QStringList splitSections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

Section parseSection(const QString &s)
{
    Section sec;
    // Find the first and last digit placeholder outside quotes.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Strips quote marks and keeps what they enclose. A quote left unclosed runs to the end of the
    // text.
    auto literal = [](const QString &text) {
        QString out;
        QChar q;
        for (QChar c : text) {
            if (!q.isNull()) {
                if (c == q)
                    q = QChar();
                else
                    out += c;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                q = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    if (first < 0) {
        sec.prefix = literal(s);
        return sec;
    }
    sec.hasDigits = true;
    // Grouping commas and a decimal point may stand just before the first placeholder
    // ("$,0.00"): they belong to the pattern, not to the prefix.
    int patStart = first;
    while (patStart > 0 && (s[patStart - 1] == QLatin1Char(',')))
        --patStart;
    int patEnd = last + 1;
    // A point after the last placeholder joins the pattern only when the pattern has no earlier
    // point. In "0.00." the final point stays in the suffix.
    if (patEnd < s.size() && s[patEnd] == QLatin1Char('.')
        && s.indexOf(QLatin1Char('.'), patStart) == patEnd)
        ++patEnd; // "0." keeps its point
    sec.prefix = literal(s.left(patStart));
    sec.suffix = literal(s.mid(patEnd));
    const QString pat = s.mid(patStart, patEnd - patStart);
    const int dot = int(pat.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? pat : pat.left(dot);
    const QString decPart = dot < 0 ? QString() : pat.mid(dot + 1);
    sec.grouping = intPart.contains(QLatin1Char(','));
    // Only '0' places count toward the minimum; '#' places only allow digits. For example,
    // "#,##0.00#" gives grouping, minInt 1, minDec 2 and maxDec 3.
    for (QChar c : intPart)
        if (c == QLatin1Char('0'))
            ++sec.minInt;
    for (QChar c : decPart) {
        if (c == QLatin1Char('0')) {
            ++sec.minDec;
            ++sec.maxDec;
        } else if (c == QLatin1Char('#')) {
            ++sec.maxDec;
        }
    }
    return sec;
}

// Rounds the magnitude and restores the sign with copysign, so -2.5 at 0 decimals gives -3.
double roundTo(double v, int decimals)
{
    double p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    const double s = std::fabs(v) * p;
    // half away from zero, with a few units of the last place so that 1.005 (stored a hair
    // below) still rounds up as written
    const double r = std::floor(s + 0.5 + s * 4 * DBL_EPSILON);
    return std::copysign(r / p, v);
}

// For example, 1234567.8 with "#,##0.00#" is rounded to 3 decimals as "1234567.800", trimmed to
// "80", and grouped, giving "1,234,567.80".
QString renderDigits(const Section &sec, double absValue)
{
    const double rounded = roundTo(absValue, sec.maxDec);
    QString text = QString::number(rounded, 'f', sec.maxDec);
    QString intDigits = text;
    QString decDigits;
    const int dot = int(text.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        intDigits = text.left(dot);
        decDigits = text.mid(dot + 1);
    }
    // drop optional trailing decimals
    while (decDigits.size() > sec.minDec && decDigits.endsWith(QLatin1Char('0')))
        decDigits.chop(1);
    // integer digits: no leading zeros beyond the minimum
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    // With no '0' before the point, as in "#.##", zero integer digits remain, so 0.5 renders as
    // ".5".
    while (intDigits.size() < sec.minInt)
        intDigits.prepend(QLatin1Char('0'));
    if (sec.grouping && intDigits.size() > 3) {
        QString g;
        int count = 0;
        for (int i = int(intDigits.size()) - 1; i >= 0; --i) {
            g.prepend(intDigits[i]);
            if (++count % 3 == 0 && i > 0)
                g.prepend(QLatin1Char(','));
        }
        intDigits = g;
    }
    QString out = intDigits;
    // The point appears only when decimals remain: "0.##" renders 3 as "3".
    if (!decDigits.isEmpty())
        out += QLatin1Char('.') + decDigits;
    return out;
}

// A format split into its sections once: reports and grids format thousands of values with the
// same few formats.
struct ParsedFormat
{
    Section pos;
    Section neg;
    Section zero;
    // An empty second section counts as absent, so "0.00;;Nil" renders negatives with the positive
    // section and a minus sign.
    bool hasNeg = false;
    bool hasZero = false;
};

// The cache is per thread, so it needs no lock, and it is emptied whole at 256 formats. The
// returned reference must not be kept past the next call, which may insert into or clear the
// cache.
const ParsedFormat &parsedFormat(const QString &format)
{
    thread_local QHash<QString, ParsedFormat> cache;
    const auto it = cache.constFind(format);
    if (it != cache.cend())
        return *it;
    if (cache.size() >= 256)
        cache.clear();
    const QStringList sections = splitSections(format);
    ParsedFormat p;
    p.pos = parseSection(sections.value(0));
    p.hasNeg = sections.size() >= 2 && !sections[1].isEmpty();
    if (p.hasNeg)
        p.neg = parseSection(sections[1]);
    p.hasZero = sections.size() >= 3 && !sections[2].isEmpty();
    if (p.hasZero)
        p.zero = parseSection(sections[2]);
    return *cache.insert(format, p);
}

} // namespace

QString formatFloat(const QString &format, double value)
{
    // An empty format gives up to 15 significant digits.
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    const ParsedFormat &parsed = parsedFormat(format);
    const Section &pos = parsed.pos;

    // Zero is judged after rounding to the positive section's decimals: 0.004 with
    // "0.00;-0.00;Nil" gives "Nil".
    const bool isZero = roundTo(value, pos.maxDec) == 0.0;
    if (isZero && parsed.hasZero) {
        const Section &z = parsed.zero;
        return z.prefix + (z.hasDigits ? renderDigits(z, 0.0) : QString()) + z.suffix;
    }
    // The negative section renders the magnitude and adds no sign of its own: -5 with
    // "0.00;(0.00)" gives "(5.00)".
    if (value < 0 && !isZero && parsed.hasNeg) {
        const Section &neg = parsed.neg;
        return neg.prefix + (neg.hasDigits ? renderDigits(neg, -value) : QString()) + neg.suffix;
    }
    QString digits = pos.hasDigits ? renderDigits(pos, std::fabs(value)) : QString();
    const bool negative = value < 0 && !isZero;
    // The minus sign goes after the prefix, so -5 with "$0.00" gives "$-5.00". A value that rounds
    // to zero, such as -0.001 with "0.00", gives "0.00" with no sign.
    return pos.prefix + (negative ? QStringLiteral("-") : QString()) + digits + pos.suffix;
}

// The system locale is queried on every call.
QString shortDateFormat()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}
QString shortTimeFormat()
{
    return QLocale::system().timeFormat(QLocale::ShortFormat);
}
QString shortDateTimeFormat()
{
    return shortDateFormat() + QLatin1Char(' ') + shortTimeFormat();
}

bool isNumeric(const QVariant &value)
{
    // Bool and character types are not listed, so formatValue renders them with toString.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString formatValue(const QString &format, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    // An empty format keeps QVariant's own text for integers; a non-empty format goes through a
    // double.
    if (isNumeric(value))
        return format.isEmpty() ? value.toString() : formatFloat(format, value.toDouble());
    switch (value.typeId()) {
    case QMetaType::QDate:
        // Dates and times use Qt's date and time syntax (such as "dd.MM.yyyy"), not the numeric
        // sections.
        return value.toDate().toString(format.isEmpty() ? shortDateFormat() : format);
    case QMetaType::QTime:
        return value.toTime().toString(format.isEmpty() ? shortTimeFormat() : format);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format.isEmpty() ? shortDateTimeFormat() : format);
    default:
        return value.toString();
    }
}

} // namespace kx
