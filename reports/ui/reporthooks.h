#pragma once

namespace kx {

class ViewModuleRegistry;

// Registers the report catalogue's view module (titles, view 1000, with their layouts, 1001):
// the defined report data sources are built once the main window has opened the database and
// freed when it goes; the filter panel pnlFilters drops down from the "Filters And Orders"
// columns of both levels.
void registerReportHooks(ViewModuleRegistry &registry);

} // namespace kx
