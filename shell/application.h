#pragma once

namespace kx {

// Program entry: sets the title "Fabrion Kx", creates the data module, the main window (whose
// creation runs the start-up steps) and the popup-panel form, then runs the event loop.
int runApplication(int argc, char *argv[]);

} // namespace kx
