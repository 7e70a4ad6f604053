/*
 * Runs the payment editor for a request, built from its owner and its editor parameters.
 */
#include "documents/paymentmodule.h"

#include "documents/editoropeners.h"
#include "documents/tfrmpaykx.h"

namespace kx {

void PaymentModule::openEditor(const EditorRequest &request)
{
    TfrmPayKx editor(request.owner, editorParams(request));
    editor.execute();
}

} // namespace kx
