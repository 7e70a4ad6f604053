#pragma once

#include <QLineEdit>

#include <functional>

namespace kx {

// A number field that is not bound to a dataset (the fields of popup panels): it shows its
// value through a display format while it does not have the focus and the plain number while
// it is typed in. Text that is no number counts as 0 unless a check says otherwise.
class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(const QString &displayFormat, QWidget *parent = nullptr);

    double value() const;
    void setValue(double value);
    QString displayFormat() const { return m_format; }

    // A check of what was typed, when the field is left: the text, whether it reads as a
    // number, and that number (0 when it does not), which the check may replace. It returns
    // the refusal to show as an error, or an empty text to accept.
    std::function<QString(const QString &text, bool isNumber, double &value)> validate;

    // As if the user typed the text and left the field: the check runs.
    void typeText(const QString &text);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showValue();
    void takeTyped();
    static double parse(const QString &text, bool *ok);

    QString m_format;
    double m_value = 0;
};

} // namespace kx
