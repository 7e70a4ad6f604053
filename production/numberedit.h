#pragma once

#include <QLineEdit>

namespace kx {

// A number field that is not bound to a dataset (the fields of popup panels): it shows its
// value through a display format while it does not have the focus and the plain number while
// it is typed in. Text that is no number counts as 0.
class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(const QString &displayFormat, QWidget *parent = nullptr);

    double value() const;
    void setValue(double value);
    QString displayFormat() const { return m_format; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showValue();

    QString m_format;
    double m_value = 0;
};

} // namespace kx
