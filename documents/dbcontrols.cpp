#include "documents/dbcontrols.h"

#include "data/dataset.h"
#include "data/formatstring.h"
#include "data/prompter.h"
#include "masters/uierror.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QToolButton>

namespace kx {

QVariant FieldLink::fieldValue() const
{
    if (!m_ds || !m_ds->isActive() || m_ds->currentRow() < 0)
        return QVariant();
    return m_ds->value(m_field);
}

void FieldLink::refresh()
{
    m_shownValue = fieldValue();
    showValue();
}

void FieldLink::valuesChanged()
{
    const QVariant v = fieldValue();
    const bool same = v.isNull() == m_shownValue.isNull() && v == m_shownValue;
    if (!isChanged() || !same)
        refresh();
}

void FieldLink::watch(QObject *owner)
{
    if (!m_ds)
        return;
    Dataset *ds = m_ds;
    QObject::connect(ds, &Dataset::rowValuesChanged, owner, [this, ds](int row) {
        if (row == ds->currentRow())
            valuesChanged();
    });
    QObject::connect(ds, &Dataset::stateChanged, owner, [this] { valuesChanged(); });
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
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(m_button, &QToolButton::clicked, this, [this] {
        // What was typed belongs to the row before the button acts on it.
        if (commit())
            emit buttonClicked();
    });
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
        if (!editing && !m_displayFormat.isEmpty())
            return formatFloat(m_displayFormat, v.toDouble());
        return QString::number(v.toDouble(), 'g', 15);
    }
    const Dataset *ds = dataset();
    return ds->displayText(ds->currentRow(), ds->fieldIndex(field()));
}

void DbEdit::showValue()
{
    if (m_committing)
        return;
    m_edit->setText(shownText(m_edit->hasFocus()));
    m_changed = false;
}

QVariant DbEdit::typedValue(bool *ok) const
{
    *ok = true;
    const QString t = m_edit->text().trimmed();
    if (m_kind == FieldKind::Text)
        return m_edit->text();
    if (t.isEmpty())
        return QVariant();
    if (m_kind == FieldKind::Number) {
        QString plain = t;
        plain.remove(QLatin1Char(','));
        const double d = QLocale::c().toDouble(plain, ok);
        return *ok ? QVariant(d) : QVariant();
    }
    return t; // dates: the dataset reads them in its display format
}

bool DbEdit::commit()
{
    Dataset *ds = dataset();
    if (!m_changed || !ds || !ds->isActive() || !ds->hasField(field()))
        return true;
    bool ok = false;
    QVariant value = typedValue(&ok);
    if (!ok) {
        prompter().error(tr("'%1' is not a valid number.").arg(m_edit->text()));
        refresh();
        return false;
    }
    QString refusal;
    if (validate)
        refusal = validate(value);
    if (!refusal.isEmpty())
        prompter().error(refusal);
    {
        QScopedValueRollback<bool> guard(m_committing, true);
        try {
            ds->setValue(field(), value);
        } catch (const std::exception &e) {
            m_committing = false;
            prompter().error(errorText(e));
            refresh();
            return false;
        }
    }
    refresh();
    return refusal.isEmpty();
}

bool DbEdit::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == m_edit) {
        if (e->type() == QEvent::FocusIn && !m_changed) {
            m_edit->setText(shownText(true));
        } else if (e->type() == QEvent::FocusOut) {
            if (m_changed)
                commit();
            else
                m_edit->setText(shownText(false));
        }
    }
    return QWidget::eventFilter(obj, e);
}

// ------------------------------------------------------------------------------------ DbMemo

DbMemo::DbMemo(Dataset *ds, const QString &field, QWidget *parent)
    : QPlainTextEdit(parent)
    , FieldLink(ds, field)
{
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
    commit();
    QPlainTextEdit::focusOutEvent(e);
}

// ----------------------------------------------------------------------------------- DbLabel

DbLabel::DbLabel(Dataset *ds, const QString &field, const QString &displayFormat, QWidget *parent)
    : QLabel(parent)
    , FieldLink(ds, field)
    , m_format(displayFormat)
{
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
