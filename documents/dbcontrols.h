#pragma once

#include "data/dataset.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace kx {

// Editor kinds of bound fields.
enum class FieldKind { Text, Number, Date, DateTime };

// Keeps a control in step with one field of a dataset's current row: shows the value when the
// row, its values or the dataset's state change. Controls that edit write a changed value back
// with commit() (on leaving the control); a row in browse state goes into edit state then.
class FieldLink
{
public:
    FieldLink(Dataset *ds, const QString &field)
        : m_ds(ds)
        , m_field(field)
    { }
    virtual ~FieldLink() = default;
    Dataset *dataset() const { return m_ds; }
    QString field() const { return m_field; }
    // The value of the field in the current row (invalid when there is none).
    QVariant fieldValue() const;
    // Shows the dataset's value, dropping anything typed and not committed.
    void refresh();
    // Writes a typed change to the dataset; false when it was refused (message shown).
    virtual bool commit() { return true; }
    virtual bool isChanged() const { return false; }

protected:
    // Follows the dataset: a new row (or a reopened dataset) is always shown; a change of
    // values is shown when this field's value changed, so that typing in one field survives
    // another field's commit.
    void watch(QObject *owner);
    virtual void showValue() = 0;

private:
    void valuesChanged();

    QPointer<Dataset> m_ds;
    QString m_field;
    QVariant m_shownValue;
};

// A one-line field: text, number (display format while not focused, plain number while typed)
// or date; optionally with an ellipsis button (pickers, document numbers).
class DbEdit : public QWidget, public FieldLink
{
    Q_OBJECT
public:
    DbEdit(Dataset *ds, const QString &field, FieldKind kind, QWidget *parent = nullptr);

    FieldKind kind() const { return m_kind; }
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    void setButtonVisible(bool visible);
    void setDisplayFormat(const QString &format)
    {
        m_displayFormat = format;
        refresh();
    }
    QString displayFormat() const { return m_displayFormat; }
    void setReadOnly(bool readOnly);

    // A check of a changed value before it is written: returns the refusal text, or an empty
    // text to accept. It may replace the value (what the field takes after a refusal).
    std::function<QString(QVariant &value)> validate;

    QString text() const;
    // As if the user typed the text: the control counts as changed.
    void typeText(const QString &text);

    bool commit() override;
    bool isChanged() const override { return m_changed; }

signals:
    void buttonClicked();

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void showValue() override;

private:
    QString shownText(bool editing) const;
    QVariant typedValue(bool *ok) const;

    FieldKind m_kind;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QString m_displayFormat;
    bool m_changed = false;
    bool m_committing = false;
};

// A memo bound to a text field.
class DbMemo : public QPlainTextEdit, public FieldLink
{
    Q_OBJECT
public:
    DbMemo(Dataset *ds, const QString &field, QWidget *parent = nullptr);
    bool commit() override;
    bool isChanged() const override { return m_changed; }

protected:
    void focusOutEvent(QFocusEvent *e) override;
    void showValue() override;

private:
    bool m_changed = false;
    bool m_refreshing = false;
};

// A read-only label showing a field, numbers through a display format.
class DbLabel : public QLabel, public FieldLink
{
    Q_OBJECT
public:
    DbLabel(Dataset *ds,
            const QString &field,
            const QString &displayFormat = QString(),
            QWidget *parent = nullptr);

protected:
    void showValue() override;

private:
    QString m_format;
};

} // namespace kx
