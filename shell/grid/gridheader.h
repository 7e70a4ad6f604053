#pragma once

#include <QHeaderView>
#include <QVector>

class QLineEdit;
class QTimer;

namespace kx {

class GridView;

// The column header of a grid view in the grid style. A click sorts (Shift adds the column to
// the sorting, Ctrl removes it), dragging a header moves the column, groups by it (dropped on
// the group-by box) or hides it (dropped on the column chooser); columns dragged from those two
// drop here to be shown again. Below the captions sits the filter row, one box per column.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(GridView *view);

    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const { return m_filterRow; }
    QLineEdit *filterEditor(int column) const;
    void setFilterEditorText(int column, const QString &text);
    void syncFilterEditors();
    int captionHeight() const;
    // Visual position a column dropped at x would take.
    int dropPositionAt(int x) const;

signals:
    void filterEdited(int column, const QString &text);

protected:
    QSize sizeHint() const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int handleAt(const QPoint &pos) const;
    void ensureFilterEditors();
    void startDrag(int logicalIndex);

    GridView *m_view;
    bool m_filterRow = false;
    QVector<QLineEdit *> m_filters;
    QTimer *m_filterTimer;
    QVector<int> m_pendingFilters;
    int m_pressed = -1;
    QPoint m_pressPos;
    int m_dropPosition = -1;
};

} // namespace kx
