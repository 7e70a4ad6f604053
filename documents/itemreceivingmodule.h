#pragma once

#include "shell/viewmodule.h"

namespace kx {

// The item receiving view (receipts with their issues as a detail level) as it plugs into the
// main window: New and double-click open the item receiving editor; receipts and issues that
// production made (TRANTYPE other than "Inventory") stay where they are, so Send To and the
// deletion of such an issue are disabled. Everything else (statements, columns, the issued
// total read again after a deletion, the report slot) is the catalogue's declaration of the
// view.
class ItemReceivingModule : public ViewModule
{
public:
    QList<ViewTag> tags() const override { return {ViewTag::ItemReceiving}; }

    bool hasEditor() const override { return true; }
    void openEditor(const EditorRequest &request) override;

    void adjustSendTo(SendToMenu &menu, const ViewState &state) const override;
    void adjustDetailMenu(DetailMenuItems &items, const ViewState &state) const override;

    // Rows made by the user here, not by production.
    static bool madeHere(const QVariant &tranType);
};

} // namespace kx
