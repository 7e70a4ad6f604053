#pragma once

#include <QComboBox>
#include <QList>
#include <QString>
#include <QVariant>

class QSizeGrip;
class QStandardItemModel;
class QTreeView;

namespace kx {

class Dataset;

// A look-up box over the rows of a dataset (the scratch dataset dtTemp): its drop-down lists
// chosen columns of every row under captions and sizes itself to them (a grip in its corner
// resizes it further); the box shows the first column of the chosen entry and cannot be typed
// into. The list is a copy of the rows taken by load(), each entry remembering its row of the
// dataset. Choosing an entry, with the mouse or the keyboard, or through choose...() as a test
// does, emits closeUp with that row.
class LookupBox : public QComboBox
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString caption;
    };
    LookupBox(const QList<Column> &columns, const QString &keyField, QWidget *parent = nullptr);

    // Copies the rows of the dataset into the list (nothing chosen afterwards).
    void load(const Dataset &rows);
    void clearList();
    // Shows no entry as chosen; the list stays.
    void clearChoice();

    int entryCount() const;
    QString entryText(int entry, const QString &field) const;
    QVariant entryKey(int entry) const;
    int entryRow(int entry) const; // the entry's row of the dataset
    QStringList captions() const;
    // The chosen entry's key and dataset row (invalid / -1 when none is chosen).
    QVariant keyValue() const;
    int chosenRow() const;

    // As if the user chose the entry with this key, or the first entry whose column shows the
    // text; false when there is none.
    bool chooseKey(const QVariant &key);
    bool chooseText(const QString &field, const QString &text);

    QTreeView *listView() const { return m_view; }
    void showPopup() override;

signals:
    void closeUp(int datasetRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(int entry);
    int columnOf(const QString &field) const;

    QList<Column> m_columns;
    QString m_keyField;
    QStandardItemModel *m_model;
    QTreeView *m_view;
    QSizeGrip *m_grip = nullptr;
};

} // namespace kx
