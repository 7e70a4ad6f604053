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
#include <QMenu>

namespace kx {

namespace {

bool isStandardList(int tag)
{
    return tag >= 10 && tag <= 70 && tag % 10 == 0;
}

bool opensEditor(int tag)
{
    switch (tag) {
    case 100:
    case 200:
    case 300:
    case 400:
    case 600:
    case 620:
    case 640:
        return true;
    default:
        return isStandardList(tag);
    }
}

} // namespace

void Tfrmfabrikxmain::buildDetailMenus()
{
    pmDetail = new QMenu(this);
    pmDetail->setObjectName(QStringLiteral("pmDetail"));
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
    const QList<QPair<QAction *, int>> reportItems = {{pmiCreateFromSystem, 0},
                                                      {pmiCreateFromSelected, 1},
                                                      {pmiSetDefault, 3},
                                                      {pmiImportLayout, 4},
                                                      {pmiExportLayout, 5}};
    for (const auto &[action, command] : reportItems)
        connect(action, &QAction::triggered, this, [command] {
            if (hooks().reportCommand)
                hooks().reportCommand(command);
        });
    connect(pmiDeleteTitle, &QAction::triggered, this, &Tfrmfabrikxmain::pmiDeleteTitleClick);
    connect(pmDetail, &QMenu::aboutToShow, this, &Tfrmfabrikxmain::pmDetailPopup);

    pmWOTran = new QMenu(this);
    pmWOTran->setObjectName(QStringLiteral("pmWOTran"));
    pmiWODelete = pmWOTran->addAction(QStringLiteral("Delete Selected Title"));
    pmiWODelete->setObjectName(QStringLiteral("pmiWODelete"));
    pmiStartProcess = pmWOTran->addAction(QStringLiteral("Start Process"));
    pmiStartProcess->setObjectName(QStringLiteral("pmiStartProcess"));
    pmiCloseProcess = pmWOTran->addAction(QStringLiteral("Close Process"));
    pmiCloseProcess->setObjectName(QStringLiteral("pmiCloseProcess"));
    pmiFinalize = pmWOTran->addMenu(QStringLiteral("Finalize Process"));
    pmiFinalize->setObjectName(QStringLiteral("pmiFinalize"));
    connect(pmiWODelete, &QAction::triggered, this, &Tfrmfabrikxmain::pmiWODeleteClick);
    connect(pmiStartProcess, &QAction::triggered, this, [] {
        if (hooks().startProcess)
            hooks().startProcess();
    });
    connect(pmiCloseProcess, &QAction::triggered, this, [] {
        if (hooks().closeProcess)
            hooks().closeProcess();
    });
    connect(pmWOTran, &QMenu::aboutToShow, this, &Tfrmfabrikxmain::pmWOTranPopup);
}

void Tfrmfabrikxmain::setFinalizeEntries(const QStringList &endTypes)
{
    pmiFinalize->clear();
    for (const QString &type : endTypes) {
        if (type == QLatin1String("In Process"))
            continue;
        QAction *a = pmiFinalize->addAction(type);
        a->setToolTip(type);
        connect(a, &QAction::triggered, this, [type] {
            if (hooks().finalize)
                hooks().finalize(type);
        });
    }
}

EditorRequest Tfrmfabrikxmain::editorRequest(int tag) const
{
    EditorRequest r;
    r.owner = const_cast<Tfrmfabrikxmain *>(this);
    r.rememberLayout = cbAutoLyt->isChecked();
    r.navigationItem = {navigation->itemCaption(tag), tag};
    if (const ViewDecl *v = findView(tag)) {
        r.viewName = v->name;
        r.viewTag = tag;
        r.view = levelView(tag);
    }
    return r;
}

void Tfrmfabrikxmain::openEditor(int tag, const EditorRequest &request)
{
    if (!editorRegistry().open(tag, request))
        return;
    if (tag == 99)
        return;
    // The view shows what the editor saved.
    tbRefreshClick();
    if (isStandardList(tag))
        dm()->dtStdList->close();
}

void Tfrmfabrikxmain::tbNewClick()
{
    if (m_viewTag == 0 || !m_rules.newDocument)
        return;
    const int tag = m_focus.tag;
    if (tag == 1000) {
        // A new report title "Untitled" in category "NEW", written by the view's insert.
        Dataset *hdr = dm()->dtMainHdr;
        try {
            hdr->append();
            hdr->setValue(QStringLiteral("KEYFOLDER"), DefaultFolder);
            hdr->post();
        } catch (const std::exception &e) {
            hdr->cancel();
            prompter().error(FolderCommands::errorText(e));
        }
        ShowView(1000);
        return;
    }
    if (!opensEditor(tag))
        return;
    EditorRequest r = editorRequest(tag);
    r.documentKey = -1;
    openEditor(tag, r);
}

void Tfrmfabrikxmain::rowDoubleClick()
{
    // Only the rows of the default folder open an editor; details, the report views and the
    // cost chart have no double-click action.
    if (m_folder != DefaultFolder || m_focus.detail || !opensEditor(m_focus.tag))
        return;
    Dataset *hdr = dm()->dtMainHdr;
    if (!hdr->isActive() || hdr->currentRow() < 0)
        return;
    const int tag = m_focus.tag;
    EditorRequest r = editorRequest(tag);
    if (tag == 600) {
        r.templateNo = hdr->value(QStringLiteral("TEMPLATENO")).toString();
        r.documentKey = 0;
    } else {
        r.documentKey = hdr->value(QStringLiteral("KEYID")).toLongLong();
        r.locate = isStandardList(tag);
    }
    openEditor(tag, r);
}

void Tfrmfabrikxmain::tbRefreshClick()
{
    // The view of the focused level, climbing from a detail (or the chart) to its top level;
    // the folder stays.
    int tag = m_focus.detail ? m_focus.masterTag : m_focus.tag;
    tag = masterViewTag(tag);
    if (tag > 0)
        ShowView(tag);
}

void Tfrmfabrikxmain::tbPrintClick()
{
    if (m_rules.print && hooks().print)
        hooks().print();
}

void Tfrmfabrikxmain::tbDesignClick()
{
    if (m_rules.design && hooks().design)
        hooks().design();
}

void Tfrmfabrikxmain::pmDetailPopup()
{
    // The tag of the master of the focused level (643 answers to 642, which the table of
    // menus does not list: the menu stays as it was last set).
    const int masterTag = m_focus.masterTag;
    QString tranType;
    if (masterTag == 400)
        if (Dataset *ds = datasetOfLevel(m_focus.tag); ds && ds->currentRow() >= 0)
            tranType = ds->value(QStringLiteral("TRANTYPE")).toString();
    m_detailMenu = detailMenuItems(masterTag, tranType, m_detailMenu);
    pmiCreateFromSystem->setVisible(m_detailMenu.createFromSystem);
    pmiCreateFromSelected->setVisible(m_detailMenu.createFromSelected);
    pmiDeleteTitle->setVisible(m_detailMenu.deleteTitle);
    pmiDeleteTitle->setEnabled(m_detailMenu.deleteTitleEnabled);
    pmiSetDefault->setVisible(m_detailMenu.setDefault);
    pmiImportLayout->setVisible(m_detailMenu.importLayout);
    pmiExportLayout->setVisible(m_detailMenu.exportLayout);
}

void Tfrmfabrikxmain::pmiDeleteTitleClick()
{
    if (!pmiDeleteTitle->isEnabled())
        return;
    // Totals such as the issued quantity of a receipt are computed by the database: the master
    // row is read again after deleting under views 400 and 640.
    const int view = masterViewTag(m_focus.tag);
    deleteFocusedDetailRow(view == 400 || view == 640);
}

void Tfrmfabrikxmain::pmWOTranPopup()
{
    Dataset *ds = datasetOfLevel(m_focus.tag);
    const bool inProcess = m_focus.tag == 642 && ds && ds->currentRow() >= 0
        && ds->value(QStringLiteral("OUTTYPE")).toString() == QLatin1String("In Process");
    pmiWODelete->setVisible(true);
    pmiStartProcess->setVisible(inProcess);
    pmiCloseProcess->setVisible(m_focus.tag == 643);
    pmiFinalize->menuAction()->setVisible(inProcess);
}

void Tfrmfabrikxmain::pmiWODeleteClick()
{
    deleteFocusedDetailRow(m_focus.detail);
}

void Tfrmfabrikxmain::deleteFocusedDetailRow(bool rereadMaster)
{
    if (!m_focus.detail)
        return;
    Dataset *ds = datasetOfLevel(m_focus.tag);
    if (!ds || !ds->isActive() || ds->currentRow() < 0 || focusedDetailRowCount() == 0)
        return;
    try {
        ds->deleteRow();
    } catch (const std::exception &e) {
        prompter().error(FolderCommands::errorText(e));
        return;
    }
    if (!rereadMaster)
        return;
    if (Dataset *master = datasetOfLevel(m_focus.masterTag)) {
        try {
            master->refreshRow();
        } catch (const std::exception &e) {
            prompter().error(FolderCommands::errorText(e));
        }
    }
}

} // namespace kx
