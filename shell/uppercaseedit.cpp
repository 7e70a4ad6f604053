#include "shell/uppercaseedit.h"

#include <QLineEdit>
#include <QStyle>
#include <QValidator>

namespace kx {

namespace {

// Turns every letter to upper case; the length is kept by the box's maximum length.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
    void fixup(QString &input) const override { input = input.toUpper(); }
};

} // namespace

QLineEdit *makeUpperCaseEdit(QWidget *parent, const QString &objectName, int maxLength)
{
    auto *ed = new QLineEdit(parent);
    ed->setObjectName(objectName);
    ed->setMaxLength(maxLength);
    ed->setValidator(new UpperCaseValidator(ed));
    // Text set from code passes no validator: keep it upper case too.
    QObject::connect(ed, &QLineEdit::textChanged, ed, [ed](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = ed->cursorPosition();
            ed->setText(upper);
            ed->setCursorPosition(pos);
        }
    });
    return ed;
}

QLineEdit *makePasswordEdit(QWidget *parent, const QString &objectName)
{
    QLineEdit *ed = makeUpperCaseEdit(parent, objectName, 20);
    ed->setEchoMode(QLineEdit::Password);
    // Shown as "*" whatever the style's own mask character is.
    ed->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return ed;
}

void moveToNextOnEnter(QLineEdit *from, QWidget *to)
{
    QObject::connect(from, &QLineEdit::returnPressed, to, [to] { to->setFocus(); });
}

} // namespace kx
