#pragma once

namespace kx {

class ViewModuleRegistry;

// Program entry: sets the title "Fabrion Kx", creates the data module, the main window over the
// program's view modules (its creation runs the start-up steps) and the popup-panel form, then
// runs the event loop.
int runApplication(int argc, char *argv[], ViewModuleRegistry &modules);

} // namespace kx
