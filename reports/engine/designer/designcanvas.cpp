/*
 * Draws and edits one page of a report design. The page is laid out as a vertical stack of bands
 * inside the printable area, each a caption strip of CaptionHeight mm followed by its body, and
 * every object's geometry is in millimetres relative to its band's body. toView and toPage convert
 * between those millimetres and viewport pixels through the zoom and the scroll bars, and two
 * ruler widgets beside the viewport read the canvas state to draw themselves. Mouse, key and drop
 * handlers run a small drag state machine and turn finished gestures into commands pushed on the
 * DesignDocument; documentChanged then prunes the selection and the image cache.
 */
#include "reports/engine/designer/designcanvas.h"

#include "reports/engine/designer/datatree.h"
#include "reports/engine/designer/designcommands.h"
#include "reports/engine/designer/designdocument.h"
#include "reports/engine/designer/designproperties.h"
#include "reports/engine/pagedocument.h"
#include "reports/engine/pagepainter.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/textmeasure.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtMath>

#include <cmath>

namespace kx {

namespace {

// Grey margin around the paper on every side; it is added twice to the scroll range in relayout
// and kept clear in ensureVisible.
constexpr int kDesk = 24; // px of desk around the page
constexpr int kRuler = 22; // px, thickness of the rulers
constexpr double kHandle = 7; // px, side of a selection handle
const QColor kSelectionColor(24, 104, 214);

// Shared by the band captions on the canvas and by the vertical ruler, so a band's caption and its
// ruler strip match; any other value falls back to light grey.
QColor captionColor(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
    case BandType::ReportSummary:
        return QColor(226, 214, 240);
    case BandType::PageHeader:
    case BandType::PageFooter:
    case BandType::ColumnHeader:
        return QColor(214, 226, 240);
    case BandType::MasterData:
    case BandType::DetailData:
        return QColor(248, 226, 188);
    case BandType::GroupHeader:
    case BandType::GroupFooter:
    case BandType::MasterFooter:
        return QColor(212, 236, 208);
    }
    return QColor(230, 230, 230);
}

// Builds a rectangle from two corners given in any order, e.g. (10,5) and (2,8) give the rectangle
// from (2,5) to (10,8).
QRectF normalizedRect(const QPointF &a, const QPointF &b)
{
    return QRectF(QPointF(qMin(a.x(), b.x()), qMin(a.y(), b.y())),
                  QPointF(qMax(a.x(), b.x()), qMax(a.y(), b.y())));
}

// Rounds to hundredths of a millimetre, e.g. 12.3456 becomes 12.35; stored positions and sizes
// pass through it so they keep at most two decimals.
double round2(double v)
{
    return std::round(v * 100) / 100;
}

} // namespace

// ------------------------------------------------------------------ rulers

// Millimetres from the left edge of the printable area (horizontal) and from the top of each
// band's area (vertical), as object positions are given; the selection's extent is marked.
class DesignRuler : public QWidget
{
public:
    // A child of the canvas, not of its viewport, so it can sit in the viewport margins that the
    // canvas reserves; relayout gives it its geometry.
    DesignRuler(DesignCanvas *canvas, Qt::Orientation orientation)
        : QWidget(canvas)
        , m_canvas(canvas)
        , m_orientation(orientation)
    {
        setObjectName(orientation == Qt::Horizontal ? QStringLiteral("rulerHorizontal")
                                                    : QStringLiteral("rulerVertical"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 236, 236));
        const ReportPage *page = m_canvas->page();
        if (!page)
            return;
        const double s = m_canvas->pxPerMm();
        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        const bool horizontal = m_orientation == Qt::Horizontal;
        // The widget lies beside the viewport: its x (or y) is the viewport's.
        auto pos = [&](double mm, double base) {
            const QPointF v = horizontal ? m_canvas->toView(QPointF(base + mm, 0))
                                         : m_canvas->toView(QPointF(0, base + mm));
            return horizontal ? v.x() : v.y();
        };
        // Label steps that leave room for the numbers.
        double labelStep = 10;
        // The label step is the first of 10, 20, 50 and 100 mm whose width on screen is at least
        // 36 px; at 2 px per mm, 10 mm is 20 px and 20 mm is 40 px, so labels fall every 20 mm; if
        // none fits, 100 mm is used.
        for (double step : {10.0, 20.0, 50.0, 100.0}) {
            labelStep = step;
            if (step * s >= 36)
                break;
        }
        // Minor ticks every 1 mm from 4 px per mm up, every 5 mm from 1.5 px per mm, otherwise
        // every 10 mm.
        const double minorStep = s >= 4 ? 1 : (s >= 1.5 ? 5 : 10);
        const double thick = horizontal ? height() : width();

        // Ticks run from the first multiple of the minor step at or above from up to to, measured
        // from base; the 1e-6 slack keeps the last tick despite rounding. Multiples of 10 get 45%
        // of the ruler's thickness, multiples of 5 get 30%, others 20%.
        auto drawScale = [&](double base, double from, double to) {
            p.setPen(QColor(90, 90, 90));
            for (double mm = std::ceil(from / minorStep) * minorStep; mm <= to + 1e-6;
                 mm += minorStep) {
                const double x = pos(mm, base);
                const long whole = std::lround(mm);
                double len = thick * 0.2;
                if (whole % 10 == 0)
                    len = thick * 0.45;
                else if (whole % 5 == 0)
                    len = thick * 0.3;
                if (horizontal)
                    p.drawLine(QLineF(x, thick - len, x, thick));
                else
                    p.drawLine(QLineF(thick - len, x, thick, x));
                // fabs lets negative positions, left of the printable area, be labelled too;
                // vertical labels are rotated to read along the ruler.
                if (std::fmod(std::fabs(mm), labelStep) < 1e-6) {
                    const QString label = QString::number(whole);
                    if (horizontal) {
                        p.drawText(QPointF(x + 2, 10), label);
                    } else {
                        p.save();
                        p.translate(10, x + 2);
                        p.rotate(90);
                        p.drawText(QPointF(0, 0), label);
                        p.restore();
                    }
                }
            }
        };

        const QRectF printable = page->printable();
        if (horizontal) {
            // The horizontal scale starts at the paper's left edge (minus the left margin) and
            // ends at its right edge, so zero sits on the printable area's left edge and only the
            // printable width is white.
            const double left = pos(0, printable.left());
            const double right = pos(printable.width(), printable.left());
            p.fillRect(QRectF(left, 0, right - left, thick), Qt::white);
            highlightSelection(p, true, printable.left());
            drawScale(printable.left(), -printable.left(), page->size().width() - printable.left());
        } else {
            // Each band's caption strip takes its band's colour and its body white; every body
            // then gets its own scale from zero, so vertical readings are in that band's
            // coordinates.
            for (const DesignCanvas::BandBox &b : m_canvas->bandBoxes()) {
                const double top = pos(0, b.caption.top());
                const double mid = pos(0, b.body.top());
                const double bottom = pos(0, b.body.bottom());
                p.fillRect(QRectF(0, top, thick, mid - top), captionColor(b.band->type));
                p.fillRect(QRectF(0, mid, thick, bottom - mid), Qt::white);
            }
            highlightSelection(p, false, 0);
            for (const DesignCanvas::BandBox &b : m_canvas->bandBoxes())
                drawScale(b.body.top(), 0, b.body.height());
        }
        // Where the mouse is.
        const QPointF mouse = m_canvas->m_mouseMm;
        // The red line is drawn only for a last mouse position with a non-negative x, so a pointer
        // left of the paper's edge shows none.
        if (mouse.x() >= 0) {
            p.setPen(QColor(220, 40, 40));
            const QPointF v = m_canvas->toView(mouse);
            if (horizontal)
                p.drawLine(QLineF(v.x(), 0, v.x(), thick));
            else
                p.drawLine(QLineF(0, v.y(), thick, v.y()));
        }
        p.setPen(QColor(160, 160, 160));
        if (horizontal)
            p.drawLine(QLineF(0, thick - 0.5, width(), thick - 0.5));
        else
            p.drawLine(QLineF(thick - 0.5, 0, thick - 0.5, height()));
    }

private:
    // Shades the extent of the union of all selected objects along the ruler, at least 1 px wide
    // so a zero-width line still shows.
    void highlightSelection(QPainter &p, bool horizontal, double)
    {
        const QList<ReportObject *> sel = m_canvas->selectedObjects();
        if (sel.isEmpty())
            return;
        QRectF united;
        for (ReportObject *o : sel)
            united = united.isNull() ? m_canvas->objectRect(o) : united | m_canvas->objectRect(o);
        const QPointF a = m_canvas->toView(united.topLeft());
        const QPointF b = m_canvas->toView(united.bottomRight());
        const QColor c(190, 214, 246);
        if (horizontal)
            p.fillRect(QRectF(a.x(), 0, qMax(1.0, b.x() - a.x()), height()), c);
        else
            p.fillRect(QRectF(0, a.y(), width(), qMax(1.0, b.y() - a.y())), c);
    }

