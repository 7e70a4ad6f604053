/*
 * A non-editable combo box whose drop-down is a multi-column tree over a model copied from a
 * dataset. load() fills the model, one entry per dataset row. The first item of each entry keeps
 * the row number and the key field's value under two custom roles. Entry lookups, the chosen key
 * and the chosen row are all read from those roles. A user's activation and the choose...() calls
 * both emit closeUp with the entry's dataset row. When the popup shows, it is widened to fit its
 * columns and gets a size grip, which an event filter keeps in the popup's corner.
 */
#include "production/lookupbox.h"

#include "data/dataset.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStandardItemModel>
#include <QTreeView>

namespace kx {

namespace {
// Custom roles, kept on column 0 only, above Qt::UserRole so they do not collide with the display
// text.
constexpr int kRowRole = Qt::UserRole + 1;
constexpr int kKeyRole = Qt::UserRole + 2;
} // namespace

LookupBox::LookupBox(const QList<Column> &columns, const QString &keyField, QWidget *parent)
    : QComboBox(parent)
    , m_columns(columns)
    , m_keyField(keyField)
    , m_model(new QStandardItemModel(this))
    , m_view(new QTreeView(this))
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionsMovable(false);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QStringList captions;
    for (const Column &c : m_columns)
        captions << (c.caption.isEmpty() ? c.field : c.caption);
    m_model->setHorizontalHeaderLabels(captions);
    setModel(m_model);
    setView(m_view); // after setModel: the view shows the box's model
    setModelColumn(0);
    // Starts with no entry chosen, so keyValue() is invalid and chosenRow() is -1.
    setCurrentIndex(-1);
    // activated fires only on a user's choice, not on setCurrentIndex; choose() emits closeUp
    // itself for the programmatic path.
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int entry) { emit closeUp(entryRow(entry)); });
}

int LookupBox::columnOf(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void LookupBox::load(const Dataset &rows)
{
    clearList();
    if (!rows.isActive())
        return;
    const int key = rows.fieldIndex(m_keyField);
    for (int r = 0; r < rows.recordCount(); ++r) {
        QList<QStandardItem *> items;
        for (const Column &c : m_columns) {
            const int f = rows.fieldIndex(c.field);
            // A column whose field the dataset lacks shows empty cells rather than failing the
            // load.
            auto *item = new QStandardItem(f >= 0 ? rows.displayText(r, f) : QString());
            item->setEditable(false);
            items << item;
        }
        items.first()->setData(r, kRowRole);
        // Without the key field, every entry's key is an invalid QVariant.
        items.first()->setData(key >= 0 ? rows.valueAt(r, key) : QVariant(), kKeyRole);
        m_model->appendRow(items);
    }
    setCurrentIndex(-1);
}

void LookupBox::clearList()
{
    m_model->removeRows(0, m_model->rowCount());
    setCurrentIndex(-1);
}

void LookupBox::clearChoice()
{
    setCurrentIndex(-1);
}

int LookupBox::entryCount() const
{
    return m_model->rowCount();
}

QString LookupBox::entryText(int entry, const QString &field) const
{
    const int c = columnOf(field);
    const QStandardItem *item = c >= 0 ? m_model->item(entry, c) : nullptr;
    return item ? item->text() : QString();
}

QVariant LookupBox::entryKey(int entry) const
{
    const QStandardItem *item = m_model->item(entry, 0);
    return item ? item->data(kKeyRole) : QVariant();
}

int LookupBox::entryRow(int entry) const
{
    const QStandardItem *item = m_model->item(entry, 0);
    // An entry outside the model gives -1, the same as no choice.
    return item ? item->data(kRowRole).toInt() : -1;
}

QStringList LookupBox::captions() const
{
    QStringList out;
    for (int c = 0; c < m_model->columnCount(); ++c)
        out << m_model->headerData(c, Qt::Horizontal).toString();
    return out;
}

QVariant LookupBox::keyValue() const
{
    return currentIndex() >= 0 ? entryKey(currentIndex()) : QVariant();
}

int LookupBox::chosenRow() const
{
    return currentIndex() >= 0 ? entryRow(currentIndex()) : -1;
}

void LookupBox::choose(int entry)
{
    setCurrentIndex(entry);
    emit closeUp(entryRow(entry));
}

bool LookupBox::chooseKey(const QVariant &key)
{
    for (int e = 0; e < entryCount(); ++e) {
        // The first entry whose stored key compares equal as a QVariant is chosen.
        if (entryKey(e) == key) {
            choose(e);
            return true;
        }
    }
    return false;
}

bool LookupBox::chooseText(const QString &field, const QString &text)
{
    for (int e = 0; e < entryCount(); ++e) {
        // Compares the displayed text exactly, so a formatted value must be given as it is shown.
        if (entryText(e, field) == text) {
            choose(e);
            return true;
        }
    }
    return false;
}

void LookupBox::showPopup()
{
    // The drop-down is as wide as its columns need (at least as wide as the box).
    int width = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        m_view->resizeColumnToContents(c);
        width += m_view->columnWidth(c);
    }
    // Example: columns of 80 and 120 pixels, a 15-pixel scroll bar and a 1-pixel frame give 200 +
    // 15 + 2 + 4 = 221; in a 250-pixel box the list is 250 wide.
    width += m_view->verticalScrollBar()->sizeHint().width() + 2 * m_view->frameWidth() + 4;
    m_view->setMinimumWidth(qMax(width, this->width()));
    QComboBox::showPopup();
    // The container is the popup frame QComboBox wraps around the view; it only exists after
    // showPopup.
    QWidget *container = m_view->parentWidget();
    if (!container)
        return;
    // The grip and the filter are set up on the first showing only, and reused afterwards.
    if (!m_grip) {
        m_grip = new QSizeGrip(container);
        container->installEventFilter(this);
    }
    m_grip->resize(m_grip->sizeHint());
    m_grip->move(container->width() - m_grip->width(), container->height() - m_grip->height());
    m_grip->raise();
    m_grip->show();
}

bool LookupBox::eventFilter(QObject *watched, QEvent *event)
{
    // The grip is moved back to the corner whenever the container is resized, including when the
    // grip itself resizes it.
    if (m_grip && watched == m_view->parentWidget() && event->type() == QEvent::Resize) {
        auto *container = static_cast<QWidget *>(watched);
        m_grip->move(container->width() - m_grip->width(), container->height() - m_grip->height());
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace kx
