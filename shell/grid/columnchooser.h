#pragma once

#include <QListWidget>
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

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    GridView *m_view;
};

// The small window of a grid view that lists its hidden columns ("never" columns are not
// offered): dragging a column from it into the header shows the column, dragging a header into
// it hides the column.
class ColumnChooser : public QWidget
{
    Q_OBJECT
public:
    explicit ColumnChooser(GridView *view);
    QStringList captions() const; // as listed
    ColumnChooserList *list() const { return m_list; }
    void refresh();

private:
    GridView *m_view;
    ColumnChooserList *m_list;
};

} // namespace kx
