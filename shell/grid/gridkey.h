/*
 * Turns a QVariant cell value into a small key that can be ordered and compared without going back
 * to the variant. from() puts each value into one of three kinds by its meta type. compare()
 * orders first by kind, then by number or by case-folded text. operator== is built on compare, so
 * two keys are equal when neither sorts before the other.
 */
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace kx {

// A cell value reduced to something that sorts and groups quickly: nulls first, then numbers
// (dates and times as numbers), then texts compared without regard to case.
struct GridKey
{
    // The enum order is the order between kinds: compare() returns -1 whenever a's kind has the
    // lower value, so every Null sorts before every Number and every Number before every Text.
    enum Kind : unsigned char { Null, Number, Text };
    Kind kind = Null;
    double number = 0;
    QString text;

    static GridKey from(const QVariant &v)
    {
        GridKey k;
        if (!v.isValid() || v.isNull())
            return k;
        switch (v.typeId()) {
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
        case QMetaType::Bool:
            k.kind = Number;
            k.number = v.toDouble();
            return k;
        case QMetaType::QDate:
            k.kind = Number;
            // Dates become milliseconds at the start of their Julian day, the same scale as the
            // QDateTime case, so a date and a date-time at midnight of that day compare equal.
            k.number = double(v.toDate().toJulianDay()) * 86400000.0;
            return k;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            k.kind = Number;
            k.number
                = double(dt.date().toJulianDay()) * 86400000.0 + dt.time().msecsSinceStartOfDay();
            return k;
        }
        case QMetaType::QTime:
            k.kind = Number;
            // Times alone are only milliseconds since midnight with no day part, so 01:00 becomes
            // 3600000.
            k.number = v.toTime().msecsSinceStartOfDay();
            return k;
        default:
            k.kind = Text;
            // Every other type, strings included, falls back to its toString text, case-folded
            // once here so compare() can use a plain comparison in which "ABC" equals "abc".
            k.text = v.toString().toCaseFolded();
            return k;
        }
    }

    // <0, 0, >0
    friend int compare(const GridKey &a, const GridKey &b)
    {
        if (a.kind != b.kind)
            return a.kind < b.kind ? -1 : 1;
        if (a.kind == Number)
            return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        if (a.kind == Text)
            return a.text.compare(b.text);
        // Two Null keys always compare equal.
        return 0;
    }
    friend bool operator==(const GridKey &a, const GridKey &b) { return compare(a, b) == 0; }
};

} // namespace kx
