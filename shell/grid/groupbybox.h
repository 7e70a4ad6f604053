#pragma once

#include <QWidget>

namespace kx {

class GridView;

// The gold panel above a grid view's header: drag a header here to group by that column. Each
// grouped column shows as a box; a click on it reverses the group order, dragging it back to the
// header (or to the column chooser) ungroups it, dragging it along the panel reorders the groups.
class GroupByBox : public QWidget
{
    Q_OBJECT
public:
    explicit GroupByBox(GridView *view);

    QSize sizeHint() const override;
    // Never squeezed: a level short of room gives it from its rows, not from this box.
    QSize minimumSizeHint() const override { return sizeHint(); }
    QRect itemRect(int position) const;
    int dropPositionAt(int x) const;
    static QString emptyText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int itemAt(const QPoint &pos) const;

    GridView *m_view;
    int m_pressed = -1;
    QPoint m_pressPos;
};

} // namespace kx
