/*
 * Shows the lock and Insert key states in a status label. As an event filter it toggles a flag on
 * each such key press it sees, and all flags start off. Every toggle rebuilds the rich-text label,
 * and stateText gives the same state as plain text.
 */
#include "shell/keystatepanel.h"

#include <QKeyEvent>

namespace kx {

KeyStatePanel::KeyStatePanel(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("sbKeyState"));
    setTextFormat(Qt::RichText);
    updateText();
}

void KeyStatePanel::keyPressed(int key)
{
    switch (key) {
    case Qt::Key_CapsLock:
        m_caps = !m_caps;
        break;
    case Qt::Key_NumLock:
        m_num = !m_num;
        break;
    case Qt::Key_ScrollLock:
        m_scroll = !m_scroll;
        break;
    case Qt::Key_Insert:
        m_overwrite = !m_overwrite;
        break;
    default:
        // Other keys return early and leave the text untouched.
        return;
    }
    updateText();
}

QString KeyStatePanel::stateText() const
{
    const auto word = [](bool on, const char *text) {
        const QString t = QString::fromLatin1(text);
        // Inactive words are lower-cased; Caps Lock alone on gives "CAPS num scrl INS".
        return on ? t : t.toLower();
    };
    return QStringList {word(m_caps, "CAPS"), word(m_num, "NUM"), word(m_scroll, "SCRL"),
                        m_overwrite ? QStringLiteral("OVR") : QStringLiteral("INS")}
        .join(QLatin1Char(' '));
}

void KeyStatePanel::updateText()
{
    const auto word = [](bool on, const char *text) {
        // Active words are bold and inactive ones grey. OVR or INS is always bold, since one of
        // them always applies.
        return on ? QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(text))
                  : QStringLiteral("<span style='color:#9aa5b1'>%1</span>")
                        .arg(QString::fromLatin1(text));
    };
    setText(QStringList {word(m_caps, "CAPS"), word(m_num, "NUM"), word(m_scroll, "SCRL"),
                         QStringLiteral("<b>%1</b>")
                             .arg(m_overwrite ? QStringLiteral("OVR") : QStringLiteral("INS"))}
                .join(QStringLiteral("&nbsp;&nbsp;")));
}

bool KeyStatePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // A key event not accepted by one widget is delivered again to its parents: count it
        // once.
        if (!ke->isAutoRepeat() && watched->isWidgetType() && ke->timestamp() != m_lastStamp) {
            m_lastStamp = ke->timestamp();
            keyPressed(ke->key());
        }
    }
    // The event is never consumed, so every key still reaches its target.
    return QLabel::eventFilter(watched, event);
}

} // namespace kx
