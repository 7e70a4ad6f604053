// Folders: the folder button, the send-to menu and its commands.
#include "shell/tfrmfabrikxmain.h"

#include "data/tdm.h"
#include "shell/foldercommands.h"
#include "shell/shellicons.h"
#include "shell/viewcatalogue.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace kx {

// Folder numbers from DefaultFolder to RecycleBin index pmiFolder and both send-to target arrays,
// so they must stay contiguous. The folder button gets one item per folder. The send-to button
// gets two submenus over the same range plus Empty Recycle Bin. The detail menus are built last.
void Tfrmfabrikxmain::buildMenus()
{
    pmFolder = new QMenu(this);
    pmFolder->setObjectName(QStringLiteral("pmFolder"));
    for (int f = DefaultFolder; f <= RecycleBin; ++f) {
        QAction *a = pmFolder->addAction(shellIcon(QStringLiteral("folder%1").arg(f), 16),
                                         folderCaption(f));
        a->setObjectName(QStringLiteral("pmiFolder%1").arg(f));
        a->setToolTip(folderHint(f));
        // The item's data carries its folder number.
        a->setData(f);
        connect(a, &QAction::triggered, this, [this, f] { pmiFolderClick(f); });
        pmiFolder[f] = a;
    }
    // The default action marks the current folder; pmiFolderClick moves it.
    pmFolder->setDefaultAction(pmiFolder[DefaultFolder]);
    tbFolder->setMenu(pmFolder);
    // InstantPopup opens the menu on a plain button press.
    tbFolder->setPopupMode(QToolButton::InstantPopup);

    pmSendTo = new QMenu(this);
    pmSendTo->setObjectName(QStringLiteral("pmSendTo"));
    auto *sendTo = new QMenu(QStringLiteral("Send To"), pmSendTo);
    auto *sendAll = new QMenu(QStringLiteral("Send All To"), pmSendTo);
    pmiSendTo = pmSendTo->addMenu(sendTo);
    pmiSendTo->setObjectName(QStringLiteral("pmiSendTo"));
    pmiSendAllTo = pmSendTo->addMenu(sendAll);
    pmiSendAllTo->setObjectName(QStringLiteral("pmiSendAllTo"));
    for (int f = DefaultFolder; f <= RecycleBin; ++f) {
        pmiSendToTarget[f] = sendTo->addAction(folderCaption(f));
        pmiSendToTarget[f]->setObjectName(QStringLiteral("pmiSendTo%1").arg(f));
        connect(pmiSendToTarget[f], &QAction::triggered, this, [this, f] { pmiSendToClick(f); });
        pmiSendAllToTarget[f] = sendAll->addAction(folderCaption(f));
        pmiSendAllToTarget[f]->setObjectName(QStringLiteral("pmiSendAllTo%1").arg(f));
        connect(pmiSendAllToTarget[f], &QAction::triggered, this,
                [this, f] { pmiSendAllToClick(f); });
    }
    pmiEmptyRecycleBin = pmSendTo->addAction(QStringLiteral("Empty Recycle Bin"));
    pmiEmptyRecycleBin->setObjectName(QStringLiteral("pmiEmptyRecycleBin"));
    connect(pmiEmptyRecycleBin, &QAction::triggered, this,
            &Tfrmfabrikxmain::pmiEmptyRecycleBinClick);
    connect(pmSendTo, &QMenu::aboutToShow, this, &Tfrmfabrikxmain::pmSendToPopup);
    tbSendTo->setMenu(pmSendTo);
    tbSendTo->setPopupMode(QToolButton::InstantPopup);

    buildDetailMenus();
}

// Folder numbers out of range are ignored. m_folder is set before ShowView so that the view
// reloads for the new folder. With no view shown, only the rules are reapplied.
void Tfrmfabrikxmain::pmiFolderClick(int folder)
{
    if (folder < DefaultFolder || folder > RecycleBin)
        return;
    m_folder = folder;
    pmFolder->setDefaultAction(pmiFolder[folder]);
    showFolderInStatus();
    // The view acted on: the focused level's view (its master when a detail is focused).
    const int tag = m_viewTag;
    if (tag != 0)
        ShowView(tag);
    else
        applyRules();
}

// Starts from sendToMenu for the current folder and lets the module adjust it. An icon stays only
// on an enabled submenu: sendToIcon true with sendToEnabled false shows no icon. Both submenus
// share targetVisible.
void Tfrmfabrikxmain::pmSendToPopup()
{
    SendToMenu m = sendToMenu(m_folder);
    m_modules.module(m_viewTag).adjustSendTo(m, viewState());
    m.sendToIcon = m.sendToIcon && m.sendToEnabled;
    m.sendAllIcon = m.sendAllIcon && m.sendAllEnabled;
    pmiSendTo->setEnabled(m.sendToEnabled);
    pmiSendAllTo->setEnabled(m.sendAllEnabled);
    pmiSendTo->setIcon(m.sendToIcon ? shellIcon(QStringLiteral("sendto"), 16) : QIcon());
    pmiSendAllTo->setIcon(m.sendAllIcon ? shellIcon(QStringLiteral("sendto"), 16) : QIcon());
    for (int f = DefaultFolder; f <= RecycleBin; ++f) {
        pmiSendToTarget[f]->setVisible(m.targetVisible[f]);
        pmiSendAllToTarget[f]->setVisible(m.targetVisible[f]);
    }
    pmiEmptyRecycleBin->setVisible(m.emptyRecycleBin);
}

void Tfrmfabrikxmain::pmiSendToClick(int target)
{
    // The view is reloaded only when the move reports success.
    if (FolderCommands::sendTo(*dm()->dtMainHdr, target))
        ShowView(m_viewTag);
}

// The module is asked about each row by index through the predicate.
void Tfrmfabrikxmain::pmiSendAllToClick(int target)
{
    // Rows the view's module keeps where they are (receipts made by production) are passed over.
    Dataset *rows = dm()->dtMainHdr;
    const ViewModule &module = m_modules.module(m_viewTag);
    if (FolderCommands::sendAllTo(*rows, target,
                                  [&](int row) { return module.sendsRow(*rows, row); }))
        ShowView(m_viewTag);
}

void Tfrmfabrikxmain::pmiEmptyRecycleBinClick()
{
    // The view is reloaded only when emptying reports success.
    if (FolderCommands::emptyRecycleBin(*dm()->dtMainHdr))
        ShowView(m_viewTag);
}

} // namespace kx
