/*
 * Fills a one-column tree with one bold top-level item for each data source user name and one
 * draggable child for each of its non-hidden field aliases. Dragging a child turns it into mime
 * data in a private format that carries the data set name and the alias separated by a newline,
 * plus a readable text form. decodeField reads that private format back for drop targets such as
 * the design canvas.
 */
#include "reports/engine/designer/datatree.h"

#include "reports/engine/reportdatasource.h"

#include <QHeaderView>
#include <QMimeData>

namespace kx {

const char *const DataTree::FieldMimeType = "application/x-kx-report-field";

DataTree::DataTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvData"));
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setToolTip(QStringLiteral("Drag a field onto a band to print it there"));
}

void DataTree::setDataSources(const QList<ReportDataSource *> &sources)
{
    // Sources are deduplicated by user name: a later source with a name already shown is skipped
    // whole, fields included, so only the first source's fields appear.
    clear();
    QStringList seen;
    for (const ReportDataSource *source : sources) {
        const QString name = source->userName();
        if (seen.contains(name))
            continue;
        seen.append(name);
        // Top-level items get DataSetRole but no AliasRole and no drag flag, so mimeData finds
        // nothing to carry when only a data set row is picked.
        auto *set = new QTreeWidgetItem(this, {name});
        set->setData(0, DataSetRole, name);
        set->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        QFont f = set->font(0);
        f.setBold(true);
        set->setFont(0, f);
        for (const ReportField &field : source->fields()) {
            if (field.hidden)
                continue;
            auto *item = new QTreeWidgetItem(set, {field.alias});
            item->setData(0, DataSetRole, name);
            item->setData(0, AliasRole, field.alias);
            item->setToolTip(0,
                             QStringLiteral("%1.\"%2\"  (%3)").arg(name, field.alias, field.name));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    expandAll();
}

QTreeWidgetItem *DataTree::dataSetItem(const QString &userName) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(0) == userName)
            return topLevelItem(i);
    }
    return nullptr;
}

QMimeData *DataTree::fieldMimeData(const QString &dataSet, const QString &alias)
{
    auto *mime = new QMimeData;
    // Example: data set "Orders" and alias "Amount" give the payload "Orders\nAmount"; decodeField
    // splits at the first newline.
    mime->setData(QLatin1String(FieldMimeType), (dataSet + QLatin1Char('\n') + alias).toUtf8());
    // The plain text form, Orders."Amount", serves drop targets that only understand text.
    mime->setText(dataSet + QStringLiteral(".\"") + alias + QLatin1Char('"'));
    return mime;
}

bool DataTree::decodeField(const QMimeData *mime, QString *dataSet, QString *alias)
{
    if (!mime || !mime->hasFormat(QLatin1String(FieldMimeType)))
        return false;
    const QString text = QString::fromUtf8(mime->data(QLatin1String(FieldMimeType)));
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // A missing newline (-1) and an empty data set name (0) are both rejected here.
    if (nl <= 0)
        return false;
    *dataSet = text.left(nl);
    *alias = text.mid(nl + 1);
    // An empty alias fails as well, so a true result always leaves both outputs non-empty.
    return !alias->isEmpty();
}

QStringList DataTree::mimeTypes() const
{
    return {QLatin1String(FieldMimeType)};
}

QMimeData *DataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // The first picked item that has an alias decides the payload; with only data set rows picked
    // the result is null and the drag carries nothing.
    for (const QTreeWidgetItem *item : items) {
        const QString alias = item->data(0, AliasRole).toString();
        if (!alias.isEmpty())
            return fieldMimeData(item->data(0, DataSetRole).toString(), alias);
    }
    return nullptr;
}

} // namespace kx
