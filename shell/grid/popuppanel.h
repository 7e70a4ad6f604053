#pragma once

#include "shell/grid/griddecl.h"

class QBoxLayout;
class QPushButton;
class QWidget;

namespace kx {

class Dataset;
class GridColumn;
class PopupField;

// A panel that drops down from a grid cell or a popup field: the issue, required-material,
// end-process, material-receiving and filter panels. Every panel attaches the same way
// (attachPopupPanel): opening focuses the cell's row and calls load(); the panel's OK and Cancel
// call requestClose(); closing with OK calls store(), any other closing cancelled(). Each
// opening starts with the result Cancel, so only a press of OK during that opening stores.
class PopupPanel
{
public:
    virtual ~PopupPanel() = default;

    // The widget that drops down (usually the panel itself).
    virtual QWidget *widget() = 0;
    // The panel opens on the row rows is positioned on.
    virtual void load(Dataset &rows) = 0;
    // The panel closes with OK: writes what it confirmed into (or through) the row. False keeps
    // the panel open (a check refused the input and said why).
    virtual bool store(Dataset &rows) = 0;
    // The panel closed with Cancel (its Cancel button, Escape, a click outside).
    virtual void cancelled(Dataset &rows) { Q_UNUSED(rows); }
    // Whether the cell of a row opens the panel at all (row of rows); the grid's editing rights
    // are checked before.
    virtual bool canOpen(const Dataset &rows, int row) const
    {
        Q_UNUSED(rows);
        Q_UNUSED(row);
        return true;
    }

    // For the panel's OK and Cancel buttons: closes the popup that shows the panel with the
    // result (nothing when it is not shown).
    void requestClose(PopupResult result);
};

// The OK, Cancel and Help buttons at the foot of a panel, on a row of their own added to layout,
// right-aligned, with the hints every panel gives them ("Confirm Selection", "Ignore Selection").
// They are not auto-default, so Enter in a field moves on instead of pressing one of them.
struct PanelButtons
{
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *help = nullptr;
};
PanelButtons addPanelButtons(QWidget *panel, QBoxLayout *layout);

// Makes panel the popup of column, over the rows of rows (the dataset bound to the column's
// level). Doing it again replaces the earlier attachment; a null panel, column or rows leaves
// the column alone.
void attachPopupPanel(PopupPanel *panel, GridColumn *column, Dataset *rows);
// The same for a popup field outside a grid (an editor's field over its header row).
void attachPopupPanel(PopupPanel *panel, PopupField *field, Dataset *rows);

} // namespace kx
