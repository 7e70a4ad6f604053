/*
 * Builds data-aware widgets that each show and edit one field of a Dataset's current row through
 * FieldLink. watch ties a dataset's signals to refresh, which re-reads the value and calls the
 * widget's showValue, or to valuesChanged, which keeps a pending edit unless the stored value
 * really changed. Each widget sets m_changed when the user edits and writes the edit back in
 * commit, mostly when focus leaves. Flags such as m_refreshing and m_committing mark the widget's
 * own updates, so they are not taken as user edits or shown in the middle of a write.
 */
#include "documents/dbcontrols.h"

#include "data/dataset.h"
#include "data/numbertext.h"
#include "data/formatstring.h"
#include "data/prompter.h"
#include "data/fbclient.h"

#include <QCalendarWidget>
#include <QCompleter>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

// Returns a null QVariant when there is no dataset, it is closed, or it has no current row; every
// widget shows that as blank.
QVariant FieldLink::fieldValue() const
{
    if (!m_ds || !m_ds->isActive() || m_ds->currentRow() < 0)
        return QVariant();
    return m_ds->value(m_field);
}

void FieldLink::refresh()
{
    // The shown value is stored first, so valuesChanged can later tell whether the dataset really
    // changed.
    m_shownValue = fieldValue();
    showValue();
}

void FieldLink::valuesChanged()
{
    const QVariant v = fieldValue();
    // Comparing isNull as well keeps a null value and an empty one apart, which == alone may treat
    // as equal.
    const bool same = v.isNull() == m_shownValue.isNull() && v == m_shownValue;
    // With no pending edit the widget always refreshes. With an edit pending it refreshes, and
    // drops the edit, only when the stored value differs from the one shown.
    if (!isChanged() || !same)
        refresh();
}

void FieldLink::watch(QObject *owner)
{
    if (!m_ds)
        return;
    // ds is captured by value for the row check. Using owner as the context drops every connection
    // when the widget is destroyed.
    Dataset *ds = m_ds;
    // Changes to other rows are ignored; only the current row affects the widget.
    QObject::connect(ds, &Dataset::rowValuesChanged, owner, [this, ds](int row) {
        if (row == ds->currentRow())
            valuesChanged();
    });
    QObject::connect(ds, &Dataset::stateChanged, owner, [this] { valuesChanged(); });
    // Moving to another row or resetting the model always refreshes, discarding any pending edit.
    QObject::connect(ds, &Dataset::currentRowChanged, owner, [this] { refresh(); });
    QObject::connect(ds, &Dataset::modelReset, owner, [this] { refresh(); });
}

// ------------------------------------------------------------------------------------ DbEdit

DbEdit::DbEdit(Dataset *ds, const QString &field, FieldKind kind, QWidget *parent)
    : QWidget(parent)
    , FieldLink(ds, field)
    , m_kind(kind)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    if (kind == FieldKind::Number)
        m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("ellipsis"));
    m_button->setText(QStringLiteral("..."));
    // The buttons never take focus, so clicking them does not take focus from the edit and start a
    // focus-out commit.
    m_button->setFocusPolicy(Qt::NoFocus);
    // The ellipsis button stays hidden until setButtonVisible shows it.
    m_button->hide();
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    // The calendar button exists only for Date and DateTime fields; elsewhere m_calendarButton
    // stays null, which setReadOnly and showCalendar check.
    if (kind == FieldKind::Date || kind == FieldKind::DateTime) {
        m_calendarButton = new QToolButton(this);
        m_calendarButton->setObjectName(QStringLiteral("calendarButton"));
        m_calendarButton->setArrowType(Qt::DownArrow);
        m_calendarButton->setFocusPolicy(Qt::NoFocus);
        lay->addWidget(m_calendarButton);
        connect(m_calendarButton, &QToolButton::clicked, this, &DbEdit::showCalendar);
    }
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    // textEdited fires only for typing, not for setText, so the widget's own refreshes never mark
    // it changed.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_changed = true;
        emit textEdited(text);
    });
    connect(m_button, &QToolButton::clicked, this, [this] {
        // What was typed belongs to the row before the button acts on it.
        if (commit())
            emit buttonClicked();
    });
    // Watch first, then refresh, so the first value is shown and later changes are followed.
    watch(this);
    refresh();
}

