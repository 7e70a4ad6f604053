/*
 * Makes the panel the popup of a grid view's RPTFILTER column, and does nothing without panel or
 * view.
 */
#include "reports/ui/filtercolumn.h"

#include "reports/ui/filterpanel.h"
#include "shell/grid/gridview.h"

namespace kx {

void attachFilterPanel(FilterPanel *panel, GridView *view, Dataset *rows)
{
    if (!panel || !view)
        return;
    attachPopupPanel(panel, view->column(QStringLiteral("RPTFILTER")), rows);
}

} // namespace kx
