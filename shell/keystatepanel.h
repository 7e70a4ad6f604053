#pragma once

#include <QLabel>

namespace kx {

// Status panel 2 of the list page: the keyboard state "CAPS", "NUM", "SCRL" and "OVR" or "INS".
// The window system does not tell lock states portably, so the panel follows the lock and
// Insert keys pressed while the program runs (installed as an application event filter).
class KeyStatePanel : public QLabel
{
    Q_OBJECT
public:
    explicit KeyStatePanel(QWidget *parent = nullptr);

    bool caps() const { return m_caps; }
    bool num() const { return m_num; }
    bool scroll() const { return m_scroll; }
    bool overwrite() const { return m_overwrite; }
    // A key went down (Qt::Key_CapsLock, Key_NumLock, Key_ScrollLock, Key_Insert).
    void keyPressed(int key);
    QString stateText() const; // "CAPS NUM SCRL INS" with the active ones in upper case

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateText();
    bool m_caps = false;
    bool m_num = false;
    bool m_scroll = false;
    bool m_overwrite = false;
    quint64 m_lastStamp = 0;
};

} // namespace kx
