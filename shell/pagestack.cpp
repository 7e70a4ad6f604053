#include "shell/pagestack.h"

namespace kx {

PageStack::PageStack(QWidget *parent)
    : QStackedWidget(parent)
{
    // A new page changes the size only when it is the one shown.
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize PageStack::sizeHint() const
{
    const QWidget *page = currentWidget();
    const QSize frame(2 * frameWidth(), 2 * frameWidth());
    return page ? page->sizeHint().expandedTo(page->minimumSize()) + frame : frame;
}

QSize PageStack::minimumSizeHint() const
{
    const QWidget *page = currentWidget();
    const QSize frame(2 * frameWidth(), 2 * frameWidth());
    return page ? page->minimumSizeHint().expandedTo(page->minimumSize()) + frame : frame;
}

} // namespace kx
