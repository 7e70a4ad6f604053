#pragma once

#include "documents/documenttotals.h"
#include "documents/editorframe.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace kx {

class DbComboBox;
class DbEdit;
class DbMemo;
class GridView;

// The invoice and cash bill editor: a document editor of the frame over one INVOICEHDR row and
// its INVOICEDET lines. The view tag it is opened for selects the mode: 100 cash bill (no
// payment status, no deposit, terms not editable), 200 invoice. The totals are computed for
// display only, from the lines' amounts and the header's percentages, fee and deposit, the same
// way the database's summary computes them.
class TfrmCoreFunction : public EditorFrame
{
    Q_OBJECT
public:
    TfrmCoreFunction(QWidget *owner, const EditorParams &params);

    static constexpr int kCashBillTag = 100;
    static constexpr int kInvoiceTag = 200;
    static QString fullyPaid() { return QStringLiteral("Fully Paid"); }
    static QStringList statusItems();
    static QStringList shipViaItems();
    static QStringList shipTermItems();
    // The statements the editor works with for a view tag (100 cash bills, 200 invoices), as
    // ownStatements() gives them: for programs that post documents without the window.
    static EditorStatements invoiceStatements(int viewTag);

    bool isCashBill() const { return viewTag() == kCashBillTag; }

    // The totals as last computed (full precision).
    const InvoiceTotals &totals() const { return m_totals; }
    // Recomputes the totals from the lines and the header (typed values included) and shows
    // them; never changes the header row.
    void recomputeTotals();
    // "Status" changed by the user: "Fully Paid" copies the net total into "Paid Amount".
    void cbStatusPropertiesChange(const QString &status);
    // The item picker of the line grid's "Item Code" cell, on the focused line.
    void tvInvDetITEMCODEPropertiesButtonClick();

    QLabel *lblTitle = nullptr;
    QLabel *lblDocNo = nullptr;
    QLabel *lblDocDate = nullptr;
    DbEdit *edDocNo = nullptr;
    DbEdit *edDocDate = nullptr;
    DbEdit *edTerms = nullptr;
    DbEdit *edSalesPerson = nullptr;
    DbEdit *edCustomerRef = nullptr;

    QTabWidget *tcAddress = nullptr;
    DbEdit *edCustomerName = nullptr;
    DbEdit *edBillTo1 = nullptr;
    DbEdit *edBillTo2 = nullptr;
    DbEdit *edBillTo3 = nullptr;
    DbEdit *edShipToName = nullptr;
    DbEdit *edShipTo1 = nullptr;
    DbEdit *edShipTo2 = nullptr;
    DbEdit *edShipTo3 = nullptr;
    DbComboBox *cbShipVia = nullptr;
    DbEdit *edShipDate = nullptr;
    DbComboBox *cbShipTerm = nullptr;

    QGroupBox *gbAdmin = nullptr;
    QGroupBox *gbTaxes = nullptr;
    DbEdit *edTax1 = nullptr;
    DbEdit *edTax2 = nullptr;
    DbEdit *edVAT = nullptr;
    DbEdit *edDiscount = nullptr;
    QGroupBox *gbStatus = nullptr;
    DbComboBox *cbStatus = nullptr;
    DbEdit *edPaidAmt = nullptr;
    QCheckBox *cbArchive = nullptr;

    Grid *grid = nullptr;
    GridView *tvInvDet = nullptr;

    QLineEdit *ceGrossTotal = nullptr;
    QTabWidget *tcTotals = nullptr;
    QLabel *lblTax1 = nullptr;
    QLabel *lblTax2 = nullptr;
    QLabel *lblVAT = nullptr;
    QLabel *lblDiscount = nullptr;
    QLineEdit *ceTax1 = nullptr;
    QLineEdit *ceTax2 = nullptr;
    QLineEdit *ceVAT = nullptr;
    QLineEdit *ceDiscount = nullptr;
    DbEdit *edShippingFee = nullptr;
    QLabel *lblDeposit = nullptr;
    DbEdit *edDeposit = nullptr;
    QLineEdit *ceNetTotal = nullptr;
    DbMemo *mmRemark = nullptr;

protected:
    QString ownCaption() const override { return QStringLiteral("frmCoreFunction"); }
    EditorFamily family() const override { return EditorFamily::Document; }
    bool servesViewTag(int tag) const override { return tag == kCashBillTag || tag == kInvoiceTag; }
    CloseRule closeRule() const override { return CloseRule::SaveWithoutQuestion; }
    EditorStatements ownStatements() const override;
    QList<Dataset *> detailDatasets() const override;
    bool beforeHeaderPost(SaveOrigin origin) override;
    void resetTotals() override;
    int reportSlot() const override;

private:
    void buildHeader();
    void buildLines();
    void buildTotals();
    void applyMode();
    void showTotals();

    InvoiceTotals m_totals;
};

} // namespace kx
