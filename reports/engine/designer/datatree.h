#pragma once

#include <QList>
#include <QTreeWidget>

class QMimeData;

namespace kx {

class ReportDataSource;

// The report data sets by user name, each with the fields a designer may use, by alias (fields
// hidden from designers, "-" in a field mapping, are left out). A field dragged from here onto
// a band becomes a text object that shows it.
class DataTree : public QTreeWidget
{
    Q_OBJECT
public:
    static const char *const FieldMimeType;

    explicit DataTree(QWidget *parent = nullptr);

    void setDataSources(const QList<ReportDataSource *> &sources);
    QTreeWidgetItem *dataSetItem(const QString &userName) const;

    // What a drag carries: the data set's user name and the field's alias.
    static QMimeData *fieldMimeData(const QString &dataSet, const QString &alias);
    static bool decodeField(const QMimeData *mime, QString *dataSet, QString *alias);

    enum Role { DataSetRole = Qt::UserRole + 1, AliasRole };

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

} // namespace kx