void DbEdit::setButtonVisible(bool visible)
{
    m_button->setVisible(visible);
}

void DbEdit::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    // A read-only date edit cannot be changed through the calendar either.
    if (m_calendarButton)
        m_calendarButton->setEnabled(!readOnly);
}

// A typed but uncommitted number counts before the stored value: typing "12.5" gives 12.5, and
// blank typed text gives 0.0. Otherwise the stored value is returned as a double, or an invalid
// QVariant when it is null.
QVariant DbEdit::currentNumber() const
{
    if (m_changed && m_kind == FieldKind::Number) {
        bool ok = false;
        const QVariant typed = typedValue(&ok);
        if (ok)
            return typed.isNull() ? QVariant(0.0) : typed;
    }
    const QVariant v = fieldValue();
    return v.isValid() && !v.isNull() ? QVariant(v.toDouble()) : QVariant();
}

void DbEdit::showCalendar()
{
    if (!m_calendarButton || m_edit->isReadOnly() || !isEnabled())
        return;
    // What was typed belongs to the row before the calendar shows it.
    if (!commit())
        return;
    // The popup is built on first use and reused. Both clicking a date and activating one pick it.
    if (!m_calendarPopup) {
        m_calendarPopup = new QFrame(this, Qt::Popup);
        m_calendarPopup->setObjectName(QStringLiteral("calendarPopup"));
        m_calendarPopup->setFrameShape(QFrame::StyledPanel);
        auto *lay = new QVBoxLayout(m_calendarPopup);
        lay->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_calendarPopup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setGridVisible(true);
        lay->addWidget(m_calendar);
        const auto chosen = [this](QDate date) {
            m_calendarPopup->hide();
            pickDate(date);
            m_edit->setFocus();
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, chosen);
        connect(m_calendar, &QCalendarWidget::activated, this, chosen);
    }
    const QVariant v = fieldValue();
    // The calendar opens on the field's date, or on today when the field is empty or invalid.
    QDate shown = m_kind == FieldKind::DateTime ? v.toDateTime().date() : v.toDate();
    if (!shown.isValid())
        shown = QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_calendarPopup->adjustSize();
    // Placed just below the widget, in global coordinates because the popup is a top-level window.
    m_calendarPopup->move(mapToGlobal(QPoint(0, height())));
    m_calendarPopup->show();
    m_calendar->setFocus();
}

bool DbEdit::pickDate(const QDate &date)
{
    if (!date.isValid() || m_edit->isReadOnly())
        return false;
    QVariant value(date);
    if (m_kind == FieldKind::DateTime) {
        const QDateTime old = fieldValue().toDateTime();
        // A DateTime field keeps its old time of day and takes midnight when it had none, so
        // picking a date changes only the date.
        value = QDateTime(date, old.isValid() ? old.time() : QTime(0, 0));
    }
    return writeValue(value);
}

bool DbEdit::writeValue(const QVariant &value)
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || !ds->hasField(field()))
        return false;
    {
        // While setValue runs, m_committing makes showValue skip, so the dataset's change signals
        // do not rewrite the edit mid-write.
        QScopedValueRollback<bool> guard(m_committing, true);
        try {
            ds->setValue(field(), value);
        } catch (const std::exception &e) {
            // Cleared by hand because the refresh below runs inside the guard's scope and must
            // show the stored value.
            m_committing = false;
            prompter().error(errorText(e));
            refresh();
            return false;
        }
    }
    // After a successful write the stored, formatted value is shown and m_changed is cleared by
    // showValue.
    refresh();
    return true;
}

QString DbEdit::text() const
{
    return m_edit->text();
}

void DbEdit::typeText(const QString &text)
{
    m_edit->setText(text);
    m_changed = true;
}

QString DbEdit::shownText(bool editing) const
{
    const QVariant v = fieldValue();
    if (!v.isValid() || v.isNull())
        return QString();
    if (m_kind == FieldKind::Number) {
        // The display format applies only when not editing; while focused, numberEditText shows
        // the plain number for typing.
        if (!editing && !m_displayFormat.isEmpty())
            return formatFloat(m_displayFormat, v.toDouble());
        return numberEditText(v.toDouble());
    }
    const Dataset *ds = dataset();
    // Text and date fields use the dataset's own display text for the current row.
    return ds->displayText(ds->currentRow(), ds->fieldIndex(field()));
}

