#include "production/numberedit.h"

#include "data/formatstring.h"

#include <QLocale>

namespace kx {

NumberEdit::NumberEdit(const QString &displayFormat, QWidget *parent)
    : QLineEdit(parent)
    , m_format(displayFormat)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showValue();
}

double NumberEdit::value() const
{
    if (!hasFocus())
        return m_value;
    bool ok = false;
    const double typed = QLocale::c().toDouble(text().trimmed(), &ok);
    return ok ? typed : 0;
}

void NumberEdit::setValue(double value)
{
    m_value = value;
    if (hasFocus())
        setText(QLocale::c().toString(m_value, 'g', 15));
    else
        showValue();
}

void NumberEdit::showValue()
{
    setText(formatFloat(m_format, m_value));
}

void NumberEdit::focusInEvent(QFocusEvent *e)
{
    setText(QLocale::c().toString(m_value, 'g', 15));
    QLineEdit::focusInEvent(e);
    selectAll();
}

void NumberEdit::focusOutEvent(QFocusEvent *e)
{
    bool ok = false;
    const double typed = QLocale::c().toDouble(text().trimmed(), &ok);
    m_value = ok ? typed : 0;
    QLineEdit::focusOutEvent(e);
    showValue();
}

} // namespace kx
