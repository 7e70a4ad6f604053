#include "shell/viewrules.h"

#include "shell/viewcatalogue.h"

namespace kx {

QString folderCaption(int folder)
{
    switch (folder) {
    case ArchiveFolder:
        return QStringLiteral("Archive Folder");
    case RecycleBin:
        return QStringLiteral("Recycle Bin");
    default:
        return QStringLiteral("Default Folder");
    }
}

QString folderHint(int folder)
{
    return QStringLiteral("Display all documents or transactions for %1")
        .arg(folderCaption(folder));
}

QString protectedRowMessage()
{
    return QStringLiteral("Core System Report cannot be sent to Recycle Bin.");
}

ViewRules viewRules(int folder, const FocusedLevel &focus)
{
    ViewRules r;
    const int viewTag = masterViewTag(focus.detail ? focus.masterTag : focus.tag);
    r.sendTo = !focus.detail;
    r.columns = focus.table;
    r.newDocument = !focus.detail && folder == DefaultFolder;
    r.print = r.design = folder == DefaultFolder || folder == ArchiveFolder;
    r.issueColumnEditable = folder == DefaultFolder;

    // Editing in the grid belongs to the default folder; the report titles may also be edited
    // while archived.
    const bool reportView = viewTag == 1000;
    const bool editable = folder == DefaultFolder || (folder == ArchiveFolder && reportView);
    if (focus.detail) {
        r.focusedEditable = editable;
        r.masterEditable = editable;
        r.detailInsertDelete = folder == DefaultFolder;
        r.navigatorOnMaster = false;
        r.navigatorOnFocused = false;
        r.masterMenu = ContextMenu::None;
        if (folder == RecycleBin)
            r.focusedMenu = ContextMenu::None;
        else if (viewTag == 640) // outputs, their child runs and material received
            r.focusedMenu = ContextMenu::WorkOrderTransaction;
        else
            r.focusedMenu = ContextMenu::DetailRows;
    } else {
        r.focusedEditable = editable;
        r.navigatorOnFocused = reportView && folder == DefaultFolder;
        r.focusedMenu = ContextMenu::SendTo;
    }
    return r;
}

DetailMenuItems
detailMenuItems(int masterTag, const QString &tranType, const DetailMenuItems &previous)
{
    DetailMenuItems m;
    switch (masterTag) {
    case 60:
    case 400:
    case 620:
    case 640:
        m.deleteTitle = true;
        m.deleteTitleEnabled = masterTag != 400 || tranType == QLatin1String("Inventory");
        return m;
    case 1000:
        m.createFromSystem = m.createFromSelected = m.deleteTitle = m.setDefault = true;
        m.importLayout = m.exportLayout = true;
        m.deleteTitleEnabled = true;
        return m;
    default:
        return previous;
    }
}

SendToMenu sendToMenu(int folder, int viewTag, const QString &tranType)
{
    SendToMenu m;
    if (viewTag == 400) {
        // Receipts made elsewhere (by production) stay where they are.
        const bool inventory = tranType == QLatin1String("Inventory");
        m.sendToEnabled = m.sendAllEnabled = inventory;
    }
    m.sendToIcon = m.sendToEnabled;
    m.sendAllIcon = m.sendAllEnabled;
    for (int f = DefaultFolder; f <= RecycleBin; ++f)
        m.targetVisible[f] = f != folder;
    m.emptyRecycleBin = folder == RecycleBin;
    return m;
}

} // namespace kx
