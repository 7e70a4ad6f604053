#pragma once

#include "shell/grid/griddecl.h"
#include "shell/grid/popuppanel.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kx {

class Dataset;
class NumberEdit;

// The Require Material panel (pnlProcMat) of the popup-panel form: it drops down from the
// "Require Material" cell of a process row (the rows it opens on are the processes) and adds one
// required material to that process in the materials dataset (the data module's dtCoreDet
// unless told otherwise). It never shows the process's existing materials; it only adds.
class ProcMatPanel : public QFrame, public PopupPanel
{
    Q_OBJECT
public:
    explicit ProcMatPanel(QWidget *parent = nullptr);

    void setMaterials(Dataset *materials) { m_materials = materials; }
    Dataset *materials() const;

    // PopupPanel: opening empties the fields; OK adds the row (the panel always closes).
    QWidget *widget() override { return this; }
    void load(Dataset &processes) override;
    bool store(Dataset &processes) override;

    QLabel *lblTitle;
    QLineEdit *edItemCode;
    QToolButton *edItemCodeButton; // the ellipsis: the item picker
    QLineEdit *edDesc;
    QLineEdit *edDesc1;
    QLineEdit *edUOM;
    NumberEdit *ceMatQty;
    NumberEdit *ceRate;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    static QString helpText();

    // The panel opens: the fields are emptied and the numbers set to 0.
    void tvProcessReqMatPropertiesPopup();
    // The ellipsis of the item code: the item picker; on OK the item's code, description
    // lines, unit and buying price (0 when it has none) fill the fields. The picker's list is
    // closed afterwards in every case.
    void edItemCodePropertiesButtonClick();
    // The panel closes. Only with OK, an item code and no pending row in materials: a new
    // material row is begun for the process row processRow of processes (its KEYID and
    // PROCESSID), filled from the fields and posted. A database error is shown and leaves the
    // row pending. True when a row was stored.
    bool tvProcessReqMatPropertiesCloseQuery(PopupResult result,
                                             Dataset *processes,
                                             int processRow,
                                             Dataset *materials);
    void btnHelpClick();

    QSize sizeHint() const override { return QSize(360, 260); }

private:
    void buildUi();

    Dataset *m_materials = nullptr;
};

// Drawing of a process row: the "Require Material" cells are light blue with "<Click here>"
// in bold; every other cell draws normally.
void tvProcessCustomDrawCell(GridCellDraw &cell);
// The colour of those cells (red 217, green 234, blue 247).
QColor requireMaterialColour();

} // namespace kx
