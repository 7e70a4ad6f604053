/*
 * Shows a panel widget in a frameless tool window placed below an anchor rectangle, and gives the
 * panel back to its former parent when the popup ends. At most one popup is active at a time,
 * tracked by the file-wide g_active pointer. Closing goes through requestClose, which a close
 * query may veto, then finish, which restores the panel and emits finished. While shown, an
 * application-wide event filter closes the popup on outside clicks and Escape, and turns Return
 * into a move to the next field.
 */
#include "shell/grid/gridpopup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kx {

namespace {
QPointer<GridPopup> g_active;
} // namespace

GridPopup::GridPopup(QWidget *panel, QWidget *owner)
    : QFrame(owner ? owner->window() : nullptr, Qt::Tool | Qt::FramelessWindowHint)
    , m_panel(panel)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("GridPopup"));
    setFrameShape(QFrame::Box);
    // Closing the window does not delete it; deletion happens only through deleteLater in finish,
    // after the panel has been given back.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    if (panel) {
        // Parent, geometry and hidden state are saved so finish can put the panel back as it was.
        m_panelParent = panel->parentWidget();
        m_panelGeometry = panel->geometry();
        m_panelWasHidden = panel->isHidden();
        panel->setParent(this);
        layout->addWidget(panel);
        panel->show();
    }
    // The previous popup is cancelled here; if its close query vetoes that, it stays open but
    // g_active no longer points to it.
    if (g_active && g_active != this)
        g_active->requestClose(PopupResult::Cancel);
    g_active = this;
}

GridPopup::~GridPopup()
{
    // When destroyed unfinished, the panel is still restored, but finished is not emitted and no
    // deleteLater is scheduled.
    if (!m_finished)
        finish(false);
}

GridPopup *GridPopup::active()
{
    return g_active;
}

GridPopup *GridPopup::popupOf(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (auto *p = qobject_cast<GridPopup *>(const_cast<QWidget *>(w)))
            return p->isFinished() ? nullptr : p;
    return nullptr;
}

bool GridPopup::closeWith(const QWidget *panelOrChild, PopupResult result)
{
    GridPopup *p = popupOf(panelOrChild);
    if (!p)
        return false;
    p->requestClose(result);
    return true;
}

QRect GridPopup::placement(const QSize &size, const QRect &anchor, const QRect &avail)
{
    // Example: an area 1920 wide, a popup 300 wide and an anchor at x 1800 give x = min(1800,
    // 1620) = 1620, so the popup shifts left to stay inside; a popup larger than the area is cut
    // to the area's size.
    const int w = std::min(size.width(), avail.width());
    const int h = std::min(size.height(), avail.height());
    const int right = avail.x() + avail.width(); // one past the area
    const int bottom = avail.y() + avail.height();
    int x = std::max(avail.x(), std::min(anchor.x(), right - w));
    int y = anchor.y() + anchor.height(); // below
    // Below the anchor is tried first, then above it; for example, an area bottom of 1080, an
    // anchor bottom of 1000 and a height of 200 give 1200 > 1080, so y becomes the anchor top
    // minus 200 if that is still inside.
    if (y + h > bottom) {
        const int above = anchor.y() - h;
        y = above >= avail.y() ? above : bottom - h; // neither fits: as low as the area allows
    }
    y = std::max(avail.y(), y);
    x = std::max(avail.x(), x);
    return QRect(x, y, w, h);
}

void GridPopup::showBelow(const QRect &anchor)
{
    adjustSize();
    // The screen the anchor is on; a cell scrolled partly out of sight still has its corner on
    // one, else the owner's window's screen.
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::screenAt(anchor.topLeft());
    if (!screen && m_owner)
        screen = m_owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    // Inside the window it drops from when it fits there.
    if (m_owner) {
        // The owner's window is clipped to the screen area and used only when the whole popup fits
        // in it.
        const QRect window = m_owner->window()->frameGeometry() & area;
        if (window.width() >= width() && window.height() >= height())
            area = window;
    }
    const QRect place = placement(size(), anchor, area);
    if (place.size() != size())
        resize(place.size());
    move(place.topLeft());
    // The filter is installed before show, so clicks and keys anywhere in the application reach
    // eventFilter while the popup is open.
    qApp->installEventFilter(this);
    show();
    raise();
    activateWindow();
    if (m_panel) {
        QWidget *w = m_panel;
        // Walks the focus chain to the first enabled, visible widget that takes Tab focus; if the
        // walk comes back to the panel, focus is left as it is.
        do {
            w = w->nextInFocusChain();
        } while (w != m_panel
                 && !(w->focusPolicy() & Qt::TabFocus && w->isEnabled() && w->isVisibleTo(this)));
        if (w != m_panel)
            w->setFocus(Qt::PopupFocusReason);
    }
}

void GridPopup::requestClose(PopupResult result)
{
    if (m_finished || m_closing)
        return;
    m_result = result;
    m_closing = true;
    // m_closing blocks a nested requestClose made from inside the close query; if the query
    // returns false, the popup stays open.
    const bool close = !m_closeQuery || m_closeQuery(result);
    m_closing = false;
    if (close)
        finish();
}

void GridPopup::finish(bool notify)
{
    if (m_finished)
        return;
    m_finished = true;
    qApp->removeEventFilter(this);
    hide();
    if (m_panel) {
        m_panel->hide();
        layout()->removeWidget(m_panel);
        m_panel->setParent(m_panelParent);
        m_panel->setGeometry(m_panelGeometry);
        // A panel with no former parent stays hidden rather than becoming a window of its own.
        if (!m_panelWasHidden && m_panelParent)
            m_panel->show();
    }
    if (g_active == this)
        g_active = nullptr;
    if (notify) {
        emit finished(m_result);
        deleteLater();
    }
}

void GridPopup::focusNextField(QWidget *from)
{
    // The parts of a composed field (the line edit inside a date or number box) hand the focus
    // back to the field itself: the next field is the first one after them.
    QWidget *w = from;
    do {
        w = w->nextInFocusChain();
    } while (w != from
             && (from->isAncestorOf(w)
                 || !(isAncestorOf(w) && w->focusPolicy() & Qt::TabFocus && w->isEnabled()
                      && w->isVisibleTo(this))));
    if (w != from)
        w->setFocus(Qt::TabFocusReason);
}

bool GridPopup::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || m_finished)
        return false;
    const bool inside = w == this || isAncestorOf(w);
    if (event->type() == QEvent::MouseButtonPress && !inside) {
        const QWidget *win = w->window();
        const QWidget *modal = QApplication::activeModalWidget();
        // An outside click cancels only when no modal window is open or the modal one is the
        // owner's window, and never when it lands in a Qt::Popup; the click itself is still passed
        // on.
        const bool ownerModal = !modal || (m_owner && modal == m_owner->window());
        if (win->windowType() != Qt::Popup && win != this && ownerModal)
            requestClose(PopupResult::Cancel);
        return false;
    }
    if (event->type() == QEvent::KeyPress && inside) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Escape) {
            requestClose(PopupResult::Cancel);
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (auto *b = qobject_cast<QAbstractButton *>(w)) {
                b->click();
                return true;
            }
            // Return in a multi-line text editor keeps its normal meaning.
            if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
                return false;
            focusNextField(w);
            return true;
        }
    }
    return false;
}

} // namespace kx
