/*
 * Paints the label's text itself, elided to the current width, and shows the whole text as a tool
 * tip only when the text was cut.
 */
#include "shell/statuslabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace kx {

QString StatusLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width() - 2 * indent());
}

QSize StatusLabel::minimumSizeHint() const
{
    // A width of 0 lets layouts shrink the panel to nothing, so a long text never widens the
    // window.
    return QSize(0, QLabel::minimumSizeHint().height());
}

bool StatusLabel::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        if (shownText() != text())
            QToolTip::showText(he->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // The event is consumed either way, so QLabel's own tool-tip handling never runs for this
        // panel.
        return true;
    }
    return QLabel::event(e);
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect r = contentsRect();
    if (indent() > 0)
        r.adjust(indent(), 0, -indent(), 0);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(r, int(alignment()) | Qt::TextSingleLine, shownText());
}

} // namespace kx
