/*
 * Horizontal header of a grid view. It paints captions with sort marks, can show a row of filter
 * line edits beneath them, and turns a press on a caption into either a click reported to the view
 * or a column drag. Drops of column mime data go to the view's dropColumn with a visual position,
 * shown as a red bar while dragging. Filter edits are batched by a 250 ms timer before
 * filterEdited is emitted. Editors are placed again whenever sections resize or move, or when the
 * geometry or section count changes.
 */
#include "shell/grid/gridheader.h"

#include "shell/grid/gridcolumnmime.h"
#include "shell/grid/gridstyles.h"
#include "shell/grid/gridview.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTreeView>

namespace kx {

GridHeader::GridHeader(GridView *view)
    : QHeaderView(Qt::Horizontal, view)
    , m_view(view)
    , m_filterTimer(new QTimer(this))
{
    // Qt's own clicking and moving are off because the mouse handlers here do both.
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(20);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(250);
    connect(m_filterTimer, &QTimer::timeout, this, [this] {
        // The copy is taken and the list cleared before emitting, so an edit made by a handler
        // schedules a fresh batch.
        const QVector<int> pending = m_pendingFilters;
        m_pendingFilters.clear();
        for (int c : pending)
            if (QLineEdit *e = filterEditor(c))
                emit filterEdited(c, e->text());
    });
    auto sync = [this] {
        syncFilterEditors();
    };
    connect(this, &QHeaderView::sectionResized, this, sync);
    connect(this, &QHeaderView::sectionMoved, this, sync);
    connect(this, &QHeaderView::geometriesChanged, this, sync);
    connect(this, &QHeaderView::sectionCountChanged, this, sync);
}

int GridHeader::captionHeight() const
{
    return fontMetrics().height() + 10;
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The filter row adds one font height plus 8 below the captions.
    s.setHeight(captionHeight() + (m_filterRow ? fontMetrics().height() + 8 : 0));
    return s;
}

void GridHeader::setFilterRowVisible(bool visible)
{
    if (m_filterRow == visible)
        return;
    m_filterRow = visible;
    ensureFilterEditors();
    updateGeometry();
    syncFilterEditors();
    // The parent's updateGeometry runs later from the event loop instead of during this call.
    if (QWidget *p = parentWidget())
        QMetaObject::invokeMethod(
            p, [p] { p->updateGeometry(); }, Qt::QueuedConnection);
}

QLineEdit *GridHeader::filterEditor(int column) const
{
    return column >= 0 && column < m_filters.size() ? m_filters[column] : nullptr;
}

void GridHeader::setFilterEditorText(int column, const QString &text)
{
    ensureFilterEditors();
    if (QLineEdit *e = filterEditor(column))
        if (e->text() != text)
            e->setText(text);
}

void GridHeader::ensureFilterEditors()
{
    // Editors are created one per section as sections appear and are never removed, so list index
    // equals column.
    while (m_filters.size() < count()) {
        const int column = int(m_filters.size());
        auto *e = new QLineEdit(viewport());
        e->setFrame(false);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, gridStyle().footer);
        e->setPalette(p);
        e->setClearButtonEnabled(true);
        e->setPlaceholderText(QStringLiteral("\u2026"));
        e->setToolTip(QStringLiteral("Filter: text, or =, <>, <, <=, >, >= followed by a value"));
        // Each edit records its column once and restarts the 250 ms timer, so fast typing emits
        // once after a pause.
        connect(e, &QLineEdit::textEdited, this, [this, column] {
            if (!m_pendingFilters.contains(column))
                m_pendingFilters << column;
            m_filterTimer->start();
        });
        // Return fires the batch at once.
        connect(e, &QLineEdit::returnPressed, this, [this] { m_filterTimer->start(0); });
        m_filters << e;
    }
}

