/*
 * Provides the floating window that lists a grid view's hidden columns, and the list inside it
 * that trades columns with the view's header by drag and drop. The list starts drags that carry
 * the column's model index with the origin "chooser". It accepts drops only when they decode
 * against its own view and come from somewhere other than itself, and hands such a column back to
 * the view through dropColumn. ColumnChooser rebuilds the list from chooserColumnNames whenever
 * its view signals arrangementChanged, and setView moves that one connection from view to view.
 */
#include "shell/grid/columnchooser.h"

#include "shell/grid/gridcolumnmime.h"
#include "shell/grid/gridview.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kx {

ColumnChooserList::ColumnChooserList(GridView *view, QWidget *parent)
    : QListWidget(parent)
    , m_view(view)
{
    // Drop events reach the viewport rather than the list itself, so both must accept drops.
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// The supported actions are ignored: every drag is a move whose column index comes from the
// UserRole that refresh stored on the item.
void ColumnChooserList::startDrag(Qt::DropActions)
{
    QListWidgetItem *item = currentItem();
    if (!item || !m_view)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(GridColumnMime::create(m_view, item->data(Qt::UserRole).toInt(),
                                             QStringLiteral("chooser")));
    drag->exec(Qt::MoveAction);
}

void ColumnChooserList::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering runs the same test as moving, so a drag refused on entry never reaches dropEvent.
    dragMoveEvent(event);
}

void ColumnChooserList::dragMoveEvent(QDragMoveEvent *event)
{
    int column = -1;
    QString origin;
    // Refuses drags that started in this list and columns whose visibility is Never, so the list
    // never takes back its own items and never offers a Never column.
    if (m_view && GridColumnMime::decode(event->mimeData(), m_view, &column, &origin)
        && origin != QLatin1String("chooser") && m_view->columnAt(column)->canBeShown())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ColumnChooserList::dropEvent(QDropEvent *event)
{
    int column = -1;
    QString origin;
    if (!m_view || !GridColumnMime::decode(event->mimeData(), m_view, &column, &origin)
        || origin == QLatin1String("chooser")) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Position -1 leaves it to dropColumn where the column goes for the "chooser" origin.
    m_view->dropColumn(m_view->columnAt(column), QStringLiteral("chooser"), -1);
}

ColumnChooser::ColumnChooser(GridView *view, QWidget *window)
    : QWidget(window ? window : view->window(), Qt::Tool)
    , m_list(new ColumnChooserList(view, this))
{
    setObjectName((view ? view->objectName() : QString()) + QStringLiteral("ColumnChooser"));
    setWindowTitle(QStringLiteral("Customize"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *hint = new QLabel(QStringLiteral("Drag a column into the header to show it,\n"
                                           "or a header here to hide it."),
                            this);
    layout->addWidget(hint);
    layout->addWidget(m_list);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(220, 300);
    // Called last so the list is filled and the arrangement connection made once the widgets
    // exist.
    setView(view);
}

void ColumnChooser::setView(GridView *view)
{
    // Only the same non-null view returns early; a null view always runs through, so the list is
    // cleared and the old connection dropped.
    if (view == m_view && view)
        return;
    // Dropping the previous connection keeps a chooser from refreshing for two views at once.
    disconnect(m_arrangement);
    m_view = view;
    m_list->setView(view);
    if (view)
        m_arrangement = connect(view, &GridView::arrangementChanged, this, &ColumnChooser::refresh);
    refresh();
}

void ColumnChooser::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ColumnChooser::refresh()
{
    // Cleared first, so with no view the list stays empty.
    m_list->clear();
    if (!m_view)
        return;
    const QStringList names = m_view->chooserColumnNames();
    for (const QString &name : names) {
        const GridColumn *c = m_view->column(name);
        auto *item = new QListWidgetItem(c->caption(), m_list);
        // The model column index, read back by startDrag.
        item->setData(Qt::UserRole, c->index());
    }
    // Sorted by caption, so captions() returns the names in alphabetical order, not the view's
    // order.
    m_list->sortItems();
}

QStringList ColumnChooser::captions() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

} // namespace kx
