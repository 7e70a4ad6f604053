#pragma once

#include "data/dataset.h"

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QFrame;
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
// or date; optionally with an ellipsis button (pickers, document numbers). Date fields carry a
// drop-down button that opens a calendar; typing a date works as well.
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
    // The number typed so far while the field is being edited, else the row's value (invalid
    // when neither is a number): what totals show while the user types.
    QVariant currentNumber() const;

    bool commit() override;
    bool isChanged() const override { return m_changed; }

    // Date fields: the drop-down button, the calendar popup (created when first shown) and
    // what choosing a day in it does (the day written into the row, which goes into edit state).
    QToolButton *calendarButton() const { return m_calendarButton; }
    QCalendarWidget *calendar() const { return m_calendar; }
    QFrame *calendarPopup() const { return m_calendarPopup; }
    void showCalendar();
    bool pickDate(const QDate &date);

signals:
    void buttonClicked();
    // The user typed into the field (before the value is committed).
    void textEdited(const QString &text);

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void showValue() override;

private:
    QString shownText(bool editing) const;
    QVariant typedValue(bool *ok) const;
    bool writeValue(const QVariant &value);

    FieldKind m_kind;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QToolButton *m_calendarButton = nullptr;
    QFrame *m_calendarPopup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QString m_displayFormat;
    bool m_changed = false;
    bool m_committing = false;
};

// A list field bound to a text column. Fixed lists (not editable) store the chosen item's text;
// editable ones take typed text too and offer their items as suggestions. With a most-recently-
// used list, every value committed moves to the top of the items (for the window's lifetime).
// A row whose value is empty shows emptyText (stored values are never changed by it).
class DbComboBox : public QComboBox, public FieldLink
{
    Q_OBJECT
public:
    DbComboBox(Dataset *ds,
               const QString &field,
               const QStringList &items,
               bool editable,
               QWidget *parent = nullptr);

    void setItemIcons(const QList<QIcon> &icons);
    void setEmptyText(const QString &text)
    {
        m_emptyText = text;
        refresh();
    }
    void setMostRecentlyUsed(bool on) { m_mru = on; }
    QStringList items() const;

    // As if the user chose the item (or typed the text of an editable list and left it): the
    // value is written into the row, which goes into edit state.
    bool choose(const QString &text);

    bool commit() override;
    bool isChanged() const override { return m_changed; }

signals:
    // The user chose or typed a value and it was written into the row.
    void valueChosen(const QString &text);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void showValue() override;

private:
    void remember(const QString &text);

    QString m_emptyText;
    bool m_mru = false;
    bool m_changed = false;
    bool m_refreshing = false;
};

// A memo in a drop-down box: one line shows the start of the text; the button drops down a memo
// to edit it. Closing the drop-down (the button again, a click elsewhere, Enter with Ctrl) keeps
// what was typed and writes it into the row; Escape drops it.
class DbPopupMemo : public QWidget, public FieldLink
{
    Q_OBJECT
public:
    DbPopupMemo(Dataset *ds, const QString &field, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_line; }
    QToolButton *button() const { return m_button; }
    QPlainTextEdit *memo() const { return m_memo; }
    QFrame *popup() const { return m_popup; }
    bool isPoppedUp() const;
    void showPopup();
    // Closes the drop-down; accept writes the memo's text into the row.
    void closePopup(bool accept);

    bool commit() override;
    bool isChanged() const override { return m_changed; }

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void showValue() override;

private:
    QLineEdit *m_line;
    QToolButton *m_button;
    QFrame *m_popup;
    QPlainTextEdit *m_memo;
    bool m_changed = false;
    bool m_refreshing = false;
    bool m_closing = false;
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
