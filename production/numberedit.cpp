/*
 * Keeps the field's number in m_value and switches the text between two forms: the display format
 * while the field is unfocused, and the plain editable number while it has focus. Leaving the
 * field, or calling typeText, parses the text, lets the optional validate hook replace the number
 * or refuse it, and stores the result.
 */
#include "production/numberedit.h"

#include "data/formatstring.h"
#include "data/numbertext.h"
#include "data/prompter.h"

namespace kx {

NumberEdit::NumberEdit(const QString &displayFormat, QWidget *parent)
    : QLineEdit(parent)
    , m_format(displayFormat)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showValue();
}

double NumberEdit::parse(const QString &text, bool *ok)
{
    const std::optional<double> d = parseNumberText(text);
    *ok = d.has_value();
    return d.value_or(0);
}

double NumberEdit::value() const
{
    // Unfocused, the text is the formatted form and need not parse back, so the stored number is
    // returned; while typing, the live text is parsed instead, and text that is no number gives 0.
    if (!hasFocus())
        return m_value;
    bool ok = false;
    return parse(text(), &ok);
}

void NumberEdit::setValue(double value)
{
    m_value = value;
    if (hasFocus())
        setText(numberEditText(m_value));
    else
        showValue();
}

void NumberEdit::showValue()
{
    setText(formatFloat(m_format, m_value));
}

void NumberEdit::takeTyped()
{
    const QString typed = text();
    bool ok = false;
    double v = parse(typed, &ok);
    QString refusal;
    if (validate)
        refusal = validate(typed, ok, v);
    // The number is stored even when the check refuses it; the refusal is only shown as an error.
    m_value = v;
    if (!refusal.isEmpty())
        prompter().error(refusal);
}

void NumberEdit::typeText(const QString &text)
{
    setText(text);
    takeTyped();
    if (hasFocus())
        setText(numberEditText(m_value));
    else
        showValue();
}

void NumberEdit::focusInEvent(QFocusEvent *e)
{
    setText(numberEditText(m_value));
    QLineEdit::focusInEvent(e);
    selectAll();
}

void NumberEdit::focusOutEvent(QFocusEvent *e)
{
    takeTyped();
    QLineEdit::focusOutEvent(e);
    showValue();
}

} // namespace kx
