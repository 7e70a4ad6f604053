#pragma once

#include <QListWidget>
#include <QPointer>
#include <QWidget>

namespace kx {

class GridView;

// The list inside the column chooser: hidden columns to drag into the header, and a drop target
// for headers to hide.
class ColumnChooserList : public QListWidget
{
    Q_OBJECT
public:
    explicit ColumnChooserList(GridView *view, QWidget *parent);
    void setView(GridView *view) { m_view = view; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPointer<GridView> m_view;
};

// The small window of a grid view that lists its hidden columns ("never" columns are not
// offered): dragging a column from it into the header shows the column, dragging a header into
// it hides the column. A grid keeps one that follows its focused view. It closes with its Close
// button or Escape.
class ColumnChooser : public QWidget
{
    Q_OBJECT
public:
    // window: the window it floats over (the view's window when none is given).
    explicit ColumnChooser(GridView *view, QWidget *window = nullptr);
    GridView *view() const { return m_view; }
    void setView(GridView *view); // lists that view's hidden columns from now on
    QStringList captions() const; // as listed
    ColumnChooserList *list() const { return m_list; }
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<GridView> m_view;
    ColumnChooserList *m_list;
    QMetaObject::Connection m_arrangement;
};

} // namespace kx