void DbEdit::showValue()
{
    if (m_committing)
        return;
    // Focus picks the text form: editing text while the edit has focus, display text otherwise.
    m_edit->setText(shownText(m_edit->hasFocus()));
    m_changed = false;
}

QVariant DbEdit::typedValue(bool *ok) const
{
    *ok = true;
    const QString t = m_edit->text().trimmed();
    // Text fields return the untrimmed text, even when it is empty, so clearing a text field
    // stores an empty string, not null.
    if (m_kind == FieldKind::Text)
        return m_edit->text();
    // For number and date fields, blank text means null.
    if (t.isEmpty())
        return QVariant();
    if (m_kind == FieldKind::Number) {
        const std::optional<double> d = parseNumberText(t);
        *ok = d.has_value();
        return d ? QVariant(*d) : QVariant();
    }
    return t; // dates: the dataset reads them in its display format
}

bool DbEdit::commit()
{
    Dataset *ds = dataset();
    // Nothing typed, or nothing to write to, counts as success, so callers can commit
    // unconditionally.
    if (!m_changed || !ds || !ds->isActive() || !ds->hasField(field()))
        return true;
    bool ok = false;
    QVariant value = typedValue(&ok);
    if (!ok) {
        // Only number parsing can fail here; the edit then reverts to the stored value.
        prompter().error(tr("'%1' is not a valid number.").arg(m_edit->text()));
        refresh();
        return false;
    }
    QString refusal;
    if (validate)
        refusal = validate(value);
    // A refusal from validate is shown, but the value is still written. commit then returns false,
    // so the ellipsis button does not act.
    if (!refusal.isEmpty())
        prompter().error(refusal);
    if (!writeValue(value))
        return false;
    return refusal.isEmpty();
}

bool DbEdit::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == m_edit) {
        if (e->type() == QEvent::FocusIn) {
            // Switches to the editing form on entry unless the user has already typed something.
            if (!m_changed)
                m_edit->setText(shownText(true));
            // Taken by the keyboard or from code, the whole text is selected so that typing
            // replaces it; a click places the cursor.
            if (static_cast<QFocusEvent *>(e)->reason() != Qt::MouseFocusReason)
                m_edit->selectAll();
        } else if (e->type() == QEvent::FocusOut) {
            // Leaving commits a pending edit; otherwise it switches back to the display form, for
            // example the formatted number.
            if (m_changed)
                commit();
            else
                m_edit->setText(shownText(false));
        }
    }
    // The event is always passed on, so the line edit still handles its own focus.
    return QWidget::eventFilter(obj, e);
}

// ------------------------------------------------------------------------------------ DbMemo

DbMemo::DbMemo(Dataset *ds, const QString &field, QWidget *parent)
    : QPlainTextEdit(parent)
    , FieldLink(ds, field)
{
    // setPlainText also fires textChanged, so m_refreshing keeps refreshes from marking the memo
    // changed.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing)
            m_changed = true;
    });
    watch(this);
    refresh();
}

void DbMemo::showValue()
{
    QScopedValueRollback<bool> guard(m_refreshing, true);
    const QVariant v = fieldValue();
    setPlainText(v.isNull() ? QString() : v.toString());
    m_changed = false;
}

bool DbMemo::commit()
{
    Dataset *ds = dataset();
    if (!m_changed || !ds || !ds->isActive() || !ds->hasField(field()))
        return true;
    const QString text = toPlainText();
    try {
        // On success no refresh follows; the text stays as typed and only m_changed is cleared.
        ds->setValue(field(), text);
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        refresh();
        return false;
    }
    m_changed = false;
    return true;
}

void DbMemo::focusOutEvent(QFocusEvent *e)
{
    // Committing before the base handler writes the text back before focus has fully left.
    commit();
    QPlainTextEdit::focusOutEvent(e);
}

// -------------------------------------------------------------------------------- DbComboBox

