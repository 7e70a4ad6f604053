#pragma once

#include "shell/grid/griddecl.h"

#include <QFrame>
#include <QPointer>

#include <functional>

namespace kx {

// The drop-down frame of a popup cell or popup field. It borrows a panel that lives elsewhere
// (a panel of the popup-panel form), shows it below the cell, and gives it back hidden to its
// own parent when it closes. Each opening starts with the result Cancel; the panel's OK and
// Cancel buttons call closeWith(). Escape or a click outside (while no other modal window is
// up) closes with Cancel. Inside the panel, Enter moves to the next field and Enter on a button
// presses it.
//
// Before it closes, the close query (if any) sees the result and may keep the popup open by
// returning false.
class GridPopup : public QFrame
{
    Q_OBJECT
public:
    GridPopup(QWidget *panel, QWidget *owner);
    ~GridPopup() override;

    QWidget *panel() const { return m_panel; }
    PopupResult result() const { return m_result; }
    void setResult(PopupResult result) { m_result = result; }
    void setCloseQuery(std::function<bool(PopupResult)> query) { m_closeQuery = std::move(query); }

    // Shows the popup below the anchor (a cell or field, global coordinates), fully on the
    // screen the anchor is on, and inside the anchor's window when it fits there (see
    // placement).
    void showBelow(const QRect &globalAnchor);
    // Where a popup of `size` goes for an anchor on a screen whose available area is `avail`:
    // below the anchor at its left edge, above it when there is no room below, moved left or up
    // as far as needed to lie fully inside the area, and cut to the area's size when larger.
    static QRect placement(const QSize &size, const QRect &anchor, const QRect &avail);
    // Sets the result, asks the close query and closes unless it refuses.
    void requestClose(PopupResult result);
    bool isFinished() const { return m_finished; }

    static GridPopup *active();
    static GridPopup *popupOf(const QWidget *panelOrChild);
    // For the panels' OK and Cancel: closes the popup that shows the widget's panel.
    static bool closeWith(const QWidget *panelOrChild, PopupResult result);

signals:
    void finished(kx::PopupResult result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish(bool notify = true);
    void focusNextField(QWidget *from);

    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_panelParent;
    QRect m_panelGeometry;
    bool m_panelWasHidden = true;
    QPointer<QWidget> m_owner;
    PopupResult m_result = PopupResult::Cancel;
    std::function<bool(PopupResult)> m_closeQuery;
    bool m_finished = false;
    bool m_closing = false;
};

} // namespace kx
