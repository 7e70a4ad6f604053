#include "documents/itemreceivingmodule.h"

#include "data/dataset.h"
#include "documents/editoropeners.h"
#include "documents/issuepanel.h"
#include "documents/tfrmitemin.h"
#include "shell/tfrmfabrikxmain.h"

namespace kx {

ItemReceivingModule::ItemReceivingModule() = default;

ItemReceivingModule::~ItemReceivingModule()
{
    // A panel given to a popup-panel form belongs to it.
    if (m_issuePanel && !m_issuePanel->parent())
        delete m_issuePanel;
}

bool ItemReceivingModule::madeHere(const QVariant &tranType)
{
    return tranType.toString() == QLatin1String("Inventory");
}

void ItemReceivingModule::openEditor(const EditorRequest &request)
{
    Tfrmitemin editor(request.owner, editorParams(request));
    editor.execute();
}

IssuePanel *ItemReceivingModule::issuePanel()
{
    if (!m_issuePanel)
        m_issuePanel = new IssuePanel;
    return m_issuePanel;
}

QList<PopupColumn> ItemReceivingModule::popupColumns(Tfrmfabrikxmain &w)
{
    // The panel issues from the receipt of the cell and reads the window's issues level again.
    IssuePanel *panel = issuePanel();
    panel->setIssues(w.datasetOfLevel(tagNumber(ViewTag::ItemIssues)));
    return {{tagNumber(ViewTag::ItemReceiving), QStringLiteral("ISSUEQTY"), panel}};
}

void ItemReceivingModule::adjustRules(ViewRules &rules, const ViewState &state) const
{
    // The grid's own keys on the issues level would delete any issue, production's too, and
    // leave the receipt's issued total as it was read; an issue has no update statement. So the
    // level is read only and its rows go through "Delete Selected Title" alone.
    if (state.focus.tag == tagNumber(ViewTag::ItemIssues)) {
        rules.focusedEditable = false;
        rules.detailInsertDelete = false;
    }
}

void ItemReceivingModule::adjustSendTo(SendToMenu &menu, const ViewState &state) const
{
    // Receipts made elsewhere (by production) stay where they are.
    const bool inventory = madeHere(state.headerValue(QStringLiteral("TRANTYPE")));
    menu.sendToEnabled = menu.sendAllEnabled = inventory;
}

void ItemReceivingModule::adjustDetailMenu(DetailMenuItems &items, const ViewState &state) const
{
    // Only issues made here can be deleted.
    if (items.deleteTitle)
        items.deleteTitleEnabled = madeHere(state.value(QStringLiteral("TRANTYPE")));
}

bool ItemReceivingModule::sendsRow(const Dataset &rows, int row) const
{
    // A production receipt sent along with the others could not be sent back (Send To is
    // disabled on it), would leave the stock that material receiving draws on, and in the
    // recycle bin would make emptying it fail: the database deletes it only with its output.
    return madeHere(rows.valueAt(row, QStringLiteral("TRANTYPE")));
}

} // namespace kx
