#pragma once

#include "reports/engine/reportdocument.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kx {

// A prepared report: pages of device-independent primitives in millimetres, as the renderer laid
// them out. Painters (preview, printer, PDF, JPEG) and exporters consume it; nothing in it refers
// back to the layout or the data.
struct PageItem
{
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    QRectF rect; // mm on the page (text, rect, image)
    QLineF line; // mm on the page (line)
    QString objectName; // the layout object it came from

    // Text: the lines as already broken, drawn from the top of rect + padding.
    QStringList lines;
    FontStyle font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    double lineHeight = 0; // mm
    double padding = 0; // mm on every side

    QColor color = Qt::black; // text colour, line and outline colour
    QColor fill; // invalid: transparent
    FrameStyle frame; // text and image frames
    double penWidth = 0; // line and rect outline, mm

    // A text made of one expression only: its value before formatting (numbers, dates, times),
    // and the display format it was printed with, for exporters that keep values typed.
    QVariant value;
    QString displayFormat;

    QImage image;
    bool keepAspect = true;
    bool center = true;

    QString text() const { return lines.join(QLatin1Char('\n')); }
    // Top of the first text line in r, the item's rect drawn `scale` device units per mm: the
    // lines aligned vertically inside the padding, never above r.
    double firstLineTop(const QRectF &r, double scale = 1.0) const;
};

// Where a band was placed on a page (for tests, the designer and exporters that need rows).
struct PlacedBand
{
    QString name;
    BandType type = BandType::MasterData;
    double top = 0; // mm from the top of the page
    double height = 0; // mm
};

struct PreparedPage
{
    QSizeF size; // mm
    std::vector<PageItem> items;
    QList<PlacedBand> bands;

    QString text() const; // all text items' text, one per line, in placing order
};

// A text item found in a page document.
struct PageHit
{
    int page = -1;
    int item = -1;
    bool isValid() const { return page >= 0; }
    bool operator==(const PageHit &) const = default;
};

class PageDocument
{
public:
    QString title;
    QList<PreparedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    bool isEmpty() const { return pages.isEmpty(); }
    void clear()
    {
        pages.clear();
        title.clear();
    }

    using Hit = PageHit;
    // The next text item after `after` (or from the start with an invalid hit) that contains
    // text; wraps around to the start once. An invalid hit when nothing matches.
    Hit find(const QString &text, const Hit &after = Hit(), bool caseSensitive = false) const;
};

} // namespace kx
