#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QWidget;

namespace kx {

class Dataset;

// One value a picker hands over: the chosen record's column `from` goes into the caller's
// column `to`.
struct PickCopy
{
    QString from;
    QString to;
};
// Copies between columns of the same names.
QList<PickCopy> sameNames(const QStringList &columns);

// What happens to dtStdList after a pick: closed (fields of a form) or left open (cells of a
// detail grid).
enum class PickerListAfter { Close, LeaveOpen };

// The record picker every editor uses: opens the standard list of a list code as a picker
// (no record located, mode "new", the list's picker caption), lets the user choose or add a
// card, and on OK hands over values of the chosen record, which is then the current record of
// dtStdList. The list window is destroyed in every case.
class RecordPicker
{
public:
    // The hint of every picker field.
    static QString fieldHint()
    {
        return QStringLiteral("Click ellipsis button to select or add a record in Standard List");
    }

    // The chosen record's values of the given columns (by column name), or nothing when the
    // picker was not closed with OK.
    static std::optional<QVariantMap> choose(QWidget *owner,
                                             int listCode,
                                             const QStringList &columns,
                                             PickerListAfter after = PickerListAfter::Close);

    // choose(), then writes the values into the current row of target: a row in browse state
    // is put into edit state first; nothing is posted. A value the target refuses is shown
    // through the prompter and stops the copying. True when the values were written.
    static bool pickInto(QWidget *owner,
                         int listCode,
                         Dataset *target,
                         const QList<PickCopy> &copies,
                         PickerListAfter after = PickerListAfter::Close);

    // The writing step alone, for callers that chose the values themselves.
    static bool
    writeInto(Dataset *target, const QList<PickCopy> &copies, const QVariantMap &values);
};

} // namespace kx
