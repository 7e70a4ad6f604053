#pragma once

#include "reports/engine/pagedocument.h"

#include <QPointF>

class QPainter;

namespace kx {

// Draws prepared pages on any painter: preview widget, printer, PDF writer, image. Coordinates
// are millimetres times pxPerMm from origin; fonts are sized for the painter's device so that the
// text occupies what the renderer measured.
class PagePainter
{
public:
    static void paintPage(QPainter &painter,
                          const PreparedPage &page,
                          double pxPerMm,
                          const QPointF &origin = QPointF(),
                          bool whiteBackground = true);
    static void
    paintItem(QPainter &painter, const PageItem &item, double pxPerMm, const QPointF &origin);
};

} // namespace kx
