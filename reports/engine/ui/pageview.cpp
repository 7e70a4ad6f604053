/*
 * Stacks a document's pages vertically. relayout turns each page's size in millimetres into a
 * rectangle in content pixels (m_pageRects), scaled by pxPerMm. paintEvent draws only the
 * rectangles that meet the exposed area, shifted by the scroll bars. The zoom is either set
 * directly or derived by applyFit from the current page and the viewport size. Callers that change
 * the layout read currentPage before relayout and scroll back to it afterwards. setAvailablePages
 * lets the stack grow while a report is prepared, and m_lastPage makes currentPageChanged fire
 * only when the page near the top changes.
 */
#include "reports/engine/ui/pageview.h"

#include "reports/engine/pagepainter.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace kx {

namespace {

constexpr int kGap = 12; // px between pages and around them

} // namespace

PageView::PageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PageView"));
    // paintEvent fills the whole exposed area itself, so no background fill is needed and the
    // viewport can be marked opaque.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void PageView::setDocument(const PageDocument *doc)
{
    m_doc = doc;
    // -1 shows every page of the new document; the highlight and last page refer to the old one
    // and are cleared.
    m_available = -1;
    m_highlight = PageHit();
    m_lastPage = -1;
    applyFit();
    relayout();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(currentPage());
}

void PageView::setAvailablePages(const PageDocument *doc, int count)
{
    // Fitting is applied only when nothing was laid out yet, so the zoom does not jump while pages
    // arrive.
    const bool first = m_pageRects.isEmpty();
    m_doc = doc;
    m_available = count;
    if (first)
        applyFit();
    // Pages only arrive: lay out the new ones below those shown.
    const int shown = static_cast<int>(m_pageRects.size());
    // E.g. 3 pages shown and now 5: relayout(3) keeps rectangles 0 to 2. If fewer are to be shown
    // than before, the layout starts over from 0.
    relayout(pagesToShow() >= shown ? shown : 0);
    if (first)
        emit currentPageChanged(currentPage());
}

int PageView::pagesToShow() const
{
    if (!m_doc)
        return 0;
    // The available count never exceeds the document's own page count.
    return m_available < 0 ? m_doc->pageCount() : qMin(m_available, m_doc->pageCount());
}

double PageView::pxPerMm() const
{
    // Logical dots per inch over 25.4 mm per inch; e.g. zoom 1 at 96 dpi gives about 3.78 px per
    // mm.
    return m_zoom * logicalDpiX() / 25.4;
}

void PageView::setZoom(double zoom)
{
    // An explicit zoom always ends fitting, even when the value stays the same.
    m_fit = FitMode::None;
    const double z = qBound(0.1, zoom, 8.0);
    if (qFuzzyCompare(z, m_zoom))
        return;
    // The page is read before relayout moves the rectangles, then scrolled back into view.
    const int page = currentPage();
    m_zoom = z;
    relayout();
    scrollToPage(page);
    emit zoomChanged(m_zoom);
}

void PageView::setFitMode(FitMode mode)
{
    m_fit = mode;
    const int page = currentPage();
    applyFit();
    relayout();
    scrollToPage(page);
}

void PageView::applyFit()
{
    if (m_fit == FitMode::None || pagesToShow() == 0)
        return;
    // The current page's size decides; before any page is laid out currentPage is -1 and is
    // clamped to page 0.
    const QSizeF page = m_doc->pages.at(qBound(0, currentPage(), pagesToShow() - 1)).size;
    const double dpmm = logicalDpiX() / 25.4;
    // E.g. an 824 px wide viewport and A4 at 96 dpi: (824 - 24) / (210 * 3.78) gives about 1.008.
    const double w = (viewport()->width() - 2.0 * kGap) / (page.width() * dpmm);
    const double h = (viewport()->height() - 2.0 * kGap) / (page.height() * dpmm);
    // Page Width uses the width ratio alone; Whole Page takes the smaller ratio so the page fits
    // both ways.
    const double z = qBound(0.1, m_fit == FitMode::PageWidth ? w : qMin(w, h), 8.0);
    if (!qFuzzyCompare(z, m_zoom)) {
        m_zoom = z;
        emit zoomChanged(m_zoom);
    }
}

