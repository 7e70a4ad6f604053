#pragma once

#include "shell/grid/griddecl.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace kx {

class GridPopup;

// A read-only field with a drop-down button that shows a popup panel below it, for popup
// fields outside grids (an editor's template choice). Like a popup cell: each opening starts
// with the result Cancel, onPopup prepares the panel, onCloseQuery sees the result and may keep
// the panel open by returning false.
class PopupField : public QWidget
{
    Q_OBJECT
public:
    explicit PopupField(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    void setPanel(QWidget *panel) { m_panel = panel; }
    QWidget *panel() const { return m_panel; }
    GridPopup *activePopup() const { return m_popup; }

    std::function<void(PopupField &)> onPopup;
    std::function<bool(PopupField &, PopupResult)> onCloseQuery;

    void openPopup(); // what the drop-down button does

signals:
    void popupClosed(kx::PopupResult result);

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
    QPointer<QWidget> m_panel;
    QPointer<GridPopup> m_popup;
};

} // namespace kx
