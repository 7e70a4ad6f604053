#pragma once

#include "shell/grid/gridkey.h"

#include <QString>
#include <QVariant>

namespace kx {

// One column's filter as the user types it in the filter row: plain text keeps the rows whose
// cell text contains it (case ignored); a leading "=", "<>", "<", "<=", ">" or ">=" compares the
// cell's value with the rest (numbers and dates by value, anything else by text).
class GridFilterCondition
{
public:
    enum class Op { Contains, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

    GridFilterCondition() = default;
    static GridFilterCondition parse(const QString &text);

    bool isEmpty() const { return m_empty; }
    Op op() const { return m_op; }
    QString operand() const { return m_operand; }
    bool matches(const QVariant &raw, const QString &display) const;
    // "[Caption] contains 'abc'", "[Caption] >= 100"
    QString describe(const QString &caption) const;

private:
    bool m_empty = true;
    Op m_op = Op::Contains;
    QString m_operand;
    QString m_folded;
    bool m_isNumber = false;
    double m_number = 0;
};

} // namespace kx
