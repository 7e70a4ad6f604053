#pragma once

#include "shell/viewmodule.h"

#include <QPointer>

namespace kx {

class IssuePanel;

// The item receiving view (receipts with their issues as a detail level) as it plugs into the
// main window: New and double-click open the item receiving editor; the "Issued Qty" cell of a
// receipt drops down the issue panel (the catalogue keeps that column to the default folder);
// receipts and issues that production made (TRANTYPE other than "Inventory") stay where they
// are, so Send To is disabled on them, Send All To passes them over and such an issue cannot be
// deleted. Issues are deleted only through the detail-row menu (which keeps that rule and reads
// the receipt again) and never changed in place. Everything else (statements, columns, the issued
// total read again after a deletion, the report slot) is the catalogue's declaration of the view.
class ItemReceivingModule : public ViewModule
{
public:
    ItemReceivingModule();
    ~ItemReceivingModule() override;

    QList<ViewTag> tags() const override { return {ViewTag::ItemReceiving}; }

    bool hasEditor() const override { return true; }
    void openEditor(const EditorRequest &request) override;

    QList<PopupColumn> popupColumns(Tfrmfabrikxmain &w) override;

    void adjustRules(ViewRules &rules, const ViewState &state) const override;
    void adjustSendTo(SendToMenu &menu, const ViewState &state) const override;
    void adjustDetailMenu(DetailMenuItems &items, const ViewState &state) const override;
    bool sendsRow(const Dataset &rows, int row) const override;

    // Rows made by the user here, not by production.
    static bool madeHere(const QVariant &tranType);

    // The issue panel, made on first use.
    IssuePanel *issuePanel();

private:
    QPointer<IssuePanel> m_issuePanel;
};

} // namespace kx
