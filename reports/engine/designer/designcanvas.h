#pragma once

#include "reports/engine/designerbans.h"
#include "reports/engine/reportdocument.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>

#include <memory>

namespace kx {

class DesignDocument;
class DesignRuler;
class TextMeasure;

// The page being designed at its true size (zoom 1 is the paper's size on the screen), with
// rulers in millimetres and a snap grid. Bands lie one under the other inside the margins, each
// with a caption strip above its area; objects are drawn as the report draws them, with their
// expressions as written. Mouse and keyboard select, move, resize and create objects, resize
// bands and take fields dropped from the data tree. Every change goes through the document's
// undo stack.
class DesignCanvas : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Tool { Select, Text, Line, Rect, Picture };
    enum class Align { Left, HCenter, Right, Top, VCenter, Bottom, SameWidth, SameHeight };

    // Height of a band's caption strip, mm.
    static constexpr double CaptionHeight = 5.0;

    explicit DesignCanvas(DesignDocument &doc, QWidget *parent = nullptr);
    ~DesignCanvas() override;

    // ---- view
    int pageIndex() const { return m_pageIndex; }
    ReportPage *page() const;
    void setPageIndex(int index);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom); // 0.25 .. 8
    void zoomToPageWidth();
    double pxPerMm() const;
    double gridSize() const { return m_grid; }
    void setGridSize(double mm);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool on);
    Tool tool() const { return m_tool; }
    void setTool(Tool tool);
    void setBans(DesignerBans bans) { m_bans = bans; }

    // ---- geometry, millimetres on the page
    struct BandBox
    {
        ReportBand *band = nullptr;
        QRectF caption;
        QRectF body;
    };
    QList<BandBox> bandBoxes() const;
    QRectF bandBody(const ReportBand *band) const;
    QRectF objectRect(const ReportObject *object) const;
    QSizeF pageExtent() const; // the paper, longer when the bands need more room
    QPointF toView(const QPointF &mm) const; // viewport pixels
    QPointF toPage(const QPointF &view) const;
    ReportBand *bandAt(const QPointF &mm, bool withCaption = true) const;
    ReportObject *objectAt(const QPointF &mm) const;
    double snap(double mm) const;
    // Scrolls so that an area of the page (mm) is in view.
    void ensureVisible(const QRectF &mm);

    // ---- selection
    QList<ReportObject *> selectedObjects() const { return m_selection; }
    // The band edits go to: the band clicked last or that of the selected objects.
    ReportBand *currentBand() const;
    void selectObjects(const QList<ReportObject *> &objects);
    void selectBand(ReportBand *band);
    void clearSelection();
    void selectAll(); // every object of the current band, or of the page

    // ---- editing (through commands)
    ReportObject *insertObject(Tool kind, ReportBand *band, const QRectF &geometry);
    ReportObject *dropField(const QString &dataSet, const QString &alias, const QPointF &mm);
    // Steps with the same merge key (a held-down arrow key) are one undo step; 0 never merges.
    void moveSelection(double dx, double dy, int mergeKey = 0);
    void resizeSelection(double dw, double dh, int mergeKey = 0);
    void alignSelection(Align how);
    void deleteSelection();
    void copySelection();
    void cutSelection();
    bool canPaste() const;
    void paste();
    void bringToFront();
    void sendToBack();

    static const char *const ObjectsMimeType;

signals:
    void selectionChanged();
    void zoomChanged(double zoom);
    void toolChanged(Tool tool);
    void cursorMoved(const QString &where); // "Lines  x 12.5  y 3.0 mm"
    void objectDoubleClicked(ReportObject *object);
    void bandDoubleClicked(ReportBand *band);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class DesignRuler;
    enum class Drag { None, Pending, Move, Resize, BandResize, Rubber, Create };

    void documentChanged();
    void relayout();
    void updateRulers();
    QPointF origin() const; // viewport pixels of the page's top left
    QList<QRectF> handleRects(const QRectF &viewRect) const;
    int handleAt(const QPointF &view) const;
    ReportBand *bandEdgeAt(const QPointF &view) const;
    void paintBand(QPainter &p, const BandBox &box);
    void paintObject(QPainter &p, const ReportObject &o, const QRectF &mm);
    void paintGrid(QPainter &p, const QRectF &body);
    QImage imageOf(const PictureObject &picture);
    bool insertBanned() const { return m_bans.testFlag(DesignerBan::InsertObjects); }
    void finishMove(const QPointF &mm);
    QRectF resizedRect(const QPointF &mm) const;
    QPointF moveDelta(const QPointF &mm, ReportBand **target) const;
    void setCursorFor(const QPointF &view);

    DesignDocument &m_doc;
    int m_pageIndex = 0;
    double m_zoom = 1.0;
    double m_grid = 1.0;
    bool m_snap = true;
    bool m_showGrid = true;
    Tool m_tool = Tool::Select;
    DesignerBans m_bans;
    QList<ReportObject *> m_selection;
    ReportBand *m_band = nullptr;
    std::unique_ptr<TextMeasure> m_measure;
    QHash<const ReportObject *, QPair<QByteArray, QImage>> m_images;
    DesignRuler *m_hRuler = nullptr;
    DesignRuler *m_vRuler = nullptr;
    QPointF m_mouseMm {-1, -1};

    // dragging
    Drag m_drag = Drag::None;
    QPoint m_pressView;
    QPointF m_pressMm;
    QPointF m_currentMm;
    ReportObject *m_anchor = nullptr;
    int m_handle = -1;
    ReportBand *m_dragBand = nullptr;
    QList<ReportObject *> m_rubberBase;
    int m_nudgeKey = 0;
};

} // namespace kx
