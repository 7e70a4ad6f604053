#pragma once

namespace kx {

class ViewModuleRegistry;

// Registers the maintenance page as the page of the navigation item "Maintenance": built the
// first time the item is chosen, its text area emptied each time.
void registerMaintenanceModule(ViewModuleRegistry &registry);

} // namespace kx