void PageView::relayout(int from)
{
    // Rectangles from `from` on are discarded and rebuilt; the earlier ones are kept as they are.
    from = qBound(0, from, static_cast<int>(m_pageRects.size()));
    m_pageRects.resize(from);
    // Laying out continues below the last kept page, and the widest width is recovered from the
    // previous content width.
    double y = from > 0 ? m_pageRects.last().bottom() + kGap : kGap;
    double widest = from > 0 ? m_contentSize.width() - 2 * kGap : 0;
    const double s = pxPerMm();
    const int count = pagesToShow();
    for (int i = from; i < count; ++i) {
        const QSizeF pageSize = m_doc->pages.at(i).size;
        const QSizeF size(pageSize.width() * s, pageSize.height() * s);
        m_pageRects.append(QRectF(QPointF(kGap, y), size));
        y += size.height() + kGap;
        widest = qMax(widest, size.width());
    }
    m_contentSize = QSizeF(widest + 2 * kGap, y);
    // Pages narrower than the view are centred.
    const double free = viewport()->width() - m_contentSize.width();
    for (QRectF &r : m_pageRects)
        r.moveLeft(free > 0 ? (viewport()->width() - r.width()) / 2 : kGap);
    // The scroll ranges are the content size minus the viewport, and never below 0.
    horizontalScrollBar()->setRange(0, qMax(0, qCeil(m_contentSize.width()) - viewport()->width()));
    verticalScrollBar()->setRange(0, qMax(0, qCeil(m_contentSize.height()) - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    viewport()->update();
}

QRectF PageView::pageRect(int page) const
{
    return page >= 0 && page < m_pageRects.size() ? m_pageRects.at(page) : QRectF();
}

int PageView::currentPage() const
{
    if (m_pageRects.isEmpty())
        return -1;
    // The page that covers a point a little below the top of the view.
    const double y = verticalScrollBar()->value() + qMin(viewport()->height() / 3.0, 60.0);
    for (int i = 0; i < m_pageRects.size(); ++i) {
        // The gap below a page still counts as that page.
        if (m_pageRects.at(i).bottom() + kGap >= y)
            return i;
    }
    // A probe point below every page means the last page.
    return static_cast<int>(m_pageRects.size()) - 1;
}

void PageView::scrollToPage(int page)
{
    if (page < 0 || page >= m_pageRects.size())
        return;
    // The page's top lands just below the gap above it.
    verticalScrollBar()->setValue(qRound(m_pageRects.at(page).top() - kGap));
    viewport()->update();
    // A scroll triggers scrollContentsBy, which may already have updated m_lastPage; this check
    // emits only if it has not.
    if (currentPage() != m_lastPage) {
        m_lastPage = currentPage();
        emit currentPageChanged(m_lastPage);
    }
}

void PageView::setHighlight(const PageHit &hit)
{
    m_highlight = hit;
    // Item rectangles are in millimetres from the page's top-left corner and are scaled into
    // content pixels here.
    if (hit.isValid() && m_doc && hit.page < pagesToShow()) {
        const PageItem &item = m_doc->pages.at(hit.page).items.at(static_cast<size_t>(hit.item));
        const QRectF page = pageRect(hit.page);
        const double s = pxPerMm();
        const QRectF r(page.left() + item.rect.left() * s, page.top() + item.rect.top() * s,
                       item.rect.width() * s, item.rect.height() * s);
        const int top = verticalScrollBar()->value();
        // The view scrolls only when the item is not wholly visible: vertically the item is
        // centred, horizontally its left edge is brought to the gap.
        if (r.top() < top || r.bottom() > top + viewport()->height())
            verticalScrollBar()->setValue(qRound(r.center().y() - viewport()->height() / 2.0));
        const int left = horizontalScrollBar()->value();
        if (r.left() < left || r.right() > left + viewport()->width())
            horizontalScrollBar()->setValue(qRound(r.left() - kGap));
    }
    viewport()->update();
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // The desk colour covers the exposed area first; with no document nothing else is drawn.
    painter.fillRect(event->rect(), QColor(0x80, 0x86, 0x8c));
    if (!m_doc)
        return;
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The exposed rectangle moved into content coordinates, to test which pages meet it.
    const QRectF visible = QRectF(event->rect()).translated(scroll);
    const double s = pxPerMm();
    for (int i = 0; i < m_pageRects.size(); ++i) {
        const QRectF r = m_pageRects.at(i);
        if (!r.intersects(visible))
            continue;
        const QRectF onScreen = r.translated(-scroll);
        // The shadow is drawn 3 px down and right, before the page, so the page covers all but its
        // offset edge.
        painter.fillRect(onScreen.translated(3, 3), QColor(0, 0, 0, 90));
        PagePainter::paintPage(painter, m_doc->pages.at(i), s, onScreen.topLeft());
        if (m_highlight.page == i) {
            const PageItem &item
                = m_doc->pages.at(i).items.at(static_cast<size_t>(m_highlight.item));
            const QRectF h(onScreen.left() + item.rect.left() * s,
                           onScreen.top() + item.rect.top() * s, item.rect.width() * s,
                           item.rect.height() * s);
            painter.fillRect(h, QColor(255, 200, 0, 90));
            painter.setPen(QPen(QColor(230, 120, 0), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(h);
        }
    }
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The page is read before the fit and relayout; it is scrolled back only when fitting, since
    // only then can the zoom have changed.
    const int page = currentPage();
    applyFit();
    relayout();
    if (m_fit != FitMode::None)
        scrollToPage(page);
}

void PageView::scrollContentsBy(int, int)
{
    // Everything is painted from the scroll bar values, so a scroll needs only a repaint and a
    // check of the current page.
    viewport()->update();
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        emit currentPageChanged(page);
    }
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Only the direction of the wheel counts: each event multiplies the zoom by 1.25 or by its
        // inverse 0.8, which setZoom then clamps.
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

} // namespace kx
