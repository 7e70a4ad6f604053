/*
 * Shows a work-order status field as a fixed five-entry combo box with drawn icons, bound through
 * FieldLink. showValue maps the stored text to an entry, and commit writes the chosen entry's text
 * back. m_changed is set only by a user's choice and cleared once a value is shown or written.
 */
#include "production/statusbox.h"

#include "data/dataset.h"
#include "data/prompter.h"
#include "data/fbclient.h"

#include <QPainter>
#include <QPixmap>

namespace kx {

QStringList DbStatusBox::statuses()
{
    return {QStringLiteral("ON QUEUE"), QStringLiteral("IN PROCESS"), QStringLiteral("COMPLETED"),
            QStringLiteral("ON HOLD"), QStringLiteral("CANCELED")};
}

QIcon DbStatusBox::statusIcon(int index)
{
    // Indexed without a check, so index must be 0 to 4.
    static const QColor colours[]
        = {QColor(0x3a, 0x7b, 0xd5), QColor(0xe0, 0x9b, 0x1a), QColor(0x2e, 0x9d, 0x4b),
           QColor(0x8a, 0x8a, 0x8a), QColor(0xc6, 0x32, 0x32)};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colours[index].darker(140));
    p.setBrush(colours[index]);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    if (index == 4) { // canceled: a cross
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    return QIcon(pm);
}

DbStatusBox::DbStatusBox(Dataset *ds, const QString &field, QWidget *parent)
    : QComboBox(parent)
    , FieldLink(ds, field)
{
    const QStringList items = statuses();
    for (int i = 0; i < items.size(); ++i)
        addItem(statusIcon(i), items[i]);
    setEditable(false);
    // activated fires only on a user's choice, not on setCurrentIndex, so showing a value never
    // marks a change.
    connect(this, &QComboBox::activated, this, [this] {
        m_changed = true;
        commit();
    });
    watch(this);
    refresh();
}

void DbStatusBox::showValue()
{
    const int index = statuses().indexOf(fieldValue().toString());
    // An unknown or empty status shows entry 0 and writes nothing.
    setCurrentIndex(index < 0 ? 0 : index);
    m_changed = false;
}

bool DbStatusBox::commit()
{
    Dataset *ds = dataset();
    // With nothing chosen or no current row, there is nothing to write, and true is returned.
    if (!m_changed || !ds || !ds->isActive() || ds->currentRow() < 0)
        return true;
    try {
        ds->setValue(field(), currentText());
    } catch (const std::exception &e) {
        // The error is shown and the control refreshed from the field; false reports the failed
        // write.
        prompter().error(errorText(e));
        refresh();
        return false;
    }
    m_changed = false;
    return true;
}

} // namespace kx
