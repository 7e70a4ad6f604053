#pragma once

#include "shell/viewmodule.h"

namespace kx {

// The payment view as it plugs into the main window: New and double-click open the payment
// editor. Everything else is the catalogue's declaration of the view.
class PaymentModule : public ViewModule
{
public:
    QList<ViewTag> tags() const override { return {ViewTag::Payments}; }
    bool hasEditor() const override { return true; }
    void openEditor(const EditorRequest &request) override;
};

} // namespace kx
