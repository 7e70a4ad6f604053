#pragma once

#include "reports/engine/pagedocument.h"

#include <QAbstractScrollArea>

namespace kx {

// Shows the pages of a prepared report one under the other on a grey desk, at a zoom where 1.0
// is the paper's real size on the screen. Only the pages in view are painted.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class FitMode { None, PageWidth, WholePage };

    explicit PageView(QWidget *parent = nullptr);

    void setDocument(const PageDocument *doc); // not owned; nullptr shows nothing
    const PageDocument *document() const { return m_doc; }
    // While a report is being prepared: only its first `count` pages are shown (-1: all); the
    // document may be another object holding the same pages and more. Keeps the view where it
    // is.
    void setAvailablePages(const PageDocument *doc, int count);
    int shownPages() const { return static_cast<int>(m_pageRects.size()); }

    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 0.1 .. 8; leaves fitting
    FitMode fitMode() const { return m_fit; }
    void setFitMode(FitMode mode);

    int currentPage() const; // 0-based, the page at the top of the view
    void scrollToPage(int page);
    // Marks a text item (after a search) and scrolls it into view; an invalid hit clears.
    void setHighlight(const PageHit &hit);
    PageHit highlight() const { return m_highlight; }

    double pxPerMm() const;
    QRectF pageRect(int page) const; // in content coordinates (before scrolling)

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void relayout(int from = 0);
    void applyFit();
    int pagesToShow() const;

    const PageDocument *m_doc = nullptr;
    int m_available = -1;
    double m_zoom = 1.0;
    FitMode m_fit = FitMode::None;
    PageHit m_highlight;
    QList<QRectF> m_pageRects;
    QSizeF m_contentSize;
    int m_lastPage = -1;
};

} // namespace kx
