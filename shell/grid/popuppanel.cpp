/*
 * Binds a PopupPanel to a grid column or a popup field through callbacks, and builds the standard
 * button row. Both attach functions hold the dataset through a QPointer, so once the dataset is
 * destroyed opening does nothing and closing is always allowed.
 */
#include "shell/grid/popuppanel.h"

#include "data/dataset.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridview.h"
#include "shell/grid/popupfield.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace kx {

namespace {

void focusRow(Dataset &rows, int row)
{
    // Skips setCurrentRow when the row is negative or already current.
    if (row >= 0 && rows.currentRow() != row)
        rows.setCurrentRow(row);
}

// Store or cancel on closing; false keeps the popup open.
bool closePanel(PopupPanel &panel, Dataset &rows, PopupResult result)
{
    // The value from store decides whether the popup may close; any other result calls cancelled
    // and always closes.
    if (result == PopupResult::Ok)
        return panel.store(rows);
    panel.cancelled(rows);
    return true;
}

} // namespace

void PopupPanel::requestClose(PopupResult result)
{
    GridPopup::closeWith(widget(), result);
}

void attachPopupPanel(PopupPanel *panel, GridColumn *column, Dataset *rows)
{
    if (!panel || !column || !rows)
        return;
    QPointer<Dataset> data(rows);
    column->setPopupPanel(panel->widget());
    column->decl().onPopup = [panel, data](GridPopupEvent &e) {
        if (!data)
            return;
        // The event's row is made current before load and before closing, so the panel always
        // works on the cell's row.
        focusRow(*data, e.row);
        panel->load(*data);
    };
    column->decl().onCloseQuery = [panel, data](GridPopupEvent &e) {
        if (!data)
            return;
        focusRow(*data, e.row);
        e.allowClose = closePanel(*panel, *data, e.result);
    };
    column->decl().canOpen = [panel, data](const GridView &, int row) {
        // Without a dataset the column's cell never opens the panel.
        return data && panel->canOpen(*data, row);
    };
}

void attachPopupPanel(PopupPanel *panel, PopupField *field, Dataset *rows)
{
    if (!panel || !field || !rows)
        return;
    QPointer<Dataset> data(rows);
    field->setPanel(panel->widget());
    field->onPopup = [panel, data](PopupField &) {
        if (data)
            panel->load(*data);
    };
    field->onCloseQuery = [panel, data](PopupField &, PopupResult result) {
        return !data || closePanel(*panel, *data, result);
    };
}

PanelButtons addPanelButtons(QWidget *panel, QBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    const auto button = [&](const char *name, const char *caption, const QString &hint) {
        auto *b = new QPushButton(QString::fromLatin1(caption), panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setToolTip(hint);
        row->addWidget(b);
        return b;
    };
    PanelButtons buttons;
    buttons.ok = button("btnOK", "OK", QStringLiteral("Confirm Selection"));
    buttons.cancel = button("btnCancel", "Cancel", QStringLiteral("Ignore Selection"));
    // Help gets no tooltip.
    buttons.help = button("btnHelp", "Help", QString());
    return buttons;
}

} // namespace kx
