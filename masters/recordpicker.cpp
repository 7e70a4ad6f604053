/*
 * Opens the standard list window as a modal record picker and copies columns of the chosen record
 * into a caller's dataset. choose() runs a TfrmStdList in mode "new" and reads the requested
 * columns from dtStdList only when the dialog was accepted and that dataset sits on a row.
 * pickInto() gathers the distinct source columns of its copies, calls choose(), and passes the
 * result to writeInto(), which puts the target into edit state and sets each destination column in
 * turn.
 */
#include "masters/recordpicker.h"

#include "data/dataset.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "masters/stdlists.h"
#include "masters/tfrmstdlist.h"
#include "data/fbclient.h"

#include <memory>

namespace kx {

// Copies in input order, each column onto itself: {"A","B"} gives A→A and B→B, and an empty list
// gives no copies.
QList<PickCopy> sameNames(const QStringList &columns)
{
    QList<PickCopy> out;
    for (const QString &c : columns)
        out.append({c, c});
    return out;
}

std::optional<QVariantMap> RecordPicker::choose(QWidget *owner,
                                                int listCode,
                                                const QStringList &columns,
                                                PickerListAfter after)
{
    const StdListInfo *info = stdListInfo(listCode);
    Tdm *dm = Tdm::instance();
    // The company details, an unknown code or a missing data module give nothing, and no window is
    // opened.
    if (!info || !dm || listCode == ListCode::Company)
        return std::nullopt;
    std::optional<QVariantMap> chosen;
    {
        // Locate key 0 locates no record. The inner block destroys the form, and so runs its
        // closing and release, before dtStdList is closed below.
        auto form = std::make_unique<TfrmStdList>(owner, 0, QStringLiteral("new"),
                                                  info->pickerCaption, listCode);
        const int result = form->execute();
        Dataset *ds = dm->dtStdList;
        // Acceptance alone is not enough: an empty or closed list gives nothing.
        if (result == QDialog::Accepted && ds->isActive() && ds->currentRow() >= 0) {
            QVariantMap values;
            for (const QString &c : columns)
                values.insert(c, ds->value(c));
            chosen = values;
        }
    }
    // The close happens whether or not a record was chosen.
    if (after == PickerListAfter::Close)
        dm->dtStdList->close();
    return chosen;
}

bool RecordPicker::writeInto(Dataset *target,
                             const QList<PickCopy> &copies,
                             const QVariantMap &values)
{
    try {
        if (!target->isEditing())
            target->edit();
        for (const PickCopy &c : copies)
            target->setValue(c.to, values.value(c.from));
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return false;
    }
    return true;
}

bool RecordPicker::pickInto(QWidget *owner,
                            int listCode,
                            Dataset *target,
                            const QList<PickCopy> &copies,
                            PickerListAfter after)
{
    QStringList columns;
    // Each source column is read once: copies CUST→A and CUST→B ask only for CUST.
    for (const PickCopy &c : copies)
        if (!columns.contains(c.from))
            columns << c.from;
    const std::optional<QVariantMap> values = choose(owner, listCode, columns, after);
    if (!values)
        return false;
    return writeInto(target, copies, *values);
}

} // namespace kx
