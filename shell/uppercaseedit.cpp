#include "shell/uppercaseedit.h"

#include <QEvent>
#include <QFocusEvent>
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

// Selects the whole text when the box takes the focus by the keyboard or from code, so that
// what is typed next replaces it. A mouse click places the cursor as usual.
class SelectOnFocus : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn
            && static_cast<QFocusEvent *>(e)->reason() != Qt::MouseFocusReason)
            if (auto *ed = qobject_cast<QLineEdit *>(obj))
                ed->selectAll();
        return false;
    }
};

} // namespace

void selectTextOnFocus(QLineEdit *ed)
{
    ed->installEventFilter(new SelectOnFocus(ed));
}

QLineEdit *makeUpperCaseEdit(QWidget *parent, const QString &objectName, int maxLength)
{
    auto *ed = new QLineEdit(parent);
    ed->setObjectName(objectName);
    ed->setMaxLength(maxLength);
    ed->setValidator(new UpperCaseValidator(ed));
    // A validator that changes the typed text (a lower-case letter) makes the box forget that
    // it was edited; what the user typed always counts as a change.
    QObject::connect(ed, &QLineEdit::textEdited, ed, [ed] { ed->setModified(true); });
    selectTextOnFocus(ed);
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
