#pragma once

#include "shell/grid/griddecl.h"

#include <QWidget>

class QToolButton;

namespace kx {

class GridView;

// The navigator bar of a grid view: first, prior, next, last, insert, delete, post and cancel,
// each with its hint. A press goes through GridView::navigatorClick, so a screen can act before
// (or instead of) the button.
class GridNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit GridNavigator(GridView *view);
    QToolButton *button(NavigatorButton b) const;
    static QString hint(NavigatorButton b);
    void updateButtons();

private:
    GridView *m_view;
    QList<QToolButton *> m_buttons;
};

} // namespace kx
