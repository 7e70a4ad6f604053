// View commands: New, double-click, Refresh, Columns, Print and Design, the detail-row menus.
#include "shell/tfrmfabrikxmain.h"

#include "data/dataset.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "shell/foldercommands.h"
#include "shell/grid/grid.h"
#include "shell/navigationpane.h"
#include "shell/viewcatalogue.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace kx {

// Builds the two row menus opened from the grid: pmDetail for report-title detail rows and
// pmWOTran for work-order transactions. Each action's objectName is also the command name that
// runCommand and fillCommandItems look up in the view's module, so renaming an object name cuts
// the item off from its command.
void Tfrmfabrikxmain::buildDetailMenus()
{
    pmDetail = new QMenu(this);
    pmDetail->setObjectName(QStringLiteral("pmDetail"));
    // Adds one captioned item to pmDetail and gives it the object name that serves as its command
    // name.
    const auto item = [this](const QString &caption, const QString &name) {
        QAction *a = pmDetail->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    pmiCreateFromSystem = item(QStringLiteral("Create New From System Report"),
                               QStringLiteral("pmiCreateFromSystem"));
    pmiCreateFromSelected = item(QStringLiteral("Create New From Selected Title"),
                                 QStringLiteral("pmiCreateFromSelected"));
    pmiDeleteTitle
        = item(QStringLiteral("Delete Selected Title"), QStringLiteral("pmiDeleteTitle"));
    pmiSetDefault = item(QStringLiteral("Set As Default Report"), QStringLiteral("pmiSetDefault"));
    pmiImportLayout = item(QStringLiteral("Import Report Structure From..."),
                           QStringLiteral("pmiImportLayout"));
    pmiExportLayout
        = item(QStringLiteral("Export Report Structure To..."), QStringLiteral("pmiExportLayout"));
    // Items the view's module fills with its commands (hidden while none does).
    for (QAction *a : {pmiCreateFromSystem, pmiCreateFromSelected, pmiSetDefault, pmiImportLayout,
                       pmiExportLayout})
        connect(a, &QAction::triggered, this, [this, a] { runCommand(a->objectName(), {}); });
    // Deleting a title is handled by the window itself, not by a module command.
    connect(pmiDeleteTitle, &QAction::triggered, this, &Tfrmfabrikxmain::pmiDeleteTitleClick);
    // aboutToShow recomputes visibility and enabled state just before each popup, so the items
    // never show stale rights.
    connect(pmDetail, &QMenu::aboutToShow, this, &Tfrmfabrikxmain::pmDetailPopup);

    pmWOTran = new QMenu(this);
    pmWOTran->setObjectName(QStringLiteral("pmWOTran"));
    pmiWODelete = pmWOTran->addAction(QStringLiteral("Delete Selected Title"));
    pmiWODelete->setObjectName(QStringLiteral("pmiWODelete"));
    pmiStartProcess = pmWOTran->addAction(QStringLiteral("Start Process"));
    pmiStartProcess->setObjectName(QStringLiteral("pmiStartProcess"));
    pmiCloseProcess = pmWOTran->addAction(QStringLiteral("Close Process"));
    pmiCloseProcess->setObjectName(QStringLiteral("pmiCloseProcess"));
    // Finalize is a submenu. Its command name is the submenu's objectName, and its entries are
    // filled by setFinalizeEntries.
    pmiFinalize = pmWOTran->addMenu(QStringLiteral("Finalize Process"));
    pmiFinalize->setObjectName(QStringLiteral("pmiFinalize"));
    connect(pmiWODelete, &QAction::triggered, this, &Tfrmfabrikxmain::pmiWODeleteClick);
    // Start and Close run their same-named module command with an empty entry.
    for (QAction *a : {pmiStartProcess, pmiCloseProcess})
        connect(a, &QAction::triggered, this, [this, a] { runCommand(a->objectName(), {}); });
    connect(pmWOTran, &QMenu::aboutToShow, this, &Tfrmfabrikxmain::pmWOTranPopup);
}

// Rebuilds the Finalize submenu from a list of end types. Each entry runs the pmiFinalize command
// with its type as the entry. For example, {"In Process", "Done", "Scrapped"} gives two items, and
// Done calls runCommand("pmiFinalize", "Done").
void Tfrmfabrikxmain::setFinalizeEntries(const QStringList &endTypes)
{
    // Clearing first keeps repeated calls from stacking duplicate entries.
    pmiFinalize->clear();
    for (const QString &type : endTypes) {
        if (type == QLatin1String("In Process"))
            continue;
        QAction *a = pmiFinalize->addAction(type);
        a->setToolTip(type);
        connect(a, &QAction::triggered, this,
                [this, type] { runCommand(pmiFinalize->objectName(), type); });
    }
}

// Gathers what an editor needs: the owner window, the auto-layout tick, the navigation caption and
// tag, and the report actions. The view fields are filled only when tag names a top-level view;
// otherwise they keep their defaults.
EditorRequest Tfrmfabrikxmain::editorRequest(int tag) const
{
    EditorRequest r;
    // The method is const, but the request carries a non-const owner pointer.
    r.owner = const_cast<Tfrmfabrikxmain *>(this);
    r.rememberLayout = cbAutoLyt->isChecked();
    r.navigationItem = {navigation->itemCaption(tag), tag};
    r.reports = m_modules.reportActions();
    if (const ViewDecl *v = m_modules.findView(tag)) {
        r.viewName = v->name;
        r.viewTag = tag;
        r.view = levelView(tag);
    }
    return r;
}

// Does nothing when the tag's module has no editor. After the module's openEditor returns, the
// view is reloaded only for requests that carry a view tag.
void Tfrmfabrikxmain::openEditor(int tag, const EditorRequest &request)
{
    ViewModule &module = m_modules.module(tag);
    if (!module.hasEditor())
        return;
    module.openEditor(request);
    // The view shows what the editor saved.
    if (request.viewTag != 0)
        tbRefreshClick();
}

// Needs a shown view and the newDocument right, and acts on the focused level's tag. Views with
// their own insert SQL get a header row appended in the default folder and are shown again. All
// other views open their editor with documentKey -1.
void Tfrmfabrikxmain::tbNewClick()
{
    if (m_viewTag == 0 || !m_rules.newDocument)
        return;
    const int tag = m_focus.tag;
    const ViewDecl *view = m_modules.findView(tag);
    if (view && !view->insertSql.isEmpty()) {
        // A view that takes its new rows itself (a report title "Untitled" in category "NEW",
        // written by the view's insert).
        Dataset *hdr = dm()->dtMainHdr;
        // If append, setValue or post throws, cancel drops the pending row and the error is shown.
        // ShowView runs in both cases.
        try {
            hdr->append();
            hdr->setValue(QStringLiteral("KEYFOLDER"), DefaultFolder);
            hdr->post();
        } catch (const std::exception &e) {
            hdr->cancel();
            prompter().error(errorText(e));
        }
        ShowView(tag);
        return;
    }
    EditorRequest r = editorRequest(tag);
    // New passes -1. Double-click passes 0 with a template number, or the row's KEYID.
    r.documentKey = -1;
    openEditor(tag, r);
}

// Besides the folder and detail checks, this needs a known view whose module has an editor, and an
// active header with a current row.
void Tfrmfabrikxmain::rowDoubleClick()
{
    // Only the rows of the default folder open an editor; details, views without an editor
    // and the cost chart have no double-click action.
    if (m_folder != DefaultFolder || m_focus.detail)
        return;
    const int tag = m_focus.tag;
    const ViewDecl *view = m_modules.findView(tag);
    Dataset *hdr = dm()->dtMainHdr;
    if (!view || !m_modules.module(tag).hasEditor() || !hdr->isActive() || hdr->currentRow() < 0)
        return;
    EditorRequest r = editorRequest(tag);
    switch (view->editorKey) {
    // Template editors are keyed by the row's TEMPLATENO, with documentKey 0.
    case ViewDecl::EditorKey::TemplateNo:
        r.templateNo = hdr->value(QStringLiteral("TEMPLATENO")).toString();
        r.documentKey = 0;
        break;
    // Both keys read the row's KEYID; only LocateKeyId sets locate.
    case ViewDecl::EditorKey::LocateKeyId:
    case ViewDecl::EditorKey::KeyId:
        r.documentKey = hdr->value(QStringLiteral("KEYID")).toLongLong();
        r.locate = view->editorKey == ViewDecl::EditorKey::LocateKeyId;
        break;
    }
    openEditor(tag, r);
}

void Tfrmfabrikxmain::tbRefreshClick()
{
    // The view of the focused level, climbing from a detail (or the chart) to its top level;
    // the folder stays.
    int tag = m_focus.detail ? m_focus.masterTag : m_focus.tag;
    // masterViewTag maps the level's tag to its top view; a result of 0 or below leaves the grid
    // as it is.
    tag = m_modules.masterViewTag(tag);
    if (tag > 0)
        ShowView(tag);
}

void Tfrmfabrikxmain::tbPrintClick()
{
    ReportActions *reports = m_modules.reportActions();
    // The print request is built before the rights are checked. Printing needs the print right,
    // report actions, and a slot above 0.
    const PrintRequest request = m_modules.module(m_viewTag).printRequest(viewState());
    if (m_rules.print && reports && request.slot > 0)
        reports->print(this, request);
}

void Tfrmfabrikxmain::tbDesignClick()
{
    ReportActions *reports = m_modules.reportActions();
    const PrintRequest request = m_modules.module(m_viewTag).printRequest(viewState());
    // design is called only when the right, the report actions and a slot are all present. Its
    // false result leads to the status message.
    if (m_rules.design && reports && request.slot > 0 && !reports->design(this, request)) {
        // A system layout designed outside the catalogue was not saved.
        statusIcon[0]->clear();
        statusPanel[0]->setText(QStringLiteral("System report cannot be saved."));
    }
}

// Sets Delete's visibility and enabled state from detailMenuItems, fed with whether the master of
// the focused level is a top view. The result is stored and seeds the next popup. The module then
// adjusts it, and fillCommandItems sets the command items.
void Tfrmfabrikxmain::pmDetailPopup()
{
    // By the master of the focused level: rows of a view's details can be deleted (a deeper
    // master keeps the menu as it was last set); the view's module adds its commands.
    const ViewState state = viewState();
    m_detailMenu = detailMenuItems(m_modules.findView(m_focus.masterTag) != nullptr, m_detailMenu);
    m_modules.module(m_viewTag).adjustDetailMenu(m_detailMenu, state);
    pmiDeleteTitle->setVisible(m_detailMenu.deleteTitle);
    pmiDeleteTitle->setEnabled(m_detailMenu.deleteTitleEnabled);
    fillCommandItems(pmDetail, ContextMenu::DetailRows);
}

void Tfrmfabrikxmain::pmiDeleteTitleClick()
{
    // Repeats the enabled check so that a trigger reaching a disabled item deletes nothing.
    if (!pmiDeleteTitle->isEnabled())
        return;
    // Totals such as the issued quantity of a receipt are computed by the database: views
    // that say so read their row again after deleting.
    const ViewDecl *view = m_modules.findView(m_modules.masterViewTag(m_focus.tag));
    // The flag comes from the top view above the focused level.
    deleteFocusedDetailRow(view && view->rereadMasterAfterDelete);
}

void Tfrmfabrikxmain::pmWOTranPopup()
{
    // Delete is always shown in this menu; only the command items vary.
    pmiWODelete->setVisible(true);
    fillCommandItems(pmWOTran, ContextMenu::WorkOrderTransaction);
}

// Collects the module's commands for this menu kind. Each standard item is governed by the command
// of the same name, or hidden and disabled when there is none. Any other command is appended as a
// new item, replacing items appended to the same menu by earlier popups.
void Tfrmfabrikxmain::fillCommandItems(QMenu *menu, ContextMenu kind)
{
    const ViewState state = viewState();
    QList<ViewCommand> commands;
    for (const ViewCommand &c : m_modules.module(m_viewTag).commands())
        if (c.menu == kind)
            commands << c;
    // A missing predicate counts as true. For example, a command with only an enabled predicate
    // that returns false is shown but greyed out; an item with no command is hidden and disabled.
    const auto apply = [&](QAction *item, const ViewCommand *c) {
        item->setVisible(c && (!c->visible || c->visible(state)));
        item->setEnabled(c && (!c->enabled || c->enabled(state)));
    };
    // Standard items of the menu, filled by the command of the same name or hidden.
    QList<QAction *> standard;
    if (kind == ContextMenu::DetailRows)
        standard = {pmiCreateFromSystem, pmiCreateFromSelected, pmiSetDefault, pmiImportLayout,
                    pmiExportLayout};
    else if (kind == ContextMenu::WorkOrderTransaction)
        standard = {pmiStartProcess, pmiCloseProcess, pmiFinalize->menuAction()};
    QStringList standardNames;
    for (QAction *item : standard) {
        // A submenu is named by its menu, which is the name setFinalizeEntries passes to
        // runCommand.
        const QString name = item->menu() ? item->menu()->objectName() : item->objectName();
        standardNames << name;
        const auto it = std::find_if(commands.cbegin(), commands.cend(),
                                     [&](const ViewCommand &c) { return c.name == name; });
        apply(item, it == commands.cend() ? nullptr : &*it);
    }
    // The module's other commands are added at the end, made again each time.
    const QList<QAction *> added = m_addedCommandItems;
    for (QAction *old : added)
        if (old->parent() == menu) {
            m_addedCommandItems.removeOne(old);
            delete old;
        }
    // Commands already served by a standard item are skipped, so each command shows up once.
    for (const ViewCommand &c : commands) {
        if (standardNames.contains(c.name))
            continue;
        QAction *item = new QAction(c.caption, menu);
        item->setObjectName(c.name);
        menu->addAction(item);
        m_addedCommandItems << item;
        apply(item, &c);
        // The name is captured by value; runCommand looks the command up again and re-checks it
        // when the item is triggered.
        connect(item, &QAction::triggered, this, [this, name = c.name] { runCommand(name, {}); });
    }
}

// Runs the first command with this name that has a run function, passing entry along. If that
// command's visible or enabled predicate fails against the current view state, it returns without
// running anything. An unknown name does nothing.
void Tfrmfabrikxmain::runCommand(const QString &name, const QString &entry)
{
    const ViewState state = viewState();
    for (const ViewCommand &c : m_modules.module(m_viewTag).commands()) {
        if (c.name != name || !c.run)
            continue;
        if ((c.visible && !c.visible(state)) || (c.enabled && !c.enabled(state)))
            return;
        c.run(*this, entry);
        return;
    }
}

void Tfrmfabrikxmain::pmiWODeleteClick()
{
    // Rereads the master whenever a detail level is focused.
    deleteFocusedDetailRow(m_focus.detail);
}

// Acts only on a focused detail level whose dataset is active, has a current row, and whose level
// shows at least one row.
void Tfrmfabrikxmain::deleteFocusedDetailRow(bool rereadMaster)
{
    if (!m_focus.detail)
        return;
    Dataset *ds = datasetOfLevel(m_focus.tag);
    if (!ds || !ds->isActive() || ds->currentRow() < 0 || focusedDetailRowCount() == 0)
        return;
    // A failed delete is reported and skips the master reread.
    try {
        ds->deleteRow();
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return;
    }
    if (!rereadMaster)
        return;
    // When no dataset exists for the master tag, there is nothing to reread. Refresh errors are
    // reported but not rethrown.
    if (Dataset *master = datasetOfLevel(m_focus.masterTag)) {
        try {
            master->refreshRow();
        } catch (const std::exception &e) {
            prompter().error(errorText(e));
        }
    }
}

} // namespace kx
