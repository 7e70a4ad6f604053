/*
 * Draws the items of a prepared page onto any QPainter, mapping page millimetres to device pixels
 * as origin plus millimetres times the scale. paintPage sets up rendering hints and an optional
 * white page, then hands each item in list order to paintItem, so later items paint over earlier
 * ones. paintItem picks the drawing by the item's kind; images and text get their frame last, on
 * top of their content.
 */
#include "reports/engine/pagepainter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace kx {

namespace {

// Scales a millimetre rectangle into device pixels and shifts it by the origin; for example x 10
// mm at 4 px/mm from origin x 20 gives x 60.
QRectF toDevice(const QRectF &r, double s, const QPointF &o)
{
    return QRectF(o.x() + r.x() * s, o.y() + r.y() * s, r.width() * s, r.height() * s);
}

// The pen is at least one device pixel wide, so thin rules stay visible at small zoom; square caps
// and mitred joins keep frame corners closed.
QPen penFor(const QColor &color, double widthMm, double s)
{
    QPen pen(color);
    pen.setWidthF(qMax(widthMm * s, 1.0));
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Each side is drawn on its own, so any subset of the four sides can appear, all with one pen.
void drawFrame(QPainter &p, const FrameStyle &f, const QRectF &r, double s)
{
    if (!f.any())
        return;
    p.setPen(penFor(f.color, f.width, s));
    if (f.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (f.right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (f.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

void PagePainter::paintPage(QPainter &painter,
                            const PreparedPage &page,
                            double pxPerMm,
                            const QPointF &origin,
                            bool whiteBackground)
{
    // Saving and restoring keeps the hints, pen, brush and font set here from leaking into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (whiteBackground)
        painter.fillRect(toDevice(QRectF(QPointF(0, 0), page.size), pxPerMm, origin), Qt::white);
    for (const PageItem &item : page.items)
        paintItem(painter, item, pxPerMm, origin);
    painter.restore();
}

void PagePainter::paintItem(QPainter &p, const PageItem &item, double s, const QPointF &o)
{
    switch (item.kind) {
    case PageItem::Kind::Line: {
        p.setPen(penFor(item.color, item.penWidth, s));
        p.drawLine(QLineF(o.x() + item.line.x1() * s, o.y() + item.line.y1() * s,
                          o.x() + item.line.x2() * s, o.y() + item.line.y2() * s));
        break;
    }
    case PageItem::Kind::Rect: {
        const QRectF r = toDevice(item.rect, s, o);
        if (item.fill.isValid())
            p.fillRect(r, item.fill);
        if (item.penWidth > 0) {
            p.setPen(penFor(item.color, item.penWidth, s));
            // Clearing the brush stops drawRect from filling the rectangle again with whatever
            // brush the painter still holds.
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        break;
    }
    case PageItem::Kind::Image: {
        const QRectF r = toDevice(item.rect, s, o);
        if (!item.image.isNull()) {
            QRectF target = r;
            // A 200x100 image in a 50x50 mm box becomes 50x25 mm, placed at the box's top-left
            // unless it is also centred.
            if (item.keepAspect) {
                const QSizeF scaled
                    = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target.setSize(scaled);
                if (item.center)
                    target.moveCenter(r.center());
            }
            p.drawImage(target, item.image);
        }
        // The frame follows the item's box, not the possibly smaller image target.
        drawFrame(p, item.frame, r, s);
        break;
    }
    case PageItem::Kind::Text: {
        const QRectF r = toDevice(item.rect, s, o);
        if (item.fill.isValid())
            p.fillRect(r, item.fill);
        if (!item.lines.isEmpty()) {
            QFont font = item.font.toFont();
            // Point sizes are converted with the device's resolution; scale them so that the
            // glyphs get the size in millimetres the renderer measured.
            const int dpi = p.device() ? p.device()->logicalDpiY() : 72;
            // Example: 10 pt at 4 px/mm on a 96 dpi device gives 10*4*25.4/96 = 10.583 pt, which
            // Qt turns into 10.583*96/72 = 14.11 px, the 3.528 mm that 10 pt measure, times 4.
            font.setPointSizeF(item.font.size * s * 25.4 / dpi);
            p.setFont(font);
            p.setPen(item.color);
            const double lh = item.lineHeight * s;
            const double pad = item.padding * s;
            const double top = item.firstLineTop(r, s);
            // Lines are drawn at their baseline; only centred and right-aligned ones need
            // their width.
            const QFontMetricsF fm(font, p.device());
            const double left = r.left() + pad;
            const double room = r.width() - 2 * pad;
            for (qsizetype i = 0; i < item.lines.size(); ++i) {
                const QString &line = item.lines.at(i);
                // Empty lines draw nothing but still keep their slot, because each line's position
                // comes from its index.
                if (line.isEmpty())
                    continue;
                double x = left;
                if (item.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
                    const double w = fm.horizontalAdvance(line);
                    x = item.alignment & Qt::AlignRight ? left + room - w : left + (room - w) / 2;
                }
                p.drawText(QPointF(x, top + i * lh + fm.ascent()), line);
            }
        }
        drawFrame(p, item.frame, r, s);
        break;
    }
    }
}

} // namespace kx
