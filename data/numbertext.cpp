/*
 * Converts between doubles and the fixed notation editors use. parseNumberText strips blanks, a
 * sign, '$' and '%', checks the grouping of the whole part and the decimals, and rebuilds a plain
 * string for QLocale::c(). numberEditText prints up to 15 significant digits and trims trailing
 * zeros.
 */
#include "data/numbertext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "1,234,567" or "1234567": digits, with commas only between groups of three.
bool validIntegerPart(QStringView digits)
{
    if (!digits.contains(QLatin1Char(',')))
        return std::all_of(digits.begin(), digits.end(), isDigit);
    const QList<QStringView> groups = digits.split(QLatin1Char(','));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView g = groups[i];
        // The first group holds 1 to 3 digits and each later group exactly 3: "12,345" passes,
        // while "1234,567", "12,34" and "1,,234" fail.
        const bool sized = i == 0 ? (g.size() >= 1 && g.size() <= 3) : g.size() == 3;
        if (!sized || !std::all_of(g.begin(), g.end(), isDigit))
            return false;
    }
    return true;
}

} // namespace

std::optional<double> parseNumberText(const QString &text)
{
    QString t = text.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    t = t.trimmed();
    QString sign;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        sign = t.left(1);
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1).trimmed();
    // The sign may also follow the '$', so "-$5" and "$-5" both give -5.
    if (sign.isEmpty() && (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))) {
        sign = t.left(1); // "$-5"
        t = t.mid(1);
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? QStringView(t) : QStringView(t).left(point);
    const QStringView decimals = point < 0 ? QStringView() : QStringView(t).mid(point + 1);
    // ".5" and "5." are accepted; an empty text or a lone "." gives no number.
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt;
    if (!validIntegerPart(whole) || !std::all_of(decimals.begin(), decimals.end(), isDigit))
        return std::nullopt;
    QString plain = sign + whole.toString().remove(QLatin1Char(','));
    if (point >= 0)
        plain += QLatin1Char('.') + decimals.toString();
    bool ok = false;
    const double v = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString numberEditText(double value)
{
    if (!std::isfinite(value))
        return QString();
    const double magnitude = std::fabs(value);
    // Decimals are 15 minus the whole digits: 1234.5 has 4 whole digits and gets 11 decimals, 0.25
    // gets 14, and values of 1e15 and above get none.
    const int wholeDigits = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::clamp(15 - wholeDigits, 0, 15);
    QString s = QString::number(value, 'f', decimals); // always "." and no grouping
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative value rounds to "-0" after trimming and is shown as "0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

} // namespace kx
