/*
 * Shows a grid view's grouping as a row of boxes and turns mouse and drag actions on that row into
 * grouping changes. No group list is kept here: geometry, painting and hit tests all read
 * m_view->grouping() again, and itemRect is the one source of box positions that itemAt,
 * dropPositionAt and paintEvent share. A left press records the box under the cursor. Moving past
 * the drag distance then starts a column drag tagged "groupbox", while releasing on the same box
 * flips that group's order. Drops decode a column from the mime data and pass it to the view with
 * an insertion index.
 */
#include "shell/grid/groupbybox.h"

#include "shell/grid/gridcolumnmime.h"
#include "shell/grid/gridstyles.h"
#include "shell/grid/gridview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace kx {

GroupByBox::GroupByBox(GridView *view)
    : QWidget(view)
    , m_view(view)
{
    // Without this, the drag-enter, drag-move and drop handlers below are never called.
    setAcceptDrops(true);
    setAutoFillBackground(false);
}

QString GroupByBox::emptyText()
{
    return QStringLiteral("Drag a column header here to group by that column");
}

QSize GroupByBox::sizeHint() const
{
    // The height grows 6 pixels for each group after the first, matching the stair step in
    // itemRect; three groups give font height + 12 + 12.
    const int rows = std::max<int>(1, int(m_view->grouping().size()));
    return QSize(200, fontMetrics().height() + 12 + (rows - 1) * 6);
}

QRect GroupByBox::itemRect(int position) const
{
    const QList<GridSortDecl> groups = m_view->grouping();
    QFont f = font();
    f.setBold(true);
    const QFontMetrics fm(f);
    int x = 6;
    for (int i = 0; i < groups.size(); ++i) {
        const GridColumn *c = m_view->column(groups[i].field);
        // The width is the bold caption plus 26 pixels for padding and the order arrow. A field
        // with no matching column shows its raw field name.
        const int w = fm.horizontalAdvance(c ? c->caption() : groups[i].field) + 26;
        // Each box sits 6 pixels lower than the one before and 8 pixels to its right, forming a
        // staircase; the third box starts at y = 16.
        const QRect r(x, 4 + i * 6, w, fm.height() + 4);
        if (i == position)
            return r;
        x += w + 8;
    }
    // A position out of range gives a null rect, which contains no point, so itemAt skips it.
    return QRect();
}

int GroupByBox::itemAt(const QPoint &pos) const
{
    for (int i = 0; i < m_view->grouping().size(); ++i)
        if (itemRect(i).contains(pos))
            return i;
    return -1;
}

int GroupByBox::dropPositionAt(int x) const
{
    // Returns the insertion index for a drop: the first box whose centre lies right of x, or n to
    // append when x is past every centre.
    const int n = int(m_view->grouping().size());
    for (int i = 0; i < n; ++i)
        if (x < itemRect(i).center().x())
            return i;
    return n;
}

void GroupByBox::paintEvent(QPaintEvent *)
{
    const GridStyleSheet &st = gridStyle();
    QPainter p(this);
    p.fillRect(rect(), st.groupByBox);
    const QList<GridSortDecl> groups = m_view->grouping();
    if (groups.isEmpty()) {
        p.setPen(QColor(0x5a4a00));
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, emptyText());
        return;
    }
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    for (int i = 0; i < groups.size(); ++i) {
        const QRect r = itemRect(i);
        if (i > 0) {
            const QRect prev = itemRect(i - 1);
            p.setPen(st.header);
            p.drawLine(prev.right() + 1, prev.center().y(), r.left() - 1, prev.center().y());
            p.drawLine(r.left() - 4, prev.center().y(), r.left() - 4, r.top());
        }
        p.fillRect(r, st.header);
        p.setPen(st.headerText);
        const GridColumn *c = m_view->column(groups[i].field);
        p.drawText(r.adjusted(6, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   c ? c->caption() : groups[i].field);
        const QPoint m(r.right() - 9, r.center().y());
        // The triangle points up for ascending and down for descending.
        const bool up = groups[i].order == Qt::AscendingOrder;
        const QPoint tri[3] = {QPoint(m.x() - 4, up ? m.y() + 2 : m.y() - 2),
                               QPoint(m.x() + 4, up ? m.y() + 2 : m.y() - 2),
                               QPoint(m.x(), up ? m.y() - 3 : m.y() + 3)};
        p.setBrush(st.headerText);
        p.setPen(Qt::NoPen);
        p.drawPolygon(tri, 3);
        p.setBrush(Qt::NoBrush);
    }
}

void GroupByBox::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a box arms a drag or a click; any other press stores -1.
    m_pressed = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
}

void GroupByBox::mouseMoveEvent(QMouseEvent *event)
{
    // A drag starts only while the left button is held and the cursor has moved at least the
    // platform drag distance from the press.
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength()
            < QApplication::startDragDistance())
        return;
    const GridColumn *c = m_view->column(m_view->grouping().value(m_pressed).field);
    // The press is disarmed before the drag, so the release after exec does not also count as a
    // click.
    m_pressed = -1;
    if (!c)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(GridColumnMime::create(m_view, c->index(), QStringLiteral("groupbox")));
    drag->exec(Qt::MoveAction);
}

void GroupByBox::mouseReleaseEvent(QMouseEvent *event)
{
    const int item = itemAt(event->position().toPoint());
    // A click counts only when the release lands on the box that was pressed. It regroups that
    // field at the same index with the order reversed.
    if (m_pressed >= 0 && item == m_pressed) {
        const GridSortDecl g = m_view->grouping().value(item);
        m_view->groupBy(g.field, item,
                        g.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    m_pressed = -1;
}

void GroupByBox::contextMenuEvent(QContextMenuEvent *event)
{
    // Ungroup is offered only when the right-click hit a box. The field is captured by value, so
    // the action still names it when triggered.
    const int item = itemAt(event->pos());
    QMenu menu(this);
    if (item >= 0) {
        const QString field = m_view->grouping().value(item).field;
        menu.addAction(QStringLiteral("Ungroup"), this, [this, field] { m_view->ungroup(field); });
    }
    QAction *clear = menu.addAction(QStringLiteral("Clear Grouping"), this,
                                    [this] { m_view->clearGrouping(); });
    // Clear Grouping is always listed but is disabled when there are no groups.
    clear->setEnabled(!m_view->grouping().isEmpty());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Expand All"), this, [this] { m_view->expandAll(); });
    menu.addAction(QStringLiteral("Collapse All"), this, [this] { m_view->collapseAll(); });
    menu.exec(event->globalPos());
}

void GroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering runs the same check as moving, so acceptance is decided the same way throughout the
    // drag.
    dragMoveEvent(event);
}

void GroupByBox::dragMoveEvent(QDragMoveEvent *event)
{
    int column = -1;
    // Accepts only data that decodes to a column of this view whose declaration is groupable.
    if (GridColumnMime::decode(event->mimeData(), m_view, &column)
        && m_view->columnAt(column)->decl().groupable)
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupByBox::dropEvent(QDropEvent *event)
{
    int column = -1;
    if (!GridColumnMime::decode(event->mimeData(), m_view, &column)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop x picks the insertion index through dropPositionAt.
    m_view->dropColumn(m_view->columnAt(column), QStringLiteral("groupbox"),
                       dropPositionAt(event->position().toPoint().x()));
}

} // namespace kx