DbComboBox::DbComboBox(
    Dataset *ds, const QString &field, const QStringList &items, bool editable, QWidget *parent)
    : QComboBox(parent)
    , FieldLink(ds, field)
{
    setEditable(editable);
    addItems(items);
    if (editable) {
        // NoInsert keeps typed text out of the item list; only remember adds items.
        setInsertPolicy(QComboBox::NoInsert);
        completer()->setCaseSensitivity(Qt::CaseInsensitive);
        completer()->setCompletionMode(QCompleter::PopupCompletion);
        // Only typing in an editable combo marks it changed; picking from the list writes at once
        // through activated.
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (!m_refreshing)
                m_changed = true;
        });
    }
    connect(this, &QComboBox::activated, this,
            [this](int index) { choose(isEditable() ? currentText() : itemText(index)); });
    watch(this);
    refresh();
}

void DbComboBox::setItemIcons(const QList<QIcon> &icons)
{
    // Icons are paired with items by index, up to the shorter of the two lists.
    for (int i = 0; i < count() && i < icons.size(); ++i)
        setItemIcon(i, icons.at(i));
}

QStringList DbComboBox::items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void DbComboBox::showValue()
{
    QScopedValueRollback<bool> guard(m_refreshing, true);
    const QVariant v = fieldValue();
    QString text = v.isNull() ? QString() : v.toString();
    // A null or empty field shows m_emptyText instead.
    if (text.isEmpty())
        text = m_emptyText;
    // findText returns -1 when the text is not in the list, which clears the selection; an
    // editable combo still shows the text.
    setCurrentIndex(findText(text));
    if (isEditable())
        setEditText(text);
    m_changed = false;
}

void DbComboBox::remember(const QString &text)
{
    // Runs only when m_mru is set. The chosen text moves to the top, and if it is already first
    // nothing changes.
    if (!m_mru || text.isEmpty())
        return;
    // Removing and inserting items changes the current text, so the guard keeps that from marking
    // the combo changed.
    QScopedValueRollback<bool> guard(m_refreshing, true);
    const int at = findText(text);
    if (at == 0)
        return;
    if (at > 0)
        removeItem(at);
    insertItem(0, text);
}

bool DbComboBox::choose(const QString &text)
{
    Dataset *ds = dataset();
    // Cleared first, so every path out of here leaves no pending edit.
    m_changed = false;
    if (!ds || !ds->isActive() || !ds->hasField(field()) || ds->currentRow() < 0) {
        refresh();
        return false;
    }
    const QVariant old = fieldValue();
    const QString oldText = old.isNull() ? QString() : old.toString();
    // A null stored value compares as empty text, so choosing "" for a null field writes nothing.
    const bool changed = oldText != text;
    if (changed) {
        try {
            ds->setValue(field(), text);
        } catch (const std::exception &e) {
            prompter().error(errorText(e));
            refresh();
            return false;
        }
    }
    remember(text);
    refresh();
    // valueChosen fires only when the stored text really changed, but the choice still moves up
    // the recent list either way.
    if (changed)
        emit valueChosen(text);
    return true;
}

bool DbComboBox::commit()
{
    // A non-editable combo has nothing pending, since activation already wrote its choice.
    if (!m_changed || !isEditable())
        return true;
    return choose(currentText());
}

void DbComboBox::focusInEvent(QFocusEvent *e)
{
    QComboBox::focusInEvent(e);
    // Keyboard or code focus selects the text so typing replaces it; a mouse click places the
    // cursor.
    if (isEditable() && e->reason() != Qt::MouseFocusReason)
        lineEdit()->selectAll();
}

void DbComboBox::focusOutEvent(QFocusEvent *e)
{
    // Focus moving to the combo's own popup or completer is not leaving, so no commit is made
    // then.
    if (e->reason() != Qt::PopupFocusReason)
        commit();
    QComboBox::focusOutEvent(e);
}

// ------------------------------------------------------------------------------- DbPopupMemo

