#pragma once

#include "documents/editorframe.h"
#include "shell/editorregistry.h"

namespace kx {

// The editor parameters of a request from the main window.
EditorParams editorParams(const EditorRequest &request);

// Registers the openers of the editors built so far with the main window's registry: the
// standard lists (views 10 to 70, opened on the row's record for a double-click), the company
// details (99) and the item receiving editor (400). Each opener shows its window modally and
// returns when it has closed; the main window refreshes its view afterwards.
void registerEditorOpeners(EditorRegistry &registry = editorRegistry());

} // namespace kx
