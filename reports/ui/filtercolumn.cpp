#include "reports/ui/filtercolumn.h"

#include "data/dataset.h"
#include "reports/ui/filterpanel.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridview.h"

namespace kx {

namespace {

void focusRow(Dataset *rows, int row)
{
    if (rows && row >= 0 && rows->currentRow() != row)
        rows->setCurrentRow(row);
}

} // namespace

void attachFilterPanel(FilterPanel *panel, GridView *view, Dataset *rows)
{
    if (!panel || !view)
        return;
    GridColumn *column = view->column(QStringLiteral("RPTFILTER"));
    if (!column)
        return;
    if (!panel->property("kxPopupWired").toBool()) {
        panel->setProperty("kxPopupWired", true);
        QObject::connect(panel, &FilterPanel::closeRequested, panel, [panel] {
            GridPopup::closeWith(panel,
                                 panel->result() == FilterPanel::Result::Confirm
                                     ? PopupResult::Ok
                                     : PopupResult::Cancel);
        });
    }
    column->setPopupPanel(panel);
    column->decl().onPopup = [panel, rows](GridPopupEvent &e) {
        focusRow(rows, e.row);
        panel->LoadStep(rows);
    };
    column->decl().onCloseQuery = [panel, rows](GridPopupEvent &e) {
        // Escape or a click outside closes with Cancel: nothing is stored then.
        panel->setResult(e.result == PopupResult::Ok ? FilterPanel::Result::Confirm
                                                     : FilterPanel::Result::Cancel);
        focusRow(rows, e.row);
        panel->StoreStep(rows);
    };
}

} // namespace kx