void GridHeader::syncFilterEditors()
{
    if (m_filters.isEmpty())
        return;
    const int top = captionHeight();
    const int h = height() - top;
    for (int c = 0; c < m_filters.size(); ++c) {
        QLineEdit *e = m_filters[c];
        const GridColumn *col = m_view->columnAt(c);
        // An editor shows only with the filter row on, for an existing visible column that has a
        // bound GridColumn, and when the band is more than 4 pixels tall.
        const bool shown = m_filterRow && c < count() && !isSectionHidden(c) && col
            && !col->isUnbound() && h > 4;
        e->setVisible(shown);
        if (shown)
            e->setGeometry(sectionViewportPosition(c) + 1, top + 1, sectionSize(c) - 2, h - 2);
    }
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const GridStyleSheet &st = gridStyle();
    painter->save();
    QRect caption = rect;
    caption.setHeight(captionHeight());
    painter->fillRect(caption, st.header);
    if (m_filterRow)
        painter->fillRect(QRect(rect.left(), caption.bottom() + 1, rect.width(),
                                rect.height() - caption.height()),
                          st.footer);
    painter->setPen(st.header.lighter(170));
    painter->drawLine(caption.topRight(), caption.bottomRight());
    int left = 4;
    if (auto *tree = qobject_cast<QTreeView *>(m_view->treeView()))
        if (tree->treePosition() == logicalIndex)
            left += tree->indentation() * (int(m_view->grouping().size()) + 1);
    int right = 4;
    // Sort mark: a triangle, with the priority when several columns sort.
    const GridColumn *col = m_view->columnAt(logicalIndex);
    const QList<GridSortDecl> sorting = m_view->sorting();
    // Each sorting entry whose field matches this column case-insensitively adds a mark. When
    // sorting by A then B, column B shows the number 2.
    for (int i = 0; col && i < sorting.size(); ++i) {
        if (sorting[i].field.compare(col->field(), Qt::CaseInsensitive) != 0)
            continue;
        // The triangle is centred 9 pixels from the caption's right edge and points up for
        // ascending order.
        const QPoint c(caption.right() - 9, caption.center().y());
        const bool up = sorting[i].order == Qt::AscendingOrder;
        const QPoint tri[3] = {QPoint(c.x() - 4, up ? c.y() + 2 : c.y() - 2),
                               QPoint(c.x() + 4, up ? c.y() + 2 : c.y() - 2),
                               QPoint(c.x(), up ? c.y() - 3 : c.y() + 3)};
        painter->setPen(Qt::NoPen);
        painter->setBrush(st.headerText);
        painter->drawPolygon(tri, 3);
        // Reserves 14 pixels for the triangle and 10 more for the number, so the caption elides
        // before reaching them.
        right += 14;
        if (sorting.size() > 1) {
            QFont small = font();
            small.setPointSizeF(small.pointSizeF() * 0.75);
            painter->setFont(small);
            painter->setPen(st.headerText);
            painter->drawText(QRect(c.x() - 18, caption.top(), 10, caption.height()),
                              Qt::AlignCenter, QString::number(i + 1));
            right += 10;
        }
    }
    QFont f = font();
    f.setBold(st.headerBold);
    painter->setFont(f);
    painter->setPen(st.headerText);
    const QString text
        = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const QRect tr = caption.adjusted(left, 0, -right, 0);
    painter->drawText(tr, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(f).elidedText(text, Qt::ElideRight, tr.width()));
    painter->restore();
}

void GridHeader::paintEvent(QPaintEvent *event)
{
    // The whole viewport is filled first so space past the last section matches the header colour.
    QPainter bg(viewport());
    bg.fillRect(viewport()->rect(), gridStyle().header);
    bg.end();
    QHeaderView::paintEvent(event);
    if (m_dropPosition < 0)
        return;
    // The drop marker defaults to the end of the last section, then moves to the first visible
    // section at or after the drop's visual position.
    int x = length() - offset();
    for (int v = m_dropPosition; v < count(); ++v) {
        const int l = logicalIndex(v);
        if (!isSectionHidden(l)) {
            x = sectionViewportPosition(l);
            break;
        }
    }
    QPainter p(viewport());
    p.fillRect(QRect(x - 1, 0, 3, height()), Qt::red);
}

