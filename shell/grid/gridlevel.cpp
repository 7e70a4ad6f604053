#include "shell/grid/gridlevel.h"

#include <QVBoxLayout>

namespace kx {

GridLevel::GridLevel(const GridViewDecl &decl, QWidget *parent)
    : QWidget(parent)
    , m_caption(decl.caption)
    , m_tag(decl.tag)
{
    setObjectName(decl.name);
}

void GridLevel::masterRowChanged(int masterRow)
{
    emit masterRowMoved(masterRow);
}

void GridLevel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit mouseEntered();
}

GridWidgetLevel::GridWidgetLevel(const GridViewDecl &decl, QWidget *parent)
    : GridLevel(decl, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (decl.createWidget)
        m_widget = decl.createWidget(this);
    if (m_widget)
        layout->addWidget(m_widget);
    // A click anywhere inside focuses the level, so the grid knows it is the focused one.
    setFocusPolicy(Qt::ClickFocus);
}

} // namespace kx
