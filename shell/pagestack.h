#pragma once

#include <QStackedWidget>

namespace kx {

// A stack of pages that is as large as the page it shows. A plain stack asks every page for
// its size, which lays out and styles pages nobody sees yet: the main window's pages behind its
// log-in page, the list page behind the home page.
class PageStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit PageStack(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace kx