int GridHeader::handleAt(const QPoint &pos) const
{
    // Resize handles exist only in the caption band.
    if (pos.y() >= captionHeight())
        return -1;
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this) + 1;
    int visual = visualIndexAt(pos.x());
    if (visual < 0)
        return -1;
    const int l = logicalIndex(visual);
    const int start = sectionViewportPosition(l);
    // Near a section's right edge the handle is its own; near its left edge it belongs to the
    // previous visible section.
    if (pos.x() > start + sectionSize(l) - grip)
        return l;
    if (pos.x() < start + grip)
        while (--visual >= 0)
            if (!isSectionHidden(logicalIndex(visual)))
                return logicalIndex(visual);
    return -1;
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A left press in the caption but off a handle is kept and accepted here. Presses on handles
    // and in the filter band go to QHeaderView for resizing.
    if (event->button() == Qt::LeftButton && handleAt(pos) < 0 && pos.y() < captionHeight()) {
        m_pressed = logicalIndexAt(pos);
        m_pressPos = pos;
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton)) {
        // The drag starts once the cursor moves the start-drag distance. m_pressed is cleared
        // first, so the release that follows is not treated as a click.
        if ((event->position().toPoint() - m_pressPos).manhattanLength()
            >= QApplication::startDragDistance()) {
            const int l = m_pressed;
            m_pressed = -1;
            startDrag(l);
        }
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed >= 0) {
        const int l = m_pressed;
        m_pressed = -1;
        // It only counts as a click when released over the same section.
        if (logicalIndexAt(event->position().toPoint()) == l)
            m_view->headerClicked(l, event->modifiers());
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on a handle goes to QHeaderView; elsewhere it counts as a press, so the
    // second click still reports a click.
    if (handleAt(event->position().toPoint()) >= 0)
        QHeaderView::mouseDoubleClickEvent(event);
    else
        mousePressEvent(event);
}

void GridHeader::startDrag(int logicalIndex)
{
    auto *drag = new QDrag(this);
    // The mime data names the column with the "header" source, and the pixmap is the caption's
    // image.
    drag->setMimeData(GridColumnMime::create(m_view, logicalIndex, QStringLiteral("header")));
    const QRect r(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex),
                  captionHeight());
    drag->setPixmap(viewport()->grab(r));
    drag->exec(Qt::MoveAction);
}

int GridHeader::dropPositionAt(int x) const
{
    const int v = visualIndexAt(x);
    if (v < 0)
        return x < 0 ? 0 : count();
    const int l = logicalIndex(v);
    // Past a section's midpoint the drop goes after it: for a section at 100 with width 80, x=150
    // exceeds 140 and gives v+1. Left of all sections it gives 0; past them it gives count().
    return x > sectionViewportPosition(l) + sectionSize(l) / 2 ? v + 1 : v;
}

void GridHeader::dragEnterEvent(QDragEnterEvent *event)
{
    int column = -1;
    // Only mime data that decodes for this view is accepted.
    if (GridColumnMime::decode(event->mimeData(), m_view, &column))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridHeader::dragMoveEvent(QDragMoveEvent *event)
{
    int column = -1;
    if (!GridColumnMime::decode(event->mimeData(), m_view, &column)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_dropPosition = dropPositionAt(event->position().toPoint().x());
    viewport()->update();
}

void GridHeader::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropPosition = -1;
    viewport()->update();
}

void GridHeader::dropEvent(QDropEvent *event)
{
    // The marker is cleared before the data is checked, so a refused drop also removes it.
    m_dropPosition = -1;
    viewport()->update();
    int column = -1;
    if (!GridColumnMime::decode(event->mimeData(), m_view, &column)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_view->dropColumn(m_view->columnAt(column), QStringLiteral("header"),
                       dropPositionAt(event->position().toPoint().x()));
}

} // namespace kx
