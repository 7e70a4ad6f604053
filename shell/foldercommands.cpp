/*
 * Moves rows between folders by writing KEYFOLDER and posting, and empties the recycle bin with
 * one delete; each command returns false only when the dataset is closed or empty, and otherwise
 * true even after a failure, so the caller reads the view again.
 */
#include "shell/foldercommands.h"

#include "data/dataset.h"
#include "data/fbclient.h"
#include "data/prompter.h"
#include "shell/viewrules.h"

namespace kx::FolderCommands {

namespace {

bool isProtected(const Dataset &ds, int target)
{
    // Only the recycle-bin target can be refused; any other folder accepts every row.
    return target == RecycleBin
        && ds.value(QStringLiteral("KEYID")).toLongLong() <= kProtectedKeyLimit;
}

void dropEdit(Dataset &ds)
{
    // An exception from cancel itself is swallowed so the original error still reaches the
    // prompter.
    try {
        ds.cancel();
    } catch (...) { }
}

} // namespace

bool sendTo(Dataset &ds, int target)
{
    if (!ds.isActive() || ds.isEmpty() || ds.currentRow() < 0)
        return false;
    if (isProtected(ds, target)) {
        prompter().error(protectedRowMessage());
        return false;
    }
    try {
        ds.setValue(QStringLiteral("KEYFOLDER"), target);
        ds.post();
    } catch (const std::exception &e) {
        dropEdit(ds);
        prompter().error(errorText(e));
    }
    return true;
}

bool sendAllTo(Dataset &ds, int target, const std::function<bool(int row)> &moves)
{
    if (!ds.isActive() || ds.isEmpty())
        return false;
    try {
        // Fetching first makes recordCount cover every row, not only those already loaded.
        ds.fetchAll();
        for (int row = 0; row < ds.recordCount(); ++row) {
            ds.setCurrentRow(row); // posts the row changed before
            if (moves && !moves(row))
                continue;
            if (isProtected(ds, target)) {
                prompter().error(protectedRowMessage());
                break;
            }
            ds.setValue(QStringLiteral("KEYFOLDER"), target);
        }
        // The last changed row is posted here, because only moving to another row posts the one
        // before.
        if (ds.isEditing())
            ds.post();
    } catch (const std::exception &e) {
        dropEdit(ds);
        prompter().error(errorText(e));
    }
    return true;
}

bool emptyRecycleBin(Dataset &ds)
{
    if (!ds.isActive() || ds.isEmpty())
        return false;
    try {
        // Without a current row, deleteRow has no row to act on, so the first one is focused.
        if (ds.currentRow() < 0)
            ds.first();
        ds.deleteRow();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    return true;
}

} // namespace kx::FolderCommands