    DesignCanvas *m_canvas;
    Qt::Orientation m_orientation;
};

// ------------------------------------------------------------------ canvas

const char *const DesignCanvas::ObjectsMimeType = "application/x-kx-report-objects";

// Mouse tracking on the viewport lets mouseMoveEvent update the rulers and status text with no
// button held; drops are accepted on both the area and its viewport, and the rulers are made after
// the margins they fill are reserved.
DesignCanvas::DesignCanvas(DesignDocument &doc, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_doc(doc)
    , m_measure(std::make_unique<TextMeasure>())
{
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    setViewportMargins(kRuler, kRuler, 0, 0);
    m_hRuler = new DesignRuler(this, Qt::Horizontal);
    m_vRuler = new DesignRuler(this, Qt::Vertical);
    connect(&m_doc, &DesignDocument::changed, this, &DesignCanvas::documentChanged);
    relayout();
}

DesignCanvas::~DesignCanvas() = default;

// Null when the index is out of range, including a report with no pages; callers check for it.
ReportPage *DesignCanvas::page() const
{
    const auto &pages = m_doc.report().pages;
    if (m_pageIndex < 0 || m_pageIndex >= static_cast<int>(pages.size()))
        return nullptr;
    return pages[static_cast<size_t>(m_pageIndex)].get();
}

// The selection and current band belong to the old page, so both are dropped; no range check is
// made here, and an invalid index simply makes page() null.
void DesignCanvas::setPageIndex(int index)
{
    if (index == m_pageIndex)
        return;
    m_pageIndex = index;
    m_selection.clear();
    m_band = nullptr;
    relayout();
    viewport()->update();
    updateRulers();
    emit selectionChanged();
}

// At zoom 1 and 96 dpi this is 96 / 25.4, about 3.78 px per mm.
double DesignCanvas::pxPerMm() const
{
    return m_zoom * logicalDpiX() / 25.4;
}

void DesignCanvas::setZoom(double zoom)
{
    // Zoom is kept between 25% and 800%; a value that changes nothing returns before any relayout
    // or signal.
    zoom = qBound(0.25, zoom, 8.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // Keep the point in the middle of the view where it is.
    const QPointF centre = toPage(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    m_zoom = zoom;
    relayout();
    // After relayout the point that was at the middle lands elsewhere; both scroll bars are
    // shifted by that difference to bring it back to the middle.
    const QPointF now = toView(centre);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value()
                                    + qRound(now.x() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(verticalScrollBar()->value()
                                  + qRound(now.y() - viewport()->height() / 2.0));
    viewport()->update();
    updateRulers();
    emit zoomChanged(m_zoom);
}

// Fits the page width plus the desk on both sides: a viewport of 848 px and a 210 mm page at 96
// dpi give (848 - 48) / 793.7, a zoom of about 1.008.
void DesignCanvas::zoomToPageWidth()
{
    const double widthMm = pageExtent().width();
    if (widthMm <= 0)
        return;
    const double px = viewport()->width() - 2.0 * kDesk;
    setZoom(px / (widthMm * logicalDpiX() / 25.4));
}

void DesignCanvas::setGridSize(double mm)
{
    // The grid spacing stays between 0.1 and 50 mm, which keeps snap from dividing by zero.
    m_grid = qBound(0.1, mm, 50.0);
    viewport()->update();
}

void DesignCanvas::setShowGrid(bool on)
{
    m_showGrid = on;
    viewport()->update();
}

// While insertion is banned any drawing tool falls back to Select; toolChanged is emitted only
// when the tool really changes.
void DesignCanvas::setTool(Tool tool)
{
    if (tool != Tool::Select && insertBanned())
        tool = Tool::Select;
    if (tool == m_tool)
        return;
    m_tool = tool;
    viewport()->setCursor(tool == Tool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
    emit toolChanged(tool);
}

// ------------------------------------------------------------------ geometry

QList<DesignCanvas::BandBox> DesignCanvas::bandBoxes() const
{
    // Bands are stacked from the printable top in page order, each caption of CaptionHeight mm
    // followed by its body of the band's height; a 20 mm band starting at y gets its body from y +
    // CaptionHeight to y + CaptionHeight + 20. Nothing is cached, so each call reflects the
    // current heights.
    QList<BandBox> boxes;
    const ReportPage *p = page();
    if (!p)
        return boxes;
    const QRectF printable = p->printable();
    double y = printable.top();
    for (const auto &b : p->bands) {
        BandBox box;
        box.band = b.get();
        box.caption = QRectF(printable.left(), y, printable.width(), CaptionHeight);
        y += CaptionHeight;
        box.body = QRectF(printable.left(), y, printable.width(), b->height);
        y += b->height;
        boxes.append(box);
    }
    return boxes;
}

// A band not on the current page yields a null rectangle.
QRectF DesignCanvas::bandBody(const ReportBand *band) const
{
    for (const BandBox &b : bandBoxes()) {
        if (b.band == band)
            return b.body;
    }
    return QRectF();
}

QRectF DesignCanvas::objectRect(const ReportObject *object) const
{
    // Page millimetres of an object: its band-relative geometry shifted by its band body's
    // top-left corner.
    const QRectF body = bandBody(m_doc.bandOf(object));
    return object->geometry.translated(body.topLeft());
}

// The paper size, made taller when the bands plus the bottom margin run past the paper, so the
// whole stack can be scrolled into view.
QSizeF DesignCanvas::pageExtent() const
{
    const ReportPage *p = page();
    if (!p)
        return QSizeF();
    QSizeF size = p->size();
    const QList<BandBox> boxes = bandBoxes();
    if (!boxes.isEmpty())
        size.setHeight(qMax(size.height(), boxes.last().body.bottom() + p->margins.bottom()));
    return size;
}

// The page's (0,0) in viewport pixels: the desk minus the scroll offset, or, when paper and desk
// fit across the viewport, centred horizontally with the horizontal scroll ignored.
QPointF DesignCanvas::origin() const
{
    const double s = pxPerMm();
    const double pageWidth = pageExtent().width() * s;
    double x = kDesk - horizontalScrollBar()->value();
    if (pageWidth + 2 * kDesk < viewport()->width())
        x = (viewport()->width() - pageWidth) / 2;
    return QPointF(x, kDesk - verticalScrollBar()->value());
}

QPointF DesignCanvas::toView(const QPointF &mm) const
{
    return origin() + mm * pxPerMm();
}

QPointF DesignCanvas::toPage(const QPointF &view) const
{
    return (view - origin()) / pxPerMm();
}

// With withCaption a point on a band's caption strip also counts for that band; without it only
// the body does.
ReportBand *DesignCanvas::bandAt(const QPointF &mm, bool withCaption) const
{
    for (const BandBox &b : bandBoxes()) {
        if (b.body.contains(mm) || (withCaption && b.caption.contains(mm)))
            return b.band;
    }
    return nullptr;
}

ReportObject *DesignCanvas::objectAt(const QPointF &mm) const
{
    // Three pixels of slack converted to millimetres, about 0.79 mm at 3.78 px per mm, so thin
    // lines can still be hit.
    const double tolerance = 3 / pxPerMm();
    const QList<BandBox> boxes = bandBoxes();
    // The search runs from the last band and last object backwards, so where objects overlap the
    // one painted last, on top, is found.
    for (auto b = boxes.crbegin(); b != boxes.crend(); ++b) {
        const auto &objects = b->band->objects;
        for (auto o = objects.crbegin(); o != objects.crend(); ++o) {
            const QRectF r = (*o)->geometry.translated(b->body.topLeft());
            if (r.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(mm))
                return o->get();
        }
    }
    return nullptr;
}

double DesignCanvas::snap(double mm) const
{
    // With snapping off only the rounding to hundredths applies; with it on the nearest grid
    // multiple is taken, e.g. grid 2.5 and 6.4 give round(2.56) = 3, so 7.5.
    if (!m_snap)
        return round2(mm);
    return round2(std::round(mm / m_grid) * m_grid);
}

void DesignCanvas::ensureVisible(const QRectF &mm)
{
    // The target area is the viewport less the desk on each side; positions are compared in
    // viewport pixels.
    const QRectF view(toView(mm.topLeft()), toView(mm.bottomRight()));
    const QRectF area = QRectF(viewport()->rect()).adjusted(kDesk, kDesk, -kDesk, -kDesk);
    // Scrolls back when the low edge is before the area; when the high edge is past it, scrolls
    // forward but never so far that the low edge leaves, e.g. left 30, right 900 in an area of 24
    // to 800 scroll by min(100, 6) = 6.
    auto shift = [](double low, double high, double areaLow, double areaHigh) {
        if (low < areaLow)
            return low - areaLow;
        if (high > areaHigh)
            return qMin(high - areaHigh, low - areaLow);
        return 0.0;
    };
    horizontalScrollBar()->setValue(
        horizontalScrollBar()->value()
        + qRound(shift(view.left(), view.right(), area.left(), area.right())));
    verticalScrollBar()->setValue(
        verticalScrollBar()->value()
        + qRound(shift(view.top(), view.bottom(), area.top(), area.bottom())));
}

QList<QRectF> DesignCanvas::handleRects(const QRectF &r) const
{
    const double h = kHandle / 2;
    // Eight handles clockwise from the top-left: 0 top-left, 1 top, 2 top-right, 3 right, 4
    // bottom-right, 5 bottom, 6 bottom-left, 7 left; resizedRect and the cursor table in
    // setCursorFor depend on this order.
    const QPointF points[] = {r.topLeft(),     QPointF(r.center().x(), r.top()),
                              r.topRight(),    QPointF(r.right(), r.center().y()),
                              r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                              r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    QList<QRectF> rects;
    for (const QPointF &pt : points)
        rects.append(QRectF(pt.x() - h, pt.y() - h, kHandle, kHandle));
    return rects;
}

int DesignCanvas::handleAt(const QPointF &view) const
{
    // Handles work only with exactly one selected object; each hit box gets one extra pixel of
    // slack.
    if (m_selection.size() != 1)
        return -1;
    const QRectF mm = objectRect(m_selection.first());
    const QRectF r(toView(mm.topLeft()), toView(mm.bottomRight()));
    const QList<QRectF> handles = handleRects(r);
    for (int i = 0; i < handles.size(); ++i) {
        if (handles.at(i).adjusted(-1, -1, 1, 1).contains(view))
            return i;
    }
    return -1;
}

ReportBand *DesignCanvas::bandEdgeAt(const QPointF &view) const
{
    for (const BandBox &b : bandBoxes()) {
        const QPointF left = toView(b.body.bottomLeft());
        const QPointF right = toView(b.body.bottomRight());
        // Within 3 px above or below a band body's bottom edge and inside its width counts as that
        // band's resize edge.
        if (view.x() >= left.x() && view.x() <= right.x() && std::fabs(view.y() - left.y()) <= 3)
            return b.band;
    }
    return nullptr;
}

// ------------------------------------------------------------------ selection

ReportBand *DesignCanvas::currentBand() const
{
    // The band of the first selected object when there is a selection, otherwise the band last
    // clicked or selected.
    if (!m_selection.isEmpty())
        return m_doc.bandOf(m_selection.first());
    return m_band;
}

void DesignCanvas::selectObjects(const QList<ReportObject *> &objects)
{
    // Objects not in the document and repeated ones are dropped; the first object's band becomes
    // current and, if it lies on another page, that page is shown.
    m_selection.clear();
    for (ReportObject *o : objects) {
        if (m_doc.contains(o) && !m_selection.contains(o))
            m_selection.append(o);
    }
    if (!m_selection.isEmpty()) {
        m_band = m_doc.bandOf(m_selection.first());
        const int pageIndex = m_doc.pageIndex(m_doc.pageOf(m_band));
        if (pageIndex != m_pageIndex) {
            m_pageIndex = pageIndex;
            relayout();
        }
    }
    viewport()->update();
    updateRulers();
    emit selectionChanged();
}

void DesignCanvas::selectBand(ReportBand *band)
{
    m_selection.clear();
    // A null band or one not in the document leaves no current band.
    m_band = m_doc.contains(band) ? band : nullptr;
    if (m_band) {
        const int pageIndex = m_doc.pageIndex(m_doc.pageOf(m_band));
        if (pageIndex != m_pageIndex) {
            m_pageIndex = pageIndex;
            relayout();
        }
    }
    viewport()->update();
    updateRulers();
    emit selectionChanged();
}

void DesignCanvas::clearSelection()
{
    m_selection.clear();
    m_band = nullptr;
    viewport()->update();
    updateRulers();
    emit selectionChanged();
}

void DesignCanvas::selectAll()
{
    QList<ReportObject *> all;
    const ReportPage *p = page();
    if (!p)
        return;
    for (const auto &b : p->bands) {
        if (m_band && b.get() != m_band)
            continue;
        for (const auto &o : b->objects)
            all.append(o.get());
    }
    selectObjects(all);
}

// ------------------------------------------------------------------ editing

ReportObject *DesignCanvas::insertObject(Tool kind, ReportBand *band, const QRectF &geometry)
{
    // Returns null when insertion is banned, no band is given or the tool is Select; otherwise the
    // new object gets a unique name from its kind's stem and the given band-relative geometry.
    if (insertBanned() || !band || kind == Tool::Select)
        return nullptr;
    std::unique_ptr<ReportObject> object;
    QString what;
    switch (kind) {
    case Tool::Text:
        object = std::make_unique<TextObject>();
        what = QStringLiteral("text");
        break;
    case Tool::Line:
        object = std::make_unique<LineObject>();
        what = QStringLiteral("line");
        break;
    case Tool::Rect:
        object = std::make_unique<RectObject>();
        what = QStringLiteral("rectangle");
        break;
    case Tool::Picture:
        object = std::make_unique<PictureObject>();
        what = QStringLiteral("picture");
        break;
    case Tool::Select:
        return nullptr;
    }
    object->name = m_doc.uniqueName(DesignDocument::objectStem(*object));
    object->geometry = geometry;
    ReportObject *raw = object.get();
    std::vector<std::unique_ptr<ReportObject>> list;
    list.push_back(std::move(object));
    // The insert is one undoable command; the new object is then the whole selection.
    m_doc.push(new InsertObjectsCommand(m_doc, band, std::move(list),
                                        QStringLiteral("Insert %1").arg(what)));
    selectObjects({raw});
    return raw;
}

ReportObject *
DesignCanvas::dropField(const QString &dataSet, const QString &alias, const QPointF &mm)
{
    // A drop off every band returns null; otherwise a 40 by 6 mm text object is placed at the
    // snapped drop point in band coordinates, clamped to non-negative, showing the field
    // expression in square brackets.
    if (insertBanned())
        return nullptr;
    ReportBand *band = bandAt(mm);
    if (!band)
        return nullptr;
    const QRectF body = bandBody(band);
    auto text = std::make_unique<TextObject>();
    text->name = m_doc.uniqueName(QStringLiteral("Memo"));
    text->text = QLatin1Char('[') + fieldExpression(dataSet, alias) + QLatin1Char(']');
    text->geometry = QRectF(qMax(0.0, snap(mm.x() - body.left())),
                            qMax(0.0, snap(mm.y() - body.top())), 40, 6);
    ReportObject *raw = text.get();
    std::vector<std::unique_ptr<ReportObject>> list;
    list.push_back(std::move(text));
    m_doc.push(new InsertObjectsCommand(m_doc, band, std::move(list),
                                        QStringLiteral("Insert field %1").arg(alias)));
    selectObjects({raw});
    return raw;
}

void DesignCanvas::moveSelection(double dx, double dy, int mergeKey)
{
    // Each object is shifted inside its own band; keyPressEvent passes the same mergeKey for every
    // auto-repeat of one key press.
    if (m_selection.isEmpty())
        return;
    QList<MoveObjectsCommand::Move> moves;
    for (ReportObject *o : m_selection) {
        QRectF r = o->geometry.translated(dx, dy);
        r.moveTopLeft(QPointF(round2(r.left()), round2(r.top())));
        moves.append({o, r, nullptr});
    }
    m_doc.push(new MoveObjectsCommand(m_doc, moves, QStringLiteral("Move"), mergeKey));
}

void DesignCanvas::resizeSelection(double dw, double dh, int mergeKey)
{
    // Only width and height change, never below zero; the top-left corner stays.
    if (m_selection.isEmpty())
        return;
    QList<MoveObjectsCommand::Move> moves;
    for (ReportObject *o : m_selection) {
        QRectF r = o->geometry;
        r.setWidth(qMax(0.0, round2(r.width() + dw)));
        r.setHeight(qMax(0.0, round2(r.height() + dh)));
        moves.append({o, r, nullptr});
    }
    m_doc.push(new MoveObjectsCommand(m_doc, moves, QStringLiteral("Resize"), mergeKey));
}

void DesignCanvas::alignSelection(Align how)
{
    if (m_selection.size() < 2)
        return;
    // The first selected object is the one the others line up with; page coordinates, so that
    // objects of different bands line up too.
    const QRectF anchor = objectRect(m_selection.first());
    // Each object is aligned in page coordinates against the anchor, then its page shift is
    // applied to its band-relative geometry so it stays in its own band.
    QList<MoveObjectsCommand::Move> moves;
    for (ReportObject *o : m_selection.mid(1)) {
        const QRectF page = objectRect(o);
        QRectF r = page;
        switch (how) {
        case Align::Left:
            r.moveLeft(anchor.left());
            break;
        case Align::HCenter:
            r.moveLeft(anchor.center().x() - r.width() / 2);
            break;
        case Align::Right:
            r.moveRight(anchor.right());
            break;
        case Align::Top:
            r.moveTop(anchor.top());
            break;
        case Align::VCenter:
            r.moveTop(anchor.center().y() - r.height() / 2);
            break;
        case Align::Bottom:
            r.moveBottom(anchor.bottom());
            break;
        case Align::SameWidth:
            r.setWidth(anchor.width());
            break;
        case Align::SameHeight:
            r.setHeight(anchor.height());
            break;
        }
        // Example: anchor left at 20 page mm, object at 35 page mm and 15 in its band; with
        // Align::Left the page shift is -15, so its band x becomes 0.
        QRectF geometry = o->geometry.translated(r.topLeft() - page.topLeft());
        geometry.setSize(r.size());
        geometry = QRectF(round2(geometry.x()), round2(geometry.y()), round2(geometry.width()),
                          round2(geometry.height()));
        moves.append({o, geometry, nullptr});
    }
    // Labels are looked up by the Align value's number.
    static const char *const names[]
        = {"Align left",        "Center horizontally", "Align right", "Align top",
           "Center vertically", "Align bottom",        "Same width",  "Same height"};
    m_doc.push(
        new MoveObjectsCommand(m_doc, moves, QString::fromLatin1(names[static_cast<int>(how)])));
}

void DesignCanvas::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    // The selection is cleared before the removal is pushed, so no removed object stays selected;
    // selectionChanged is emitted here because the selection changed.
    const QList<ReportObject *> gone = m_selection;
    m_selection.clear();
    m_doc.push(new RemoveObjectsCommand(m_doc, gone));
    emit selectionChanged();
}

void DesignCanvas::copySelection()
{
    if (m_selection.isEmpty())
        return;
    // The clones go into a throwaway report of one page with one master data band named
    // "Clipboard" of 10 mm; paste reads back the first band of the first page.
    ReportDocument clip;
    ReportPage *p = clip.addPage();
    ReportBand *b = p->addBand(BandType::MasterData, QStringLiteral("Clipboard"), 10);
    for (ReportObject *o : m_selection)
        b->objects.push_back(o->clone());
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(ObjectsMimeType), clip.saveToBytes(false));
    QApplication::clipboard()->setMimeData(mime);
}

void DesignCanvas::cutSelection()
{
    // Copy runs first while the selection is still intact; delete then clears it.
    copySelection();
    deleteSelection();
}

bool DesignCanvas::canPaste() const
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    // True only while insertion is allowed and the clipboard holds the canvas's own object format.
    return !insertBanned() && mime && mime->hasFormat(QLatin1String(ObjectsMimeType));
}

void DesignCanvas::paste()
{
    if (!canPaste())
        return;
    // Pasting goes into the current band, or the page's first band when none is current; with no
    // band at all nothing is pasted.
    ReportBand *band = currentBand();
    if (!band && page() && !page()->bands.empty())
        band = page()->bands.front().get();
    if (!band)
        return;
    ReportDocument clip;
    try {
        clip.loadFromBytes(
            QApplication::clipboard()->mimeData()->data(QLatin1String(ObjectsMimeType)));
    } catch (const ReportError &) {
        // Clipboard data that fails to load is ignored silently.
        return;
    }
    if (clip.pages.empty() || clip.pages.front()->bands.empty())
        return;
    std::vector<std::unique_ptr<ReportObject>> objects
        = std::move(clip.pages.front()->bands.front()->objects);
    if (objects.empty())
        return;
    // Pasted over themselves they would hide; step them aside until they lie free.
    const double step = qMax(m_grid, 2.0);
    // Up to 50 tries, each stepping every pasted object diagonally by the larger of the grid and 2
    // mm; only an exact geometry match with an object already in the band counts as covering.
    for (int tries = 0; tries < 50; ++tries) {
        bool covered = false;
        for (const auto &o : objects) {
            for (const auto &existing : band->objects)
                covered = covered || existing->geometry == o->geometry;
        }
        if (!covered)
            break;
        for (auto &o : objects)
            o->geometry.translate(step, step);
    }
    // Empty names and names already taken, in the document or earlier in this paste (ignoring
    // case), get a fresh unique name; passing names keeps two pasted objects from getting the same
    // one.
    QStringList names;
    QList<ReportObject *> pasted;
    for (auto &o : objects) {
        if (o->name.isEmpty() || m_doc.nameTaken(o->name)
            || names.contains(o->name, Qt::CaseInsensitive))
            o->name = m_doc.uniqueName(DesignDocument::objectStem(*o), names);
        names.append(o->name);
        pasted.append(o.get());
    }
    m_doc.push(new InsertObjectsCommand(m_doc, band, std::move(objects), QStringLiteral("Paste")));
    selectObjects(pasted);
}

void DesignCanvas::bringToFront()
{
    // Z-order commands are pushed only with a selection; the flag picks front (true) or back
    // (false).
    if (!m_selection.isEmpty())
        m_doc.push(new ZOrderCommand(m_doc, m_selection, true));
}

void DesignCanvas::sendToBack()
{
    if (!m_selection.isEmpty())
        m_doc.push(new ZOrderCommand(m_doc, m_selection, false));
}

// ------------------------------------------------------------------ changes and layout

void DesignCanvas::documentChanged()
{
    const int pages = static_cast<int>(m_doc.report().pages.size());
    // Page removals can leave the index past the end: with 3 pages an index of 4 becomes 2, and
    // with none it becomes 0, which page() treats as no page.
    if (m_pageIndex >= pages)
        m_pageIndex = qMax(0, pages - 1);
    bool pruned = false;
    // Backwards so removeAt does not shift entries still to be checked.
    for (qsizetype i = m_selection.size() - 1; i >= 0; --i) {
        if (!m_doc.contains(m_selection.at(i))) {
            m_selection.removeAt(i);
            pruned = true;
        }
    }
    if (m_band && !m_doc.contains(m_band)) {
        m_band = nullptr;
        pruned = true;
    }
    // Cached pictures of objects no longer in the document are dropped.
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (!m_doc.contains(it.key()))
            it = m_images.erase(it);
        else
            ++it;
    }
    relayout();
    viewport()->update();
    updateRulers();
    // selectionChanged is emitted only when something was pruned.
    if (pruned)
        emit selectionChanged();
}

void DesignCanvas::relayout()
{
    const double s = pxPerMm();
    const QSizeF extent = pageExtent() * s;
    // Content is the page extent in pixels plus the desk on both sides; a page 800 px high in a
    // 600 px viewport gives 848 px and a vertical range of 0 to 248.
    const int contentWidth = qCeil(extent.width()) + 2 * kDesk;
    const int contentHeight = qCeil(extent.height()) + 2 * kDesk;
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    const QRect vp = viewport()->geometry();
    // The rulers are placed just above and just left of the viewport, in the reserved margins.
    m_hRuler->setGeometry(vp.x(), vp.y() - kRuler, vp.width(), kRuler);
    m_vRuler->setGeometry(vp.x() - kRuler, vp.y(), kRuler, vp.height());
}

void DesignCanvas::updateRulers()
{
    m_hRuler->update();
    m_vRuler->update();
}

void DesignCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// Nothing is scrolled pixel by pixel: origin() reads the scroll bars, so the viewport and rulers
// are simply redrawn.
void DesignCanvas::scrollContentsBy(int, int)
{
    viewport()->update();
    updateRulers();
}

// ------------------------------------------------------------------ painting

void DesignCanvas::paintEvent(QPaintEvent *)
{
    // Paint order: desk, a shadow 3 px down and right, the paper, a red dashed line at the paper's
    // real bottom when bands run past it, the dotted printable frame, the bands, the selection and
    // last the drag preview.
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(150, 158, 168));
    const ReportPage *pg = page();
    if (!pg) {
        p.setPen(Qt::white);
        p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("The report has no pages."));
        return;
    }
    const double s = pxPerMm();
    const QRectF paper(toView(QPointF(0, 0)), pageExtent() * s);
    p.fillRect(paper.translated(3, 3), QColor(90, 96, 104));
    p.fillRect(paper, Qt::white);
    // The paper's own end when the bands run past it.
    if (pageExtent().height() > pg->size().height() + 0.01) {
        const double y = toView(QPointF(0, pg->size().height())).y();
        p.setPen(QPen(QColor(220, 60, 60), 1, Qt::DashLine));
        p.drawLine(QLineF(paper.left(), y, paper.right(), y));
    }
    const QRectF printable(toView(pg->printable().topLeft()), pg->printable().size() * s);
    p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
    p.drawRect(printable);

    for (const BandBox &box : bandBoxes())
        paintBand(p, box);

    // Selection.
    p.setRenderHint(QPainter::Antialiasing, false);
    // One selected object gets white handles; with several, only the first gets handles, filled
    // blue, marking the object alignSelection lines the others up with; handleAt reacts to handles
    // only with a single selection.
    for (qsizetype i = 0; i < m_selection.size(); ++i) {
        const QRectF mm = objectRect(m_selection.at(i));
        const QRectF r(toView(mm.topLeft()), toView(mm.bottomRight()));
        p.setPen(QPen(kSelectionColor, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        if (m_selection.size() == 1 || i == 0) {
            for (const QRectF &h : handleRects(r)) {
                p.setPen(kSelectionColor);
                p.setBrush(i == 0 && m_selection.size() > 1 ? kSelectionColor : QColor(Qt::white));
                p.drawRect(h);
            }
        }
    }

    // What a drag would do.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kSelectionColor, 1, Qt::DashLine));
    // Previews use the same moveDelta, resizedRect and snap as mouseReleaseEvent, so what is drawn
    // is what the release will store.
    switch (m_drag) {
    case Drag::Move: {
        ReportBand *target = nullptr;
        const QPointF delta = moveDelta(m_currentMm, &target);
        for (ReportObject *o : m_selection) {
            const QRectF mm = objectRect(o).translated(delta);
            p.drawRect(QRectF(toView(mm.topLeft()), toView(mm.bottomRight())));
        }
        break;
    }
    case Drag::Resize: {
        const QRectF body = bandBody(m_doc.bandOf(m_anchor));
        const QRectF mm = resizedRect(m_currentMm).translated(body.topLeft());
        p.drawRect(QRectF(toView(mm.topLeft()), toView(mm.bottomRight())));
        break;
    }
    case Drag::BandResize: {
        const QRectF body = bandBody(m_dragBand);
        const double h = qMax(0.0, snap(m_currentMm.y() - body.top()));
        const double y = toView(QPointF(0, body.top() + h)).y();
        p.drawLine(QLineF(toView(body.topLeft()).x(), y, toView(body.topRight()).x(), y));
        break;
    }
    case Drag::Rubber:
        p.drawRect(QRectF(toView(m_pressMm), toView(m_currentMm)).normalized());
        break;
    case Drag::Create: {
        const QRectF body = bandBody(m_dragBand);
        const QPointF a(snap(m_pressMm.x() - body.left()), snap(m_pressMm.y() - body.top()));
        const QPointF b(snap(m_currentMm.x() - body.left()), snap(m_currentMm.y() - body.top()));
        const QRectF mm = normalizedRect(a, b).translated(body.topLeft());
        p.drawRect(QRectF(toView(mm.topLeft()), toView(mm.bottomRight())));
        break;
    }
    case Drag::None:
    case Drag::Pending:
        break;
    }
}

void DesignCanvas::paintBand(QPainter &p, const BandBox &box)
{
    const ReportBand *band = box.band;
    const double s = pxPerMm();
    const QRectF caption(toView(box.caption.topLeft()), box.caption.size() * s);
    const QRectF body(toView(box.body.topLeft()), box.body.size() * s);
    // The current band gets a blue caption frame and a bold title; the title font is 60% of the
    // caption height, from 7 to 14 px.
    const bool current = band == currentBand();

    p.fillRect(caption, captionColor(band->type));
    p.setPen(current ? kSelectionColor : QColor(150, 150, 150));
    p.drawRect(caption.adjusted(0, 0, -1, 0));
    QFont f = font();
    f.setPixelSize(qBound(7, qRound(caption.height() * 0.6), 14));
    f.setBold(current);
    p.setFont(f);
    // Data bands add their data set, or "(no data set)" when empty; group headers add their
    // condition when they have one.
    QString title = QStringLiteral("%1: %2").arg(DesignDocument::bandTitle(band->type), band->name);
    if (band->isDataBand())
        title += band->dataSet.isEmpty() ? QStringLiteral("  (no data set)")
                                         : QStringLiteral("  -  ") + band->dataSet;
    else if (band->type == BandType::GroupHeader && !band->condition.isEmpty())
        title += QStringLiteral("  -  ") + band->condition;
    p.setPen(QColor(40, 40, 40));
    p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, title);

    if (m_showGrid)
        paintGrid(p, body);
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
    p.drawLine(body.bottomLeft(), body.bottomRight());

    for (const auto &o : band->objects)
        paintObject(p, *o, o->geometry.translated(box.body.topLeft()));
}

void DesignCanvas::paintGrid(QPainter &p, const QRectF &body)
{
    const double s = pxPerMm();
    double step = m_grid;
    // The first of 1, 2, 5, 10, 20 and 50 times the grid whose points lie at least 8 px apart;
    // with a 1 mm grid at 3.78 px per mm, 2 mm gives 7.56 px and 5 mm gives 18.9 px, so points
    // fall every 5 mm.
    for (double factor : {1.0, 2.0, 5.0, 10.0, 20.0, 50.0}) {
        step = m_grid * factor;
        if (step * s >= 8)
            break;
    }
    const double px = step * s;
    p.setPen(QColor(190, 196, 204));
    for (double y = body.top(); y <= body.bottom() + 0.5; y += px) {
        for (double x = body.left(); x <= body.right() + 0.5; x += px)
            p.drawPoint(QPointF(x, y));
    }
}

QImage DesignCanvas::imageOf(const PictureObject &picture)
{
    // Cached per object with the bytes it was decoded from; new bytes for the same object are
    // decoded again and replace the entry.
    auto it = m_images.find(&picture);
    if (it != m_images.end() && it->first == picture.imageData)
        return it->second;
    const QImage image = QImage::fromData(picture.imageData);
    m_images.insert(&picture, qMakePair(picture.imageData, image));
    return image;
}

void DesignCanvas::paintObject(QPainter &p, const ReportObject &o, const QRectF &mm)
{
    const double s = pxPerMm();
    const QPointF org = origin();
    // The object is handed to PagePainter::paintItem as a PageItem at the canvas scale and origin;
    // the painter state is saved around it so clips and fonts set here do not leak.
    const QRectF view(toView(mm.topLeft()), mm.size() * s);
    p.save();
    PageItem item;
    item.rect = mm;
    item.objectName = o.name;
    bool outline = true;
    switch (o.kind()) {
    case ReportObject::Kind::Text: {
        const auto &t = static_cast<const TextObject &>(o);
        item.kind = PageItem::Kind::Text;
        item.font = t.font;
        item.alignment = t.alignment;
        item.color = t.color;
        item.fill = t.fill;
        item.frame = t.frame;
        item.padding = TextMeasure::Padding;
        item.lineHeight = m_measure->lineHeight(t.font);
        // Text is wrapped to the width less the padding on both sides; the clip lets text overflow
        // the box by only 2 px.
        item.lines
            = m_measure->wrap(t.font, t.text, qMax(0.0, mm.width() - 2 * item.padding), t.wordWrap);
        // A dotted outline is drawn for objects that would otherwise show no border: text and
        // pictures without a frame and rectangles without a pen; lines never get one.
        outline = !t.frame.any();
        p.setClipRect(view.adjusted(-2, -2, 2, 2));
        break;
    }
    case ReportObject::Kind::Line: {
        const auto &l = static_cast<const LineObject &>(o);
        item.kind = PageItem::Kind::Line;
        item.line = QLineF(mm.topLeft(), mm.bottomRight());
        item.penWidth = l.penWidth;
        item.color = l.color;
        outline = false;
        break;
    }
    case ReportObject::Kind::Rect: {
        const auto &r = static_cast<const RectObject &>(o);
        item.kind = PageItem::Kind::Rect;
        item.penWidth = r.penWidth;
        item.color = r.color;
        item.fill = r.fill;
        outline = r.penWidth <= 0;
        break;
    }
    case ReportObject::Kind::Picture: {
        const auto &pic = static_cast<const PictureObject &>(o);
        item.kind = PageItem::Kind::Image;
        item.image = imageOf(pic);
        item.keepAspect = pic.keepAspect;
        item.center = pic.center;
        item.frame = pic.frame;
        outline = !pic.frame.any();
        // A picture with no image gets a crossed grey box naming its field, or "Picture";
        // paintItem still runs with the null image.
        if (item.image.isNull()) {
            // A picture from the data: say which field fills it.
            p.fillRect(view, QColor(244, 244, 244));
            p.setPen(QColor(200, 200, 200));
            p.drawLine(view.topLeft(), view.bottomRight());
            p.drawLine(view.topRight(), view.bottomLeft());
            QFont f = font();
            f.setPixelSize(qBound(7, qRound(3 * s), 13));
            f.setItalic(true);
            p.setFont(f);
            p.setPen(QColor(90, 90, 90));
            p.drawText(view.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                       pic.field.isEmpty() ? QStringLiteral("Picture") : pic.field);
        }
        break;
    }
    }
    PagePainter::paintItem(p, item, s, org);
    p.restore();
    if (outline) {
        p.save();
        p.setPen(QPen(QColor(175, 175, 175), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(view);
        p.restore();
    }
}

// ------------------------------------------------------------------ mouse

void DesignCanvas::setCursorFor(const QPointF &view)
{
    if (m_tool != Tool::Select) {
        viewport()->setCursor(Qt::CrossCursor);
        return;
    }
    // Indexed by handle number in handleRects order: diagonal arrows on the corners, vertical and
    // horizontal ones on the edges.
    static const Qt::CursorShape shapes[]
        = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
           Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    // Priority: a handle, then a band's bottom edge, then an object, otherwise the arrow.
    const int h = handleAt(view);
    if (h >= 0)
        viewport()->setCursor(shapes[h]);
    else if (bandEdgeAt(view))
        viewport()->setCursor(Qt::SplitVCursor);
    else if (objectAt(toPage(view)))
        viewport()->setCursor(Qt::SizeAllCursor);
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF view = event->position();
    const QPointF mm = toPage(view);
    // The press point is kept both in viewport pixels, for the drag distance, and in millimetres,
    // for the geometry.
    m_pressView = event->position().toPoint();
    m_pressMm = mm;
    m_currentMm = mm;
    // The right button only selects: an object not yet selected becomes the selection, a selected
    // one keeps the current selection, and empty space selects the band there.
    if (event->button() == Qt::RightButton) {
        ReportObject *o = objectAt(mm);
        if (o && !m_selection.contains(o))
            selectObjects({o});
        else if (!o)
            selectBand(bandAt(mm));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;

    // With a drawing tool a Create drag starts only over a band; elsewhere the press does nothing.
    if (m_tool != Tool::Select) {
        if (ReportBand *b = bandAt(mm)) {
            m_drag = Drag::Create;
            m_dragBand = b;
        }
        return;
    }
    const int handle = handleAt(view);
    if (handle >= 0) {
        m_drag = Drag::Resize;
        m_handle = handle;
        m_anchor = m_selection.first();
        return;
    }
    if (ReportBand *b = bandEdgeAt(view)) {
        m_drag = Drag::BandResize;
        m_dragBand = b;
        if (m_selection.isEmpty() || currentBand() != b)
            selectBand(b);
        return;
    }
    // Shift or Ctrl toggles the object in the selection and starts no drag.
    const bool additive = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (ReportObject *o = objectAt(mm)) {
        if (additive) {
            QList<ReportObject *> sel = m_selection;
            if (sel.contains(o))
                sel.removeAll(o);
            else
                sel.append(o);
            selectObjects(sel);
            return;
        }
        // Pressing an object that is already selected keeps the whole selection so it moves
        // together; Pending turns into Move only after the pointer travels far enough.
        if (!m_selection.contains(o))
            selectObjects({o});
        m_anchor = o;
        m_drag = Drag::Pending;
        return;
    }
    // On empty space without a modifier the selection is cleared and the band there becomes
    // current; a rubber band starts only inside a body and, when additive, adds to the kept
    // selection.
    ReportBand *band = bandAt(mm);
    if (!additive) {
        m_selection.clear();
        m_band = band;
        emit selectionChanged();
    }
    if (band && bandBody(band).contains(mm)) {
        m_drag = Drag::Rubber;
        m_rubberBase = m_selection;
    }
    viewport()->update();
    updateRulers();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF view = event->position();
    const QPointF mm = toPage(view);
    m_mouseMm = mm;
    // Status text gives the position relative to the band body under the pointer, to one decimal;
    // captions do not count here.
    if (ReportBand *b = bandAt(mm, false)) {
        const QRectF body = bandBody(b);
        emit cursorMoved(QStringLiteral("%1   x %2   y %3 mm")
                             .arg(b->name)
                             .arg(mm.x() - body.left(), 0, 'f', 1)
                             .arg(mm.y() - body.top(), 0, 'f', 1));
    } else {
        emit cursorMoved(QString());
    }
    updateRulers();
    if (m_drag == Drag::None) {
        setCursorFor(view);
        return;
    }
    if (m_drag == Drag::Pending) {
        // A click that moves less than the platform's drag distance (Manhattan) never becomes a
        // move.
        if ((event->position().toPoint() - m_pressView).manhattanLength()
            < QApplication::startDragDistance())
            return;
        m_drag = Drag::Move;
    }
    m_currentMm = mm;
    viewport()->update();
}

QPointF DesignCanvas::moveDelta(const QPointF &mm, ReportBand **target) const
{
    // The pressed object drives snapping: its new top-left is snapped in the coordinates of the
    // band under the pointer, or of its own band when the pointer is over none, and the resulting
    // shift applies to all selected objects. Example: grid 5, object at band x 12, pointer 4 mm
    // right: 16 snaps to 15, so the shift is 3.
    ReportBand *from = m_doc.bandOf(m_anchor);
    const QRectF anchor = objectRect(m_anchor);
    const QPointF topLeft = anchor.topLeft() + (mm - m_pressMm);
    ReportBand *to = bandAt(mm);
    if (!to)
        to = from;
    const QRectF body = bandBody(to);
    const QPointF snapped(body.left() + snap(topLeft.x() - body.left()),
                          body.top() + snap(topLeft.y() - body.top()));
    *target = to;
    return snapped - anchor.topLeft();
}

void DesignCanvas::finishMove(const QPointF &mm)
{
    ReportBand *target = nullptr;
    const QPointF delta = moveDelta(mm, &target);
    ReportBand *from = m_doc.bandOf(m_anchor);
    // No command when the target band is the anchor's own and the shift is zero.
    if (target == from && qFuzzyIsNull(delta.x()) && qFuzzyIsNull(delta.y()))
        return;
    QList<MoveObjectsCommand::Move> moves;
    const QRectF targetBody = bandBody(target);
    for (ReportObject *o : m_selection) {
        QRectF r;
        ReportBand *toBand = nullptr;
        // Moving to another band re-expresses each object's shifted page rectangle relative to the
        // target body, so every selected object moves into that band; otherwise each shifts inside
        // its own band.
        if (target != from) {
            r = objectRect(o).translated(delta).translated(-targetBody.topLeft());
            toBand = target;
        } else {
            r = o->geometry.translated(delta);
        }
        r.moveTopLeft(QPointF(round2(r.left()), round2(r.top())));
        moves.append({o, r, toBand});
    }
    m_doc.push(new MoveObjectsCommand(
        m_doc, moves,
        target != from ? QStringLiteral("Move to %1").arg(target->name) : QStringLiteral("Move")));
    // The target band becomes the current band.
    m_band = target;
}

QRectF DesignCanvas::resizedRect(const QPointF &mm) const
{
    QRectF r = m_anchor->geometry;
    const QPointF d = mm - m_pressMm;
    // The handle number picks which edges follow the pointer: handle 4 moves right and bottom,
    // handle 1 only the top.
    const bool left = m_handle == 0 || m_handle == 6 || m_handle == 7;
    const bool right = m_handle == 2 || m_handle == 3 || m_handle == 4;
    const bool top = m_handle == 0 || m_handle == 1 || m_handle == 2;
    const bool bottom = m_handle == 4 || m_handle == 5 || m_handle == 6;
    // Each moved edge is snapped in band coordinates and stopped at the opposite edge, so width
    // and height never go negative.
    if (left)
        r.setLeft(qMin(snap(r.left() + d.x()), r.right()));
    if (right)
        r.setRight(qMax(snap(r.right() + d.x()), r.left()));
    if (top)
        r.setTop(qMin(snap(r.top() + d.y()), r.bottom()));
    if (bottom)
        r.setBottom(qMax(snap(r.bottom() + d.y()), r.top()));
    return QRectF(round2(r.x()), round2(r.y()), round2(r.width()), round2(r.height()));
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF mm = toPage(event->position());
    m_currentMm = mm;
    // The drag state is reset before the command is pushed.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    switch (drag) {
    case Drag::Move:
        finishMove(mm);
        break;
    case Drag::Resize: {
        const QRectF r = resizedRect(mm);
        if (r != m_anchor->geometry)
            m_doc.push(
                new MoveObjectsCommand(m_doc, {{m_anchor, r, nullptr}}, QStringLiteral("Resize")));
        break;
    }
    case Drag::BandResize: {
        const double h = qMax(0.0, snap(mm.y() - bandBody(m_dragBand).top()));
        // qFuzzyCompare cannot compare against zero, so both heights are shifted by 1; an
        // unchanged height pushes no command.
        if (!qFuzzyCompare(h + 1, m_dragBand->height + 1))
            m_doc.push(new SetPropertyCommand(m_doc, {PropertyTarget(m_dragBand)},
                                              *findDesignProperty(QStringLiteral("band.height")),
                                              h));
        break;
    }
    case Drag::Rubber: {
        const QRectF area = normalizedRect(m_pressMm, mm);
        QList<ReportObject *> sel = m_rubberBase;
        for (const BandBox &b : bandBoxes()) {
            for (const auto &o : b.band->objects) {
                const QRectF r = o->geometry.translated(b.body.topLeft());
                // The 0.01 mm padding keeps lines with zero width or height, whose rectangles are
                // empty, from being missed by intersects.
                if (area.intersects(r.adjusted(0, 0, 0.01, 0.01)) && !sel.contains(o.get()))
                    sel.append(o.get());
            }
        }
        // A rubber drag over empty space with nothing selected before leaves the selection alone.
        if (!sel.isEmpty() || !m_rubberBase.isEmpty())
            selectObjects(sel);
        break;
    }
    case Drag::Create: {
        const QRectF body = bandBody(m_dragBand);
        // The press point's y is clamped to the body's top, so a press on the caption starts at
        // the band's first line.
        const QPointF a(snap(m_pressMm.x() - body.left()),
                        snap(qMax(0.0, m_pressMm.y() - body.top())));
        const QPointF b(snap(mm.x() - body.left()), snap(mm.y() - body.top()));
        QRectF r = normalizedRect(a, b);
        // A drag under 1 mm in both directions counts as a click and gets a default size from the
        // table, indexed by the tool's number; a dragged line is forced horizontal or vertical by
        // its larger extent.
        if (r.width() < 1 && r.height() < 1) {
            // A click: the object's usual size.
            const QSizeF sizes[] = {{0, 0}, {30, 6}, {40, 0}, {30, 15}, {30, 20}};
            r.setSize(sizes[static_cast<int>(m_tool)]);
        } else if (m_tool == Tool::Line) {
            if (r.width() >= r.height())
                r.setHeight(0);
            else
                r.setWidth(0);
        }
        insertObject(m_tool, m_dragBand, r);
        // Each insertion returns to the Select tool.
        setTool(Tool::Select);
        break;
    }
    case Drag::None:
    case Drag::Pending:
        break;
    }
    viewport()->update();
    updateRulers();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPointF mm = toPage(event->position());
    if (ReportObject *o = objectAt(mm)) {
        selectObjects({o});
        emit objectDoubleClicked(o);
    } else if (ReportBand *b = bandAt(mm)) {
        selectBand(b);
        emit bandDoubleClicked(b);
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // Arrows step by the grid when snapping and 1 mm otherwise; Ctrl steps 0.1 mm, and Shift
    // resizes instead of moving.
    double step = m_snap ? m_grid : 1.0;
    if (event->modifiers() & Qt::ControlModifier)
        step = 0.1;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Escape:
        // Escape first cancels a drag, then drops a drawing tool, then clears the selection.
        if (m_drag != Drag::None) {
            m_drag = Drag::None;
            viewport()->update();
        } else if (m_tool != Tool::Select) {
            setTool(Tool::Select);
        } else {
            clearSelection();
        }
        return;
    case Qt::Key_Tab: {
        // The next object of the band.
        ReportBand *band = currentBand();
        if (!band || band->objects.empty())
            break;
        size_t next = 0;
        if (!m_selection.isEmpty()) {
            const int i = m_doc.objectIndex(m_selection.first());
            // Wraps to the first object after the last; with no selection Tab starts at the first
            // object of the current band.
            next = static_cast<size_t>(i + 1) % band->objects.size();
        }
        selectObjects({band->objects[next].get()});
        return;
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Arrows with nothing selected, and any key handled here without a step, go to the scroll
    // area, which scrolls.
    if (dx == 0 && dy == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (m_selection.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // A new merge key for each real press, the same one for its auto-repeats.
    if (!event->isAutoRepeat())
        ++m_nudgeKey;
    if (resize)
        resizeSelection(dx, dy, m_nudgeKey);
    else
        moveSelection(dx, dy, m_nudgeKey);
}

bool DesignCanvas::event(QEvent *event)
{
    // Tab steps through the objects instead of leaving the canvas.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void DesignCanvas::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl with the wheel zooms by 1.25 up or 0.8 down per event, e.g. 1 becomes 1.25 then
        // 1.5625; without Ctrl the wheel scrolls.
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ------------------------------------------------------------------ dropping fields

void DesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only field drags from the data tree are accepted, and only while insertion is allowed.
    if (!insertBanned() && event->mimeData()->hasFormat(QLatin1String(DataTree::FieldMimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // While moving, a field drag is accepted only over a band, so the cursor shows where a drop
    // would fail.
    if (!insertBanned() && event->mimeData()->hasFormat(QLatin1String(DataTree::FieldMimeType))
        && bandAt(toPage(event->position())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent *event)
{
    QString dataSet;
    QString alias;
    // A drop whose mime data does not decode into a data set and alias is refused.
    if (insertBanned() || !DataTree::decodeField(event->mimeData(), &dataSet, &alias)) {
        event->ignore();
        return;
    }
    // Focus moves to the canvas after a successful drop so the new field can be moved with the
    // keys at once.
    if (dropField(dataSet, alias, toPage(event->position()))) {
        event->acceptProposedAction();
        setFocus(Qt::OtherFocusReason);
    } else {
        event->ignore();
    }
}

} // namespace kx
