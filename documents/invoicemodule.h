#pragma once

#include "shell/viewmodule.h"

namespace kx {

// The cash bill and invoice views as they plug into the main window: New and double-click open
// the invoice and cash bill editor in the mode of the view. Everything else (statements,
// columns, the report slot) is the catalogue's declaration of the views.
class InvoiceModule : public ViewModule
{
public:
    QList<ViewTag> tags() const override { return {ViewTag::CashBills, ViewTag::Invoices}; }
    bool hasEditor() const override { return true; }
    void openEditor(const EditorRequest &request) override;
};

} // namespace kx
