// The list page: tool bar, status bar, ShowView and the rules applied when the focused level
// changes.
#include "shell/tfrmfabrikxmain.h"

#include "data/fbclient.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "shell/foldercommands.h"
#include "shell/grid/grid.h"
#include "shell/keystatepanel.h"
#include "shell/shellicons.h"
#include "shell/statuslabel.h"
#include "shell/viewcatalogue.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

// Shown by ShowView when a tag has no view declaration.
QString Tfrmfabrikxmain::invalidTagMessage()
{
    return QStringLiteral("Invalid page tag found. Remove the layout file .lyt and try again.");
}

// Builds the list page. ShowView shows it as index 1, so it must be added right after the home
// page. Top to bottom: the tool bar, the grid from createGrid, then the status bar.
void Tfrmfabrikxmain::buildListPage()
{
    jvInvpage = new QWidget(jvPageCtrl);
    jvInvpage->setObjectName(QStringLiteral("jvInvpage"));
    auto *layout = new QVBoxLayout(jvInvpage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(jvInvpage);
    bar->setObjectName(QStringLiteral("tbList"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#tbList { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #f7fbff,"
                       "  stop:1 #dbe8f6); border-bottom: 1px solid #a9c3e2; }"
                       "#tbList QToolButton { padding: 2px 8px; color: #12325c; }"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(6, 4, 6, 4);
    // Each button keeps its raw hint in the toolHint property for the status bar, while the tool
    // tip gets real line breaks. Its events pass through the form's eventFilter.
    const auto tool = [this, bar, bl](const QString &caption, const QString &name,
                                      const QString &icon, const QString &hint) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(shellIcon(icon, 30));
        b->setIconSize(QSize(30, 30));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setToolTip(QString(hint).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        b->setProperty("toolHint", hint);
        b->installEventFilter(this);
        bl->addWidget(b);
        return b;
    };
    tbNew = tool(QStringLiteral("New"), QStringLiteral("tbNew"), QStringLiteral("new"),
                 QStringLiteral("Create New Document"));
    tbSendTo = tool(QStringLiteral("Send To"), QStringLiteral("tbSendTo"), QStringLiteral("sendto"),
                    QStringLiteral("Send To \r\nArchive rows to keep the lists short, or send "
                                   "them to the Recycle Bin; deleted rows stay in the Recycle "
                                   "Bin until it is emptied."));
    tbRefresh = tool(QStringLiteral("Refresh"), QStringLiteral("tbRefresh"),
                     QStringLiteral("refresh"), QStringLiteral("Refresh Current Folder"));
    tbColumns
        = tool(QStringLiteral("Columns"), QStringLiteral("tbColumns"), QStringLiteral("columns"),
               QStringLiteral("Customize Columns \r\nAdd or remove columns from current "
                              "grid"));
    tbPrint = tool(QStringLiteral("Print"), QStringLiteral("tbPrint"), QStringLiteral("print"),
                   QStringLiteral("Print Selected Document \r\nThe default report format is "
                                  "configured in the Report section. \r\nYou can set to another "
                                  "report format if necessary."));
    tbDesign
        = tool(QStringLiteral("Design Rpt"), QStringLiteral("tbDesign"), QStringLiteral("design"),
               QStringLiteral("Design Report/Document \r\nIt will allow you to customize "
                              "the default report format set in Report section."));
    // The stretch pushes the folder button to the right end of the bar.
    bl->addStretch(1);
    // Starts with DefaultFolder's caption and hint; showFolderInStatus replaces them when the
    // folder changes.
    tbFolder = tool(folderCaption(DefaultFolder), QStringLiteral("tbFolder"),
                    QStringLiteral("folder1"), folderHint(DefaultFolder));
    connect(tbNew, &QToolButton::clicked, this, &Tfrmfabrikxmain::tbNewClick);
    connect(tbRefresh, &QToolButton::clicked, this, &Tfrmfabrikxmain::tbRefreshClick);
    connect(tbColumns, &QToolButton::clicked, this, &Tfrmfabrikxmain::tbColumnsClick);
    connect(tbPrint, &QToolButton::clicked, this, &Tfrmfabrikxmain::tbPrintClick);
    connect(tbDesign, &QToolButton::clicked, this, &Tfrmfabrikxmain::tbDesignClick);
    layout->addWidget(bar);

    // createGrid must set cxCoreFunction before it is added on the next line.
    createGrid();
    layout->addWidget(cxCoreFunction, 1);

    auto *status = new QWidget(jvInvpage);
    status->setObjectName(QStringLiteral("sbMain"));
    status->setAttribute(Qt::WA_StyledBackground);
    status->setStyleSheet(QStringLiteral(
        "#sbMain { background: #eef3f9; border-top: 1px solid "
        "#c4d6ec; } #sbMain QLabel { padding: 2px 6px; } #sbMain QLabel#sbIcon { padding: 0; }"));
    auto *sl = new QHBoxLayout(status);
    sl->setContentsMargins(2, 1, 2, 1);
    for (QLabel *&icon : statusIcon) {
        icon = new QLabel(status);
        icon->setObjectName(QStringLiteral("sbIcon"));
        icon->setFixedSize(18, 18);
    }
    // Only icon 0 gets its picture here; icon 1 gets the folder picture in showFolderInStatus.
    statusIcon[0]->setPixmap(shellIcon(QStringLiteral("home"), 16).pixmap(16, 16));
    // Long hints end in "…" and show whole in the panel's own hint. The panel takes the width
    // the others leave (400 and more from the window's default width on); a fixed minimum
    // would make it run under the folder panel in a narrow window.
    statusPanel[0] = new StatusLabel(status);
    statusPanel[0]->setObjectName(QStringLiteral("sbHint"));
    statusPanel[1] = new QLabel(status);
    statusPanel[1]->setObjectName(QStringLiteral("sbFolder"));
    statusPanel[1]->setMinimumWidth(150);
    statusPanel[1]->setStyleSheet(QStringLiteral("font-weight: bold;"));
    keyState = new KeyStatePanel(status);
    statusPanel[2] = keyState;
    // Installed on the application, the panel sees key events sent to every widget, not only those
    // of this page.
    qApp->installEventFilter(keyState);
    sl->addWidget(statusIcon[0]);
    // Stretch 1 lets the hint panel take all width left over by the folder and key-state panels.
    sl->addWidget(statusPanel[0], 1);
    sl->addWidget(statusIcon[1]);
    sl->addWidget(statusPanel[1]);
    sl->addWidget(statusPanel[2]);
    layout->addWidget(status);
    jvPageCtrl->addWidget(jvInvpage);
}

namespace {
// Makes a one-line version of a hint. For example, "Send To \r\nArchive rows…" becomes "Send To
// Archive rows…", with two spaces, because the hint already had a space before the break.
QString panelHint(const QToolButton *button)
{
    return button->property("toolHint")
        .toString()
        .replace(QLatin1String("\r\n"), QLatin1String(" "));
}
} // namespace

void Tfrmfabrikxmain::toolButtonHovered(QToolButton *button)
{
    // The hint goes to panel 0, whose icon is removed.
    statusPanel[0]->setText(panelHint(button));
    // The hint is shown in its one-line form.
    statusIcon[0]->clear();
    statusIcon[0]->hide();
}

void Tfrmfabrikxmain::clearStatusHint()
{
    statusPanel[0]->clear();
}

void Tfrmfabrikxmain::showFolderInStatus()
{
    // A hint of the folder button standing in panel 0 names the folder: it follows the folder.
    const bool folderHintShown = statusPanel[0]->text() == panelHint(tbFolder);
    // Panel 1: the folder's icon and caption; the folder button carries the same.
    const QIcon icon = shellIcon(QStringLiteral("folder%1").arg(m_folder), 16);
    statusIcon[1]->setPixmap(icon.pixmap(16, 16));
    statusPanel[1]->setText(folderCaption(m_folder));
    tbFolder->setText(folderCaption(m_folder));
    tbFolder->setToolTip(folderHint(m_folder));
    // The property is updated too, so a later hover over the button shows the new folder's hint.
    tbFolder->setProperty("toolHint", folderHint(m_folder));
    tbFolder->setIcon(shellIcon(QStringLiteral("folder%1").arg(m_folder), 30));
    // folderHintShown was computed before the property changed, so it matched the old hint.
    if (folderHintShown)
        statusPanel[0]->setText(panelHint(tbFolder));
}

// Null while m_viewTag is not a view tag, for example 0 before any ShowView.
const ViewDecl *Tfrmfabrikxmain::currentView() const
{
    return m_modules.findView(m_viewTag);
}

// A snapshot of the current state. reportSlot keeps its default when no view is current, and
// focusedRows is null when the focused tag has no dataset.
ViewState Tfrmfabrikxmain::viewState() const
{
    ViewState s;
    s.folder = m_folder;
    s.focus = m_focus;
    s.viewTag = m_viewTag;
    if (const ViewDecl *v = currentView())
        s.reportSlot = v->reportSlot;
    s.header = dm()->dtMainHdr;
    s.focusedRows = datasetOfLevel(m_focus.tag);
    return s;
}

// Checks the tag first, then resets the datasets, sets the header SQL for the current folder,
// builds the grid levels, and opens the header and its details. It then switches to page 1 and
// focuses the view's own level. It returns false only for an unknown tag; a failed open is
// reported but still returns true.
bool Tfrmfabrikxmain::ShowView(int tag)
{
    const ViewDecl *view = m_modules.findView(tag);
    if (!view) {
        // Checked before anything is closed: the view that shows stays as it is.
        prompter().error(invalidTagMessage());
        return false;
    }
    Tdm *d = dm();
    // dtRptDetail is closed but keeps its statements; dtCoreDet2 is closed and cleared only in the
    // second loop.
    for (Dataset *ds : {d->dtMainHdr, d->dtRptDetail, d->dtCoreDet, d->dtCoreDet1})
        ds->close();
    for (Dataset *ds : {d->dtMainHdr, d->dtCoreDet, d->dtCoreDet1, d->dtCoreDet2}) {
        ds->close();
        ds->clearStatements();
    }
    // The folder is read once, so the select and refresh SQL use the same folder.
    const int folder = m_folder;

    Dataset *hdr = d->dtMainHdr;
    hdr->setSelectSql(view->selectSql(folder));
    hdr->setRefreshSql(view->refreshSql(folder));
    hdr->setInsertSql(view->insertSql);
    // m_viewTag changes only after the tag has been found valid, and before the grid levels are
    // built from this view.
    m_viewTag = tag;
    ensureGridLevels(*view);
    attachPopupPanels();
    activateGridLevel(tag);

    hdr->setDeleteSql(view->deleteSql());
    hdr->setUpdateSql(view->updateSql());
    hdr->setUpdateTable(view->table);
    // If opening fails, the error is shown, but the page still switches and the focus rules still
    // run, so the tool bar reflects the new view.
    try {
        hdr->open();
        // Display formats are applied after open, field name to format.
        for (auto it = view->displayFormats.cbegin(); it != view->displayFormats.cend(); ++it)
            hdr->setDisplayFormat(it.key(), it.value());
        openDetailDatasets(*view);
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
    }
    jvPageCtrl->setCurrentIndex(1);
    updateHomeButton();
    setFocusedLevel(tag);
    return true;
}

void Tfrmfabrikxmain::openDetailDatasets(const ViewDecl &view)
{
    // A std::function, so that the lambda can call itself for nested details. It works depth
    // first: each dataset is opened before its sub-details. A dataset not found skips its whole
    // subtree.
    const std::function<void(const ViewDetail &)> open = [&](const ViewDetail &det) {
        Dataset *ds = dm()->findDataset(det.dataset);
        if (!ds)
            return;
        // When fixedStatements is set, the dataset's own SQL is kept, but it is still linked to
        // its master and reopened.
        if (!det.fixedStatements) {
            // det.select is formatted with the current folder in both of its two arguments.
            ds->setStatements(formatSql(det.select, {m_folder, m_folder}), det.refresh, det.insert,
                              det.update, det.del);
            ds->setUpdateTable(det.updateTable);
        }
        // Every detail dataset reads all its rows once; the grid shows under each master row
        // the rows whose detail key equals the master's KEYID.
        ds->setMasterSource(dm()->findDataSource(det.masterSource), false);
        ds->open();
        for (const ViewDetail &sub : det.details)
            open(sub);
    };
    for (const ViewDetail &det : view.details)
        open(det);
}

// A view tag maps to the header dataset and a detail tag to its own dataset; any other tag gives
// nullptr.
Dataset *Tfrmfabrikxmain::datasetOfLevel(int levelTag) const
{
    if (m_modules.findView(levelTag))
        return dm()->dtMainHdr;
    const ViewDetail *det = m_modules.findDetail(levelTag);
    return det ? dm()->findDataset(det->dataset) : nullptr;
}

// For example, a view tag gives detail false with masterTag equal to the tag itself, and a detail
// tag gives its parent level as master. The chart level overrides both and counts as a detail with
// no table. The new focus is stored before applyRules reads it.
void Tfrmfabrikxmain::updateFocus(int levelTag)
{
    FocusedLevel f;
    f.tag = levelTag;
    f.detail = m_modules.findView(levelTag) == nullptr;
    f.masterTag = f.detail ? m_modules.parentLevelTag(levelTag) : levelTag;
    f.table = true;
    if (m_modules.isChartLevel(levelTag)) { // the cost chart, a level without a tag
        f.detail = true;
        f.table = false;
        f.masterTag = m_modules.chartViewTag();
    }
    m_focus = f;
    applyRules();
}

// Checked in order. The focused level gets focusedMenu. When a detail is focused, its master gets
// masterMenu. Any other view level gets SendTo, and everything else gets None. For example, with
// detail D focused under view V: D gets focusedMenu, V gets masterMenu, and a sibling detail gets
// None.
ContextMenu Tfrmfabrikxmain::contextMenuOf(int levelTag) const
{
    if (levelTag == m_focus.tag)
        return m_rules.focusedMenu;
    if (m_focus.detail && levelTag == m_focus.masterTag)
        return m_rules.masterMenu;
    if (m_modules.findView(levelTag))
        return ContextMenu::SendTo;
    return ContextMenu::None;
}

// The rules come from the focused level's master view. The module and the state snapshot come from
// the shown view, m_viewTag, and the module may change the rules before the buttons read them.
void Tfrmfabrikxmain::applyRules()
{
    const int viewTag = m_modules.masterViewTag(m_focus.detail ? m_focus.masterTag : m_focus.tag);
    ViewModule &module = m_modules.module(m_viewTag);
    const ViewState state = viewState();
    m_rules = viewRules(m_folder, m_focus, m_modules.findView(viewTag));
    module.adjustRules(m_rules, state);
    // m_viewTag 0 means no view has been shown, which disables New, Send To, Columns, Print and
    // Design alike.
    const bool viewShown = m_viewTag != 0;
    // New needs an editor, or a view that takes its new rows itself; Print and Design need a
    // report slot and the program's printing.
    const ViewDecl *view = currentView();
    const bool newPossible = module.hasEditor() || (view && !view->insertSql.isEmpty());
    // For example, a module whose printRequest gives slot 0 leaves Print and Design disabled
    // whatever the rules say.
    const bool printable
        = viewShown && m_modules.reportActions() && module.printRequest(state).slot > 0;
    tbNew->setEnabled(viewShown && m_rules.newDocument && newPossible);
    tbSendTo->setEnabled(viewShown && m_rules.sendTo);
    tbColumns->setEnabled(viewShown && m_rules.columns);
    tbPrint->setEnabled(m_rules.print && printable);
    tbDesign->setEnabled(m_rules.design && printable);
    // Runs last, so the grid gets the final m_rules after the module's changes.
    applyRulesToGrid();
}

} // namespace kx
