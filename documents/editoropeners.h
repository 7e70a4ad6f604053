#pragma once

#include "documents/editorframe.h"
#include "shell/viewmodule.h"

namespace kx {

// The editor parameters of a request from the main window.
EditorParams editorParams(const EditorRequest &request);

// Registers the view modules of the editors built so far: the standard lists (views 10 to 70,
// opened on the row's record for a double-click, dtStdList closed afterwards), the company
// details (99, opened from its navigation item), cash bills and invoices (100, 200,
// InvoiceModule), payments (300, PaymentModule) and item receiving (400, ItemReceivingModule).
// Each editor shows its window modally and returns when it has closed; the main window reads
// its view again afterwards.
void registerEditorOpeners(ViewModuleRegistry &registry);

} // namespace kx
