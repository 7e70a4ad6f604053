/*
 * Derives the shell's default rules for the shown view from the folder, the focused level and the
 * view's declaration: what may be edited, printed, sent or created, and which navigator and
 * context menus appear. The two-argument viewRules finds the declaration through the focused
 * level's master view and passes it on to the three-argument form, which accepts a null
 * declaration. The file also builds folder captions and the default Send-To and detail menu
 * states.
 */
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
        // Any folder that is neither archive nor recycle bin, including unknown numbers, reads as
        // the default folder.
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

ViewRules viewRules(int folder, const FocusedLevel &focus, const ViewDecl *view)
{
    ViewRules r;
    r.sendTo = !focus.detail;
    r.columns = focus.table;
    r.newDocument = !focus.detail && folder == DefaultFolder;
    // Print and Design are both on only in the default and archive folders.
    r.print = r.design = folder == DefaultFolder || folder == ArchiveFolder;
    r.popupColumnsEditable = folder == DefaultFolder;

    // Editing in the grid belongs to the default folder; some views (the report titles) may
    // also be edited while archived.
    const bool editable
        = folder == DefaultFolder || (folder == ArchiveFolder && view && view->editableInArchive);
    if (focus.detail) {
        r.focusedEditable = editable;
        r.masterEditable = editable;
        r.detailInsertDelete = folder == DefaultFolder;
        // On a detail level neither navigator is shown and the master has no menu; in the recycle
        // bin the detail loses its menu too.
        r.navigatorOnMaster = false;
        r.navigatorOnFocused = false;
        r.masterMenu = ContextMenu::None;
        if (folder == RecycleBin)
            r.focusedMenu = ContextMenu::None;
        else
            r.focusedMenu = view ? view->detailMenu : ContextMenu::DetailRows;
    } else {
        r.focusedEditable = editable;
        r.navigatorOnFocused = view && view->navigatorInDefaultFolder && folder == DefaultFolder;
        r.focusedMenu = ContextMenu::SendTo;
    }
    return r;
}

ViewRules viewRules(int folder, const FocusedLevel &focus)
{
    // A detail is looked up by its master's tag and a top level by its own, and masterViewTag maps
    // either one to the view whose flags apply.
    return viewRules(folder, focus,
                     findView(masterViewTag(focus.detail ? focus.masterTag : focus.tag)));
}

DetailMenuItems detailMenuItems(bool masterIsView, const DetailMenuItems &previous)
{
    // When the master is a view, the earlier items are dropped and a new set is returned with only
    // delete-title shown and enabled.
    if (!masterIsView)
        return previous;
    DetailMenuItems m;
    m.deleteTitle = true;
    m.deleteTitleEnabled = true;
    return m;
}

SendToMenu sendToMenu(int folder)
{
    SendToMenu m;
    // The icons copy the enabled flags of a freshly constructed menu, so they start out matching.
    m.sendToIcon = m.sendToEnabled;
    m.sendAllIcon = m.sendAllEnabled;
    // Each folder number from DefaultFolder to RecycleBin becomes a target, except the current
    // folder.
    for (int f = DefaultFolder; f <= RecycleBin; ++f)
        m.targetVisible[f] = f != folder;
    m.emptyRecycleBin = folder == RecycleBin;
    return m;
}

} // namespace kx
