#pragma once

#include <QLabel>

namespace kx {

// A one-line status-bar panel that shows as much of its text as fits, ending in "…" when the
// text is cut, and the whole text as its hint then. text() is always the whole text; the panel
// never widens the window for a long text.
class StatusLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    QString shownText() const; // the text as painted at the current width
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
};

} // namespace kx
