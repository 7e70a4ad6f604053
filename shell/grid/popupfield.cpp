/*
 * Builds a read-only line edit with a drop-down button that opens a GridPopup around the panel
 * given to setPanel. openPopup cancels any popup still open, opens a new one, lets onPopup prepare
 * it, and lets onCloseQuery veto closing. When the popup finishes, focus returns to the edit and
 * popupClosed is emitted.
 */
#include "shell/grid/popupfield.h"

#include "shell/grid/gridpopup.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace kx {

PopupField::PopupField(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setReadOnly(true);
    m_button->setText(QStringLiteral("\u25BE"));
    // The button takes no focus, so the edit, which is also the focus proxy, keeps it.
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &PopupField::openPopup);
}

QString PopupField::text() const
{
    return m_edit->text();
}
void PopupField::setText(const QString &text)
{
    m_edit->setText(text);
}

void PopupField::openPopup()
{
    if (!m_panel || !isEnabled())
        return;
    if (m_popup)
        m_popup->requestClose(PopupResult::Cancel);
    auto *popup = new GridPopup(m_panel, this); // starts with Cancel
    m_popup = popup;
    if (onPopup)
        onPopup(*this);
    // Without onCloseQuery every close is allowed.
    popup->setCloseQuery([this](PopupResult r) { return !onCloseQuery || onCloseQuery(*this, r); });
    connect(popup, &GridPopup::finished, this, [this](PopupResult r) {
        m_edit->setFocus();
        emit popupClosed(r);
    });
    popup->showBelow(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

} // namespace kx
