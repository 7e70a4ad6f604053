#pragma once

#include "shell/grid/popuppanel.h"

#include <QFrame>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kx {

class Dataset;
class LookupBox;
class NumberEdit;

// The Mat Receiving panel (pnlMatRec) of the popup-panel form: it drops down from the
// "Mat Receiving" cell of a shop-floor transaction (the rows it opens on are the transaction
// view's) and stores one receipt of material against the transaction in the "Material
// Received" dataset (the data module's dtCoreDet1 unless told otherwise). The materials offered
// are those the work order requires for the transaction's sequence and process, read into
// dtTemp when the panel opens and closed again when it closes; choosing one proposes its rate
// and the required quantity per unit times the quantity on the floor. The database issues the
// material from stock and keeps the floor material cost.
class MatRecPanel : public QFrame, public PopupPanel
{
    Q_OBJECT
public:
    explicit MatRecPanel(QWidget *parent = nullptr);

    static QString materialListSql();
    static QString helpText();

    void setReceived(Dataset *received) { m_received = received; }
    Dataset *received() const;

    // PopupPanel: the cell of a transaction whose work order is on the floor opens the panel;
    // closing with OK stores the receipt; closing either way closes the material list.
    QWidget *widget() override { return this; }
    void load(Dataset &transactions) override;
    bool store(Dataset &transactions) override;
    void cancelled(Dataset &transactions) override;
    bool canOpen(const Dataset &transactions, int row) const override;

    // The panel opens on the current transaction: the material list of its work order,
    // sequence and process; the top band; the logged-in user and now; empty fields.
    void tvWOTransMatReceivingPropertiesPopup(Dataset &transactions);
    // A material was chosen (its row of dtTemp): its description lines, rate and unit, and
    // the required quantity times the process quantity shown as the received quantity.
    void edwomatitemcodePropertiesCloseUp(int listRow);
    // The panel closes: with OK and a received quantity above 0 a receipt row is stored (cost
    // = rate x quantity) and read again, and the transaction row too. A refused receipt is
    // shown and dropped. The material list is closed in every case. True when stored.
    bool tvWOTransMatReceivingPropertiesCloseQuery(PopupResult result,
                                                   Dataset &transactions,
                                                   Dataset *received);
    void btnHelpClick();

    QLabel *lblwoprocesssqn;
    QLabel *lblwoprocessid;
    QLabel *lblwono;
    QLabel *lblwomatjobno;
    QLabel *lblProcQty;
    QLineEdit *edwomatuserid;
    QDateTimeEdit *dewomatindatetime;
    LookupBox *edwomatitemcode;
    QLineEdit *edwomatitemdesc;
    QLineEdit *edwomatitemdesc1;
    QLineEdit *edwomatitemuom;
    NumberEdit *cewomatitemrate;
    NumberEdit *cewomatrecqty;
    QLineEdit *edwomatusertext;
    NumberEdit *edwomatusernum;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    QSize sizeHint() const override { return QSize(420, 400); }

private:
    void buildUi();
    void closeMaterialList();

    Dataset *m_received = nullptr;
};

} // namespace kx
