/*
 * Opens the invoice and cash bill editor modally on the request's parameters.
 */
#include "documents/invoicemodule.h"

#include "documents/editoropeners.h"
#include "documents/tfrmcorefunction.h"

namespace kx {

void InvoiceModule::openEditor(const EditorRequest &request)
{
    TfrmCoreFunction editor(request.owner, editorParams(request));
    editor.execute();
}

} // namespace kx
