#include "documents/itemreceivingmodule.h"

#include "documents/editoropeners.h"
#include "documents/tfrmitemin.h"

namespace kx {

bool ItemReceivingModule::madeHere(const QVariant &tranType)
{
    return tranType.toString() == QLatin1String("Inventory");
}

void ItemReceivingModule::openEditor(const EditorRequest &request)
{
    Tfrmitemin editor(request.owner, editorParams(request));
    editor.execute();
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

} // namespace kx
