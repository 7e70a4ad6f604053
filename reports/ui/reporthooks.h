#pragma once

namespace kx {

class Tfrmfabrikxmain;

// Wires the report data sources and the filter panel into the main window: the defined report
// data sources are built once the main window has opened the database and freed when it goes;
// the popup-panel form gets the filter panel pnlFilters, which drops down from the "Filters
// And Orders" columns of the report titles (view 1000) and of their layouts (1001). Hooks set
// before are kept and run too. Call once before the main window is created.
void registerReportHooks();

// Gives the popup-panel form its filter panel (made on first use, when the report catalogue's
// levels are built, which is after the defined report data sources) and sets the load and
// store steps on the two catalogue columns of w where those levels exist. Safe to call again.
void attachCatalogueFilterPanels(Tfrmfabrikxmain &w);

} // namespace kx
