#pragma once

#include <QTreeView>

namespace kx {

class GridView;

// The rows area of a grid view: data rows through the grid delegate, group rows drawn across the
// whole width with their expander, a row indicator in front of the focused row, cell hints for
// texts that do not fit, and Enter moving on to the next cell.
class GridTree : public QTreeView
{
    Q_OBJECT
public:
    explicit GridTree(GridView *view);

    void moveToNextCell();
    // Ends an open cell editor, storing its value into the model when commit is set.
    void finishEditing(bool commit);
    bool isEditing() const { return state() == EditingState; }
    int firstVisibleColumn() const;
    QRect cellRect(const QModelIndex &index) const { return visualRect(index); }
    // Never squeezed below the header and kMinimumRows rows, so that a detail under other
    // levels still shows some of its rows.
    QSize minimumSizeHint() const override;
    static constexpr int kMinimumRows = 3;

protected:
    void drawRow(QPainter *painter,
                 const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void
    drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool viewportEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    GridView *m_gridView;
};

} // namespace kx
