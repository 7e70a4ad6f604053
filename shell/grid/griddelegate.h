#pragma once

#include <QStyledItemDelegate>

namespace kx {

class GridColumn;
class GridView;

// Paints the cells of a grid view in the grid style (after the custom-draw callbacks had their
// say), draws the buttons of ellipsis and popup cells, reacts to clicks on them and on action
// cells, and gives each column the in-place editor of its kind.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridView *view);

    static QRect buttonRect(const QRect &cell);
    bool buttonShown(const GridColumn *column, int row) const;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent,
                          const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor,
                              const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void paintFooterCell(QPainter *painter,
                         const QStyleOptionViewItem &option,
                         const QModelIndex &index) const;
    QVariant editorValue(QWidget *editor, const GridColumn *column, bool *ok) const;

    GridView *m_view;
};

} // namespace kx
