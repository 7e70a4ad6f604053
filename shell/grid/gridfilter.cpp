/*
 * Parses and evaluates one column's filter-row text. parse splits an optional leading comparison
 * operator from the operand, then stores the operand's case-folded form and, when it reads as a
 * number, its numeric value. matches tests a cell's raw value and display text against the
 * condition, and describe renders it for a filter summary. Numeric cells compare by value with a
 * numeric operand, date cells compare with a date parsed from the operand, and anything else falls
 * back to case-folded text comparison.
 */
#include "shell/grid/gridfilter.h"

#include "data/formatstring.h"
#include "data/numbertext.h"

#include <QLocale>

namespace kx {

namespace {

// Leaves *out untouched when the text is not a number, so m_number keeps its default of 0 in that
// case.
bool parseNumber(const QString &text, double *out)
{
    const std::optional<double> v = parseNumberText(text);
    if (v)
        *out = *v;
    return v.has_value();
}

// A date typed in the filter row: the workstation's short format or ISO.
GridKey parseDateKey(const QString &text)
{
    // A full date-time is tried before a bare date, in the short format and then in ISO. A
    // date-only string fails both date-time parses and reaches the QDate attempts.
    QDateTime dt = QDateTime::fromString(text, shortDateTimeFormat());
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (dt.isValid())
        return GridKey::from(dt);
    QDate d = QDate::fromString(text, shortDateFormat());
    if (!d.isValid())
        d = QDate::fromString(text, Qt::ISODate);
    // When nothing parses, this returns a default GridKey, and matches only uses the result when
    // its kind is Number.
    return d.isValid() ? GridKey::from(d) : GridKey();
}

bool isDateType(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

// Turns a three-way comparison result into the operator's verdict. Contains never reaches this
// switch from matches, because matches returns early for it.
bool resultFor(GridFilterCondition::Op op, int cmp)
{
    using Op = GridFilterCondition::Op;
    switch (op) {
    case Op::Equal:
        return cmp == 0;
    case Op::NotEqual:
        return cmp != 0;
    case Op::Less:
        return cmp < 0;
    case Op::LessEqual:
        return cmp <= 0;
    case Op::Greater:
        return cmp > 0;
    case Op::GreaterEqual:
        return cmp >= 0;
    case Op::Contains:
        break;
    }
    return false;
}

} // namespace

GridFilterCondition GridFilterCondition::parse(const QString &text)
{
    GridFilterCondition c;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return c;
    c.m_empty = false;
    // The two-character tokens come before their one-character prefixes, so "<=5" is read as
    // LessEqual with operand "5" rather than Less with operand "=5".
    static const struct
    {
        const char *token;
        Op op;
    } ops[] = {
        {"<>", Op::NotEqual}, {"<=", Op::LessEqual}, {">=", Op::GreaterEqual},
        {"=", Op::Equal},     {"<", Op::Less},       {">", Op::Greater},
    };
    // With no operator, the whole trimmed text becomes the operand and the operator stays
    // Contains.
    c.m_operand = t;
    for (const auto &o : ops) {
        const QString token = QString::fromLatin1(o.token);
        if (t.startsWith(token)) {
            c.m_op = o.op;
            c.m_operand = t.mid(token.size()).trimmed();
            break;
        }
    }
    c.m_folded = c.m_operand.toCaseFolded();
    c.m_isNumber = parseNumber(c.m_operand, &c.m_number);
    return c;
}

bool GridFilterCondition::matches(const QVariant &raw, const QString &display) const
{
    if (m_empty)
        return true;
    if (m_op == Op::Contains)
        return display.contains(m_operand, Qt::CaseInsensitive);
    const GridKey value = GridKey::from(raw);
    // Example: the text ">= 100" against a cell holding 250 compares 250 with 100, gets a positive
    // result, and GreaterEqual accepts the row.
    if (value.kind == GridKey::Number && !isDateType(raw) && m_isNumber)
        return resultFor(m_op, compare(value, GridKey::from(m_number)));
    if (value.kind == GridKey::Number && isDateType(raw)) {
        const GridKey date = parseDateKey(m_operand);
        if (date.kind == GridKey::Number)
            return resultFor(m_op, compare(value, date));
    }
    // A null cell satisfies only "<>" when an operand is given. For example, "=abc" rejects it and
    // "<>abc" keeps it.
    if (value.kind == GridKey::Null && !m_operand.isEmpty())
        return m_op == Op::NotEqual;
    return resultFor(m_op, display.toCaseFolded().compare(m_folded));
}

QString GridFilterCondition::describe(const QString &caption) const
{
    // This list is indexed by int(m_op), so it must follow the order of the Op enumerators.
    static const char *names[] = {"contains", "=", "<>", "<", "<=", ">", ">="};
    // A numeric operand used with an operator is shown bare, as in "[Qty] >= 100". Anything else
    // is quoted, as in "[Name] contains 'abc'".
    const QString quoted = m_isNumber && m_op != Op::Contains
        ? m_operand
        : QLatin1Char('\'') + m_operand + QLatin1Char('\'');
    return QLatin1Char('[') + caption + QStringLiteral("] ") + QString::fromLatin1(names[int(m_op)])
        + QLatin1Char(' ') + quoted;
}

} // namespace kx
