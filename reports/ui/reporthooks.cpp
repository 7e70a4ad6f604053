#include "reports/ui/reporthooks.h"

#include "data/tdm.h"
#include "reports/reportdatasources.h"
#include "reports/ui/filtercolumn.h"
#include "reports/ui/filterpanel.h"
#include "shell/tfrmfabrikxmain.h"
#include "shell/tfrmrptfilters.h"

namespace kx {

void attachCatalogueFilterPanels(Tfrmfabrikxmain &w)
{
    Tfrmrptfilters *form = w.popupForm();
    if (!form)
        return;
    auto *panel = qobject_cast<FilterPanel *>(form->panel(QStringLiteral("pnlFilters")));
    if (!panel) {
        panel = new FilterPanel(*dm());
        form->addPanel(panel);
    }
    attachFilterPanel(panel, w.levelView(1000), dm()->dtMainHdr);
    attachFilterPanel(panel, w.levelView(1001), dm()->dtRptDetail);
}

void registerReportHooks()
{
    Tfrmfabrikxmain::Hooks &h = Tfrmfabrikxmain::hooks();
    h.connectedStartup = [before = h.connectedStartup](Tfrmfabrikxmain &w) {
        LoadReportDataSources(*dm());
        if (before)
            before(w);
    };
    h.closing = [before = h.closing](Tfrmfabrikxmain &w) {
        if (before)
            before(w);
        FreeReportDataSources(*dm());
    };
    // The catalogue's levels exist from here on; the main window then puts the form's panels
    // on their columns.
    h.viewCreated = [before = h.viewCreated](Tfrmfabrikxmain &w, GridView *top) {
        if (before)
            before(w, top);
        if (top && top == w.levelView(1000))
            attachCatalogueFilterPanels(w);
    };
}

} // namespace kx