DbPopupMemo::DbPopupMemo(Dataset *ds, const QString &field, QWidget *parent)
    : QWidget(parent)
    , FieldLink(ds, field)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("edit"));
    // The line only shows a one-line summary; all editing happens in the popup memo.
    m_line->setReadOnly(true);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("dropDown"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(m_line, 1);
    lay->addWidget(m_button);
    setFocusProxy(m_line);

    // The popup is built once, up front, and shown or hidden on demand.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("memoPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *popLay = new QVBoxLayout(m_popup);
    popLay->setContentsMargins(1, 1, 1, 1);
    m_memo = new QPlainTextEdit(m_popup);
    m_memo->setObjectName(QStringLiteral("memo"));
    popLay->addWidget(m_memo);
    // One filter serves three objects: Hide on the popup, keys in the memo, and double-clicks on
    // the line.
    m_popup->installEventFilter(this);
    m_memo->installEventFilter(this);
    m_line->installEventFilter(this);
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing)
            m_changed = true;
    });
    // The button toggles the popup; closing it through the button keeps what was typed.
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (isPoppedUp())
            closePopup(true);
        else
            showPopup();
    });
    watch(this);
    refresh();
}

bool DbPopupMemo::isPoppedUp() const
{
    return m_popup->isVisible();
}

void DbPopupMemo::showPopup()
{
    if (isPoppedUp() || !isEnabled())
        return;
    // The popup is at least 320 wide, or the widget's width if greater, 160 high, and placed just
    // below the widget.
    m_popup->resize(std::max(width(), 320), 160);
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_memo->setFocus();
}

void DbPopupMemo::closePopup(bool accept)
{
    {
        // m_closing tells the Hide filter that this close is deliberate, so it does not commit a
        // second time.
        QScopedValueRollback<bool> guard(m_closing, true);
        m_popup->hide();
    }
    if (accept)
        commit();
    else
        refresh();
}

void DbPopupMemo::showValue()
{
    QScopedValueRollback<bool> guard(m_refreshing, true);
    const QVariant v = fieldValue();
    const QString text = v.isNull() ? QString() : v.toString();
    const QString first = text.section(QLatin1Char('\n'), 0, 0).remove(QLatin1Char('\r'));
    // The summary is the first line with \r removed, plus " ..." when more text follows:
    // "abc\r\ndef" shows "abc ...", while "abc\n" shows just "abc".
    m_line->setText(first.size() < text.trimmed().size() ? first + QStringLiteral(" ...") : first);
    m_memo->setPlainText(text);
    m_changed = false;
}

bool DbPopupMemo::commit()
{
    Dataset *ds = dataset();
    if (!m_changed || !ds || !ds->isActive() || !ds->hasField(field()))
        return true;
    try {
        ds->setValue(field(), m_memo->toPlainText());
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        refresh();
        return false;
    }
    // Refreshing after the write updates the one-line summary to the new text.
    refresh();
    return true;
}

bool DbPopupMemo::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == m_popup && e->type() == QEvent::Hide && !m_closing) {
        // Closed by a click elsewhere: what was typed is kept.
        commit();
    } else if (obj == m_memo && e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Escape closes and discards the edit; the event is consumed so it goes no further.
        if (key->key() == Qt::Key_Escape) {
            closePopup(false);
            return true;
        }
        // Only Ctrl+Enter accepts; a plain Enter reaches the memo as a new line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            closePopup(true);
            return true;
        }
    } else if (obj == m_line && e->type() == QEvent::MouseButtonDblClick) {
        showPopup();
        return true;
    }
    return QWidget::eventFilter(obj, e);
}

// ----------------------------------------------------------------------------------- DbLabel

DbLabel::DbLabel(Dataset *ds, const QString &field, const QString &displayFormat, QWidget *parent)
    : QLabel(parent)
    , FieldLink(ds, field)
    , m_format(displayFormat)
{
    // A framed label at least 80 wide, which it keeps even when empty.
    setFrameShape(QFrame::StyledPanel);
    setMinimumWidth(80);
    watch(this);
    refresh();
}

void DbLabel::showValue()
{
    const QVariant v = fieldValue();
    const Dataset *ds = dataset();
    if (!v.isValid() || v.isNull()) {
        setText(QString());
    } else if (!m_format.isEmpty() && ds->field(ds->fieldIndex(field())).isNumeric()) {
        setText(formatFloat(m_format, v.toDouble()));
    } else {
        setText(ds->displayText(ds->currentRow(), ds->fieldIndex(field())));
    }
}

} // namespace kx
