/*
 * Builds the invoice and cash bill editor: a header of address tabs, document fields and tax,
 * status and archive settings bound to the header dataset, a grid of lines on dtCoreDet, and a
 * totals panel below the lines. invoiceStatements supplies the SQL of both levels; each line's
 * AMOUNT is computed by the database in the select and is never written back. Anything that can
 * move a total reruns recomputeTotals: header values, row moves, resets, the grid's summary,
 * deleted lines, and typing in the percentage, fee and deposit fields. recomputeTotals passes the
 * lines' AMOUNT sum and the six header numbers to computeInvoiceTotals and shows the result. The
 * constructor builds the header before the totals and both before applyMode, because showTotals
 * and applyMode use widgets those steps create. Choosing the fully-paid status, and posting a
 * fully-paid invoice, copies the net total into PAIDAMT.
 */
#include "documents/tfrmcorefunction.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/formatstring.h"
#include "data/tdm.h"
#include "documents/dbcontrols.h"
#include "masters/recordpicker.h"
#include "masters/stdlists.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridview.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kx {

namespace {

// Display formats: kMoney for the Amount column and Gross Total, kTwoDecimals for quantities, the
// footer sum and the other totals, kEditedMoney for unit price, shipping fee and deposit, kPercent
// for the four header percentages.
const QString kMoney = QStringLiteral("$,0.00");
const QString kTwoDecimals = QStringLiteral(",0.00");
const QString kEditedMoney = QStringLiteral("$,0.00;($,0.00)");
const QString kPercent = QStringLiteral("0.00%");

// A line's amount: both percentages of the line's base price × quantity, at their full rate,
// through the database's line function (the one the lists and printed documents use).
const QString kLineAmount
    = QStringLiteral("KX_LINEAMOUNT(UNITPRICE*UNIT, TAX1, DISCOUNT) AS AMOUNT");

// A read-only total box that takes no focus, so tabbing skips it. Its base colour is set to the
// window colour so it does not look editable. Only showTotals writes its text.
QLineEdit *totalField(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMinimumWidth(120);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    return e;
}

// Puts the same hint in both the tooltip and the status tip.
void setHint(QWidget *w, const QString &hint)
{
    w->setToolTip(hint);
    w->setStatusTip(hint);
}

double numberOr0(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

} // namespace

// The Invoice Status choices. The code here reacts only to the fullyPaid() entry, in
// cbStatusPropertiesChange and beforeHeaderPost.
QStringList TfrmCoreFunction::statusItems()
{
    return {QStringLiteral("Outstanding"), QStringLiteral("Canceled"), fullyPaid(),
            QStringLiteral("Write Off")};
}

// The preset choices of the Ship Via box.
QStringList TfrmCoreFunction::shipViaItems()
{
    return {QStringLiteral("By Air"), QStringLiteral("By Sea"), QStringLiteral("By Truck"),
            QStringLiteral("Hand Carry")};
}

// The preset choices of the Ship Term box.
QStringList TfrmCoreFunction::shipTermItems()
{
    return {QStringLiteral("FOB Hong Kong"), QStringLiteral("FOB Penang"),
            QStringLiteral("FOB Port Klang"), QStringLiteral("FOB Singapore")};
}

TfrmCoreFunction::TfrmCoreFunction(QWidget *owner, const EditorParams &params)
    : EditorFrame(owner, params)
{
    setObjectName(QStringLiteral("frmCoreFunction"));
    buildHeader();
    buildLines();
    buildTotals();
    applyMode();

    // A header value change may move a percentage, fee or deposit, and a row move, reset or state
    // change brings in other values, so each of these reruns the totals.
    Dataset *hdr = headerDataset();
    const auto recompute = [this] {
        recomputeTotals();
    };
    connect(hdr, &Dataset::rowValuesChanged, this, recompute);
    connect(hdr, &Dataset::currentRowChanged, this, recompute);
    connect(hdr, &Dataset::modelReset, this, recompute);
    connect(hdr, &Dataset::stateChanged, this, recompute);
    // The lines' sum: the grid's (hidden) footer tells when it changes; a delete of the last
    // line is followed at once too.
    connect(tvInvDet, &GridView::summariesChanged, this, recompute);
    Dataset *det = Tdm::instance()->dtCoreDet;
    connect(det, &Dataset::afterDelete, this, recompute);
    connect(det, &Dataset::rowsRemoved, this, recompute);
    // Typing in any of the six number fields reruns the totals at each edit, and recomputeTotals
    // reads the fields' current numbers.
    for (DbEdit *e : {edTax1, edTax2, edVAT, edDiscount, edShippingFee, edDeposit})
        connect(e, &DbEdit::textEdited, this, recompute);
    // Choosing a status may write PAIDAMT; see cbStatusPropertiesChange.
    connect(cbStatus, &DbComboBox::valueChosen, this, &TfrmCoreFunction::cbStatusPropertiesChange);
    resize(1180, 720);
}

// The statements differ between editors only by the view tag that the header insert writes into
// TAG.
EditorStatements TfrmCoreFunction::ownStatements() const
{
    return invoiceStatements(viewTag());
}

// The SQL of the editor's two levels: header rows in INVOICEHDR, and lines in INVOICEDET linked
// through FKEYID to the header's key (:PKEYID).
EditorStatements TfrmCoreFunction::invoiceStatements(int viewTag)
{
    EditorStatements st;
    st.headerTable = QStringLiteral("INVOICEHDR");
    // A new header gets INVDATE 'TODAY', TERMS 0, KEYFOLDER 1 and the view tag as TAG. For
    // example, with viewTag 7 the values end in "'TODAY',0,1,7)".
    st.headerInsert = QStringLiteral("INSERT INTO INVOICEHDR(KEYID, INVOICENO,INVDATE,TERMS,"
                                     "KEYFOLDER,TAG)  VALUES(:KEYID,:INVOICENO,'TODAY',0,1,%1) ")
                          .arg(viewTag);
    // The columns a header post writes, each bound by its own name. KEYID and TAG are not among
    // them, so they keep the values the insert gave them.
    st.headerSetList = QStringLiteral(
        "INVOICENO = :INVOICENO,INVDATE = :INVDATE,TERMS = :TERMS,SALESPERSON = :SALESPERSON,  "
        "CUSTOMERNAME = :CUSTOMERNAME,BILLTOADD1 = :BILLTOADD1,BILLTOADD2 = :BILLTOADD2, "
        "BILLTOADD3 = :BILLTOADD3,SHIPTONAME = :SHIPTONAME,SHIPTOADD1 = :SHIPTOADD1, "
        "SHIPTOADD2 = :SHIPTOADD2, SHIPTOADD3 = :SHIPTOADD3, SHIPDATE = :SHIPDATE, "
        "SHIPVIA = :SHIPVIA, SHIPTERM = :SHIPTERM, CUSTOMERREFNO = :CUSTOMERREFNO,  "
        "TAX1 = :TAX1,TAX2 = :TAX2,SHIPPINGFEE = :SHIPPINGFEE, DEPOSIT = :DEPOSIT,  "
        "PAIDAMT = :PAIDAMT,INVSTATUS = :INVSTATUS,VATTAX = :VATTAX,DISCOUNT = :DISCOUNT,  "
        "REMARK = :REMARK  ");
    st.detailTable = QStringLiteral("INVOICEDET");
    // AMOUNT comes only from KX_LINEAMOUNT in the selects; the insert and the update send the
    // stored columns and never AMOUNT, which is why the grid makes that column read only.
    st.detailSelect = QStringLiteral("SELECT KEYID,FKEYID,ITEMCODE,DESCRIPTION1,DESCRIPTION2,"
                                     "UNITPRICE,UNIT,UOM,DISCOUNT,TAX1, ")
        + kLineAmount + QStringLiteral(" FROM INVOICEDET WHERE FKEYID=:PKEYID ORDER BY KEYID ");
    st.detailInsert = QStringLiteral(
        "INSERT INTO INVOICEDET(KEYID,FKEYID,ITEMCODE,DESCRIPTION1,DESCRIPTION2,UNITPRICE,UNIT,"
        "UOM,DISCOUNT,TAX1)  VALUES(:KEYID,:PKEYID,:ITEMCODE,:DESCRIPTION1,:DESCRIPTION2,"
        ":UNITPRICE,:UNIT,:UOM,:DISCOUNT,:TAX1) ");
    // The update writes the same columns as the insert. The refresh select reads the line back by
    // :OLD_KEYID, so the database's computed AMOUNT reaches the grid.
    st.detailSetList = QStringLiteral(
        "ITEMCODE = :ITEMCODE,DESCRIPTION1 = :DESCRIPTION1,DESCRIPTION2 = :DESCRIPTION2,"
        "UNITPRICE = :UNITPRICE,  UNIT = :UNIT,UOM=:UOM,DISCOUNT = :DISCOUNT,TAX1 = :TAX1 ");
    // No UOM here: a posted line keeps the unit that was typed or picked.
    st.detailRefresh = QStringLiteral("SELECT KEYID,FKEYID,ITEMCODE,DESCRIPTION1,DESCRIPTION2,"
                                      "UNITPRICE,UNIT,DISCOUNT,TAX1, ")
        + kLineAmount + QStringLiteral("  FROM  INVOICEDET where KEYID=:OLD_KEYID");
    return st;
}

// A single detail level: the shared dtCoreDet lines that the grid, the item picker and
// recomputeTotals all use.
QList<Dataset *> TfrmCoreFunction::detailDatasets() const
{
    return {Tdm::instance()->dtCoreDet};
}

// The report slot depends only on whether the document is a cash bill.
int TfrmCoreFunction::reportSlot() const
{
    return isCashBill() ? 201 : 203;
}

// ------------------------------------------------------------------------------------ header

void TfrmCoreFunction::buildHeader()
{
    Dataset *hdr = headerDataset();
    auto *outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(10, 8, 10, 4);

    lblTitle = addRaisedTitle(outer, QString(), 1.6);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    outer->addLayout(row);

    // Makes a DbEdit bound to a header column, names it and registers it with its hint. The target
    // parameter is a reference, so the member pointer is set too. The editor is returned so that
    // the call can sit inside addRow.
    const auto edit = [&](DbEdit *&target, const char *name, const char *column, FieldKind kind,
                          QWidget *parent, const QString &hint) {
        target = new DbEdit(hdr, QString::fromLatin1(column), kind, parent);
        target->setObjectName(QString::fromLatin1(name));
        registerField(target, hint);
        return target;
    };

    // Address tabs.
    tcAddress = new QTabWidget(headerArea());
    tcAddress->setObjectName(QStringLiteral("tcAddress"));
    // The hint goes on the tab bar, which is where the user clicks to reach the Ship To and
    // Shipping pages.
    setHint(tcAddress->tabBar(),
            QStringLiteral("Click other tabs to enter/view shipment information"));
    tcAddress->tabBar()->setObjectName(QStringLiteral("tcAddressTabs"));
    {
        auto *page = new QWidget(tcAddress);
        page->setObjectName(QStringLiteral("tsBillTo"));
        auto *form = new QFormLayout(page);
        // The customer name field carries the picker hint; the addPicker call at the end of this
        // method attaches the customer list to it.
        form->addRow(QStringLiteral("Name"),
                     edit(edCustomerName, "edCustomerName", "CUSTOMERNAME", FieldKind::Text, page,
                          RecordPicker::fieldHint()));
        form->addRow(QStringLiteral("Address"),
                     edit(edBillTo1, "edBillTo1", "BILLTOADD1", FieldKind::Text, page, QString()));
        form->addRow(QString(),
                     edit(edBillTo2, "edBillTo2", "BILLTOADD2", FieldKind::Text, page, QString()));
        form->addRow(QString(),
                     edit(edBillTo3, "edBillTo3", "BILLTOADD3", FieldKind::Text, page, QString()));
        tcAddress->addTab(page, QStringLiteral("Bill To"));
    }
    {
        auto *page = new QWidget(tcAddress);
        page->setObjectName(QStringLiteral("tsShipTo"));
        auto *form = new QFormLayout(page);
        form->addRow(
            QStringLiteral("Name"),
            edit(edShipToName, "edShipToName", "SHIPTONAME", FieldKind::Text, page, QString()));
        form->addRow(QStringLiteral("Address"),
                     edit(edShipTo1, "edShipTo1", "SHIPTOADD1", FieldKind::Text, page, QString()));
        form->addRow(QString(),
                     edit(edShipTo2, "edShipTo2", "SHIPTOADD2", FieldKind::Text, page, QString()));
        form->addRow(QString(),
                     edit(edShipTo3, "edShipTo3", "SHIPTOADD3", FieldKind::Text, page, QString()));
        tcAddress->addTab(page, QStringLiteral("Ship To"));
    }
    {
        auto *page = new QWidget(tcAddress);
        page->setObjectName(QStringLiteral("tsShipping"));
        auto *form = new QFormLayout(page);
        // Ship Via and Ship Term are combo boxes on SHIPVIA and SHIPTERM with the preset lists
        // from shipViaItems and shipTermItems.
        cbShipVia = new DbComboBox(hdr, QStringLiteral("SHIPVIA"), shipViaItems(), true, page);
        cbShipVia->setObjectName(QStringLiteral("cbShipVia"));
        registerField(cbShipVia, QString());
        form->addRow(QStringLiteral("Ship Via"), cbShipVia);
        form->addRow(QStringLiteral("Ship Date"),
                     edit(edShipDate, "edShipDate", "SHIPDATE", FieldKind::Date, page, QString()));
        cbShipTerm = new DbComboBox(hdr, QStringLiteral("SHIPTERM"), shipTermItems(), true, page);
        cbShipTerm->setObjectName(QStringLiteral("cbShipTerm"));
        cbShipTerm->setMostRecentlyUsed(true);
        registerField(cbShipTerm,
                      QStringLiteral("Enter shipping term or select from existing list"));
        form->addRow(QStringLiteral("Ship Term"), cbShipTerm);
        tcAddress->addTab(page, QStringLiteral("Shipping"));
    }
    tcAddress->setMinimumWidth(360);
    // Stretch factors 3, 2 and 3 share the header row among the address tabs, the document fields
    // and the Admin box.
    row->addWidget(tcAddress, 3);

    // Document fields.
    auto *docBox = new QWidget(headerArea());
    docBox->setObjectName(QStringLiteral("pnDocument"));
    auto *form = new QFormLayout(docBox);
    form->setContentsMargins(0, 4, 0, 0);
    // The number and date captions are labels rather than fixed form texts, because applyMode
    // renames them for a cash bill.
    lblDocNo = new QLabel(docBox);
    lblDocNo->setObjectName(QStringLiteral("lblDocNo"));
    lblDocDate = new QLabel(docBox);
    lblDocDate->setObjectName(QStringLiteral("lblDocDate"));
    form->addRow(
        lblDocNo,
        edit(edDocNo, "edDocNo", "INVOICENO", FieldKind::Text, docBox, documentNumberHint()));
    form->addRow(lblDocDate,
                 edit(edDocDate, "edDocDate", "INVDATE", FieldKind::Date, docBox,
                      QStringLiteral("Invoice on this date")));
    form->addRow(QStringLiteral("Terms"),
                 edit(edTerms, "edTerms", "TERMS", FieldKind::Number, docBox,
                      QStringLiteral("Only number is allowed. Enter 0 for C.O.D or any other "
                                     "number of the term")));
    // As the hint tells the user, 0 stands for C.O.D; this display format shows the zero case as
    // that text and other terms as days net.
    edTerms->setDisplayFormat(QStringLiteral("Net 0 days;;C.O.D"));
    form->addRow(QStringLiteral("Sales Person"),
                 edit(edSalesPerson, "edSalesPerson", "SALESPERSON", FieldKind::Text, docBox,
                      RecordPicker::fieldHint()));
    form->addRow(QStringLiteral("Customer Ref"),
                 edit(edCustomerRef, "edCustomerRef", "CUSTOMERREFNO", FieldKind::Text, docBox,
                      QStringLiteral("Customer reference")));
    row->addWidget(docBox, 2);

    // Side panel "Admin".
    gbAdmin = new QGroupBox(QStringLiteral("Admin"), headerArea());
    gbAdmin->setObjectName(QStringLiteral("gbAdmin"));
    auto *admin = new QHBoxLayout(gbAdmin);
    gbTaxes = new QGroupBox(QStringLiteral("Taxes / Discount"), gbAdmin);
    gbTaxes->setObjectName(QStringLiteral("gbTaxes"));
    setHint(gbTaxes, QStringLiteral("Taxes and discount for Invoice Gross Total"));
    auto *taxes = new QFormLayout(gbTaxes);
    // Adds each percentage field as a row of Taxes / Discount with the kPercent format. All four
    // of these fields are among those whose typing reruns the totals.
    const auto percent
        = [&](DbEdit *&target, const char *name, const char *column, const char *caption) {
              taxes->addRow(QString::fromLatin1(caption),
                            edit(target, name, column, FieldKind::Number, gbTaxes, QString()));
              target->setDisplayFormat(kPercent);
          };
    percent(edTax1, "edTax1", "TAX1", "Tax 1");
    percent(edTax2, "edTax2", "TAX2", "Tax 2");
    percent(edVAT, "edVAT", "VATTAX", "VAT");
    percent(edDiscount, "edDiscount", "DISCOUNT", "Discount");
    admin->addWidget(gbTaxes);

    gbStatus = new QGroupBox(QStringLiteral("Invoice Status"), gbAdmin);
    gbStatus->setObjectName(QStringLiteral("gbStatus"));
    auto *status = new QFormLayout(gbStatus);
    // The status box is bound to INVSTATUS and offers the statusItems list. Its valueChosen signal
    // is connected in the constructor.
    cbStatus = new DbComboBox(hdr, QStringLiteral("INVSTATUS"), statusItems(), false, gbStatus);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    registerField(cbStatus, QStringLiteral("Shows the status of Invoice"));
    status->addRow(QStringLiteral("Status"), cbStatus);
    status->addRow(QStringLiteral("Paid Amount"),
                   edit(edPaidAmt, "edPaidAmt", "PAIDAMT", FieldKind::Number, gbStatus,
                        QStringLiteral("Amount paid for this invoice")));
    edPaidAmt->setDisplayFormat(QStringLiteral("$0.00;,$0.00"));
    // Not bound to any column. In this file its state is read only in beforeHeaderPost and is
    // cleared by applyMode.
    cbArchive = new QCheckBox(QStringLiteral("Archive If Fully Paid"), gbStatus);
    cbArchive->setObjectName(QStringLiteral("cbArchive"));
    setHint(cbArchive, QStringLiteral("Send to Archive Folder if it is checked"));
    status->addRow(cbArchive);
    admin->addWidget(gbStatus);
    row->addWidget(gbAdmin, 3);

    // Picking a customer fills the listed bill-to and ship-to names and addresses and TERMS, by
    // the same column names. The sales person picker fills SALESPERSON the same way.
    addPicker(edCustomerName, ListCode::Customer,
              sameNames({QStringLiteral("CUSTOMERNAME"), QStringLiteral("BILLTOADD1"),
                         QStringLiteral("BILLTOADD2"), QStringLiteral("BILLTOADD3"),
                         QStringLiteral("SHIPTONAME"), QStringLiteral("SHIPTOADD1"),
                         QStringLiteral("SHIPTOADD2"), QStringLiteral("SHIPTOADD3"),
                         QStringLiteral("TERMS")}));
    addPicker(edSalesPerson, ListCode::SalesPerson, sameNames({QStringLiteral("SALESPERSON")}));
}

// ------------------------------------------------------------------------------------- lines

void TfrmCoreFunction::buildLines()
{
    Tdm *dm = Tdm::instance();
    // The lines view over dtCoreDet's model. Its footer is hidden, but an AMOUNT sum is still
    // declared, so that summariesChanged can drive the totals.
    GridViewDecl v = editableLinesView(QStringLiteral("tvInvDet"), QStringLiteral("Invoice"),
                                       dm->dtCoreDet->model());
    v.showFooter = false;
    v.showGroupFooters = false;

    // Item Code gets an ellipsis button that opens the item picker on the current line.
    GridColumnDecl item = shownColumn(QStringLiteral("ITEMCODE"), QStringLiteral("Item Code"));
    item.editor = EditorKind::Ellipsis;
    item.onButtonClick = [this](GridView &, int) {
        tvInvDetITEMCODEPropertiesButtonClick();
    };
    // Builds a numeric column with its field, caption, display format and visibility.
    const auto number = [](const QString &field, const QString &caption, const QString &format,
                           ColumnVisibility visibility) {
        GridColumnDecl c = shownColumn(field, caption);
        c.visibility = visibility;
        c.editor = EditorKind::Number;
        c.displayFormat = format;
        return c;
    };
    GridColumnDecl price = number(QStringLiteral("UNITPRICE"), QStringLiteral("Unit Price"),
                                  kEditedMoney, ColumnVisibility::Shown);
    // The price is edited as a plain two-decimal number and shown through kEditedMoney.
    price.editFormat = QStringLiteral("0.00");
    GridColumnDecl amount = number(QStringLiteral("AMOUNT"), QStringLiteral("Amount"), kMoney,
                                   ColumnVisibility::Shown);
    // The database computes AMOUNT from price, quantity, tax and discount, so it cannot be typed.
    amount.readOnly = true;
    // KEYID and FKEYID are never shown. Detail Description, Tax and Discount are declared Hidden
    // rather than never-shown.
    v.columns = {
        neverColumn(QStringLiteral("KEYID")),
        neverColumn(QStringLiteral("FKEYID")),
        item,
        shownColumn(QStringLiteral("DESCRIPTION1"), QStringLiteral("Description")),
        hiddenColumn(QStringLiteral("DESCRIPTION2"), QStringLiteral("Detail Description")),
        shownColumn(QStringLiteral("UOM"), QStringLiteral("UOM")),
        number(QStringLiteral("UNIT"), QStringLiteral("Qty/Hours"), kTwoDecimals,
               ColumnVisibility::Shown),
        price,
        number(QStringLiteral("TAX1"), QStringLiteral("Tax"), QStringLiteral("0.00 %"),
               ColumnVisibility::Hidden),
        number(QStringLiteral("DISCOUNT"), QStringLiteral("Discount"), QStringLiteral("0.00 %"),
               ColumnVisibility::Hidden),
        amount,
    };
    v.footer = {sumOf(QStringLiteral("AMOUNT"), kTwoDecimals)};
    // The grid is handed to setDetailGrid here; buildTotals later gives it the stretch in the
    // detail area.
    grid = new Grid(this);
    grid->setObjectName(QStringLiteral("grdInvDet"));
    tvInvDet = grid->addView(v);
    setDetailGrid(grid);
}

void TfrmCoreFunction::tvInvDetITEMCODEPropertiesButtonClick()
{
    Dataset *det = Tdm::instance()->dtCoreDet;
    // Does nothing without an active lines dataset and a current row, because the picker writes
    // into that row. It fills the item's code, UOM and both descriptions, and its SELLPRICE goes
    // into UNITPRICE; the list stays open afterwards.
    if (!det->isActive() || det->currentRow() < 0)
        return;
    // The selling price; quantity, tax and discount stay as they are.
    RecordPicker::pickInto(this, ListCode::Item, det,
                           {{QStringLiteral("ITEMCODE"), QStringLiteral("ITEMCODE")},
                            {QStringLiteral("UOM"), QStringLiteral("UOM")},
                            {QStringLiteral("DESCRIPTION1"), QStringLiteral("DESCRIPTION1")},
                            {QStringLiteral("DESCRIPTION2"), QStringLiteral("DESCRIPTION2")},
                            {QStringLiteral("SELLPRICE"), QStringLiteral("UNITPRICE")}},
                           PickerListAfter::LeaveOpen);
}

// ------------------------------------------------------------------------------------ totals

void TfrmCoreFunction::buildTotals()
{
    Dataset *hdr = headerDataset();
    auto *bottom = new QWidget(detailArea());
    bottom->setObjectName(QStringLiteral("pnTotals"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 6, 0, 0);

    auto *remarkBox = new QVBoxLayout;
    remarkBox->addWidget(new QLabel(QStringLiteral("Remark"), bottom));
    // The remark memo is bound to the header's REMARK column and takes three parts of the totals
    // row against two for the figures.
    mmRemark = new DbMemo(hdr, QStringLiteral("REMARK"), bottom);
    mmRemark->setObjectName(QStringLiteral("mmRemark"));
    registerField(mmRemark, QString());
    mmRemark->setMinimumHeight(60);
    remarkBox->addWidget(mmRemark, 1);
    row->addLayout(remarkBox, 3);

    auto *totals = new QVBoxLayout;
    auto *grossRow = new QFormLayout;
    // Gross Total is a computed box; only showTotals fills it.
    ceGrossTotal = totalField(QStringLiteral("ceGrossTotal"), bottom);
    setHint(ceGrossTotal, QStringLiteral("Gross amount after line tax and discount"));
    grossRow->addRow(QStringLiteral("Gross Total"), ceGrossTotal);
    totals->addLayout(grossRow);

    tcTotals = new QTabWidget(bottom);
    tcTotals->setObjectName(QStringLiteral("tcTotals"));
    auto *taxPage = new QWidget(tcTotals);
    taxPage->setObjectName(QStringLiteral("tsTaxes"));
    auto *taxForm = new QFormLayout(taxPage);
    // Makes a caption label named "lbl" plus the name and a total box named "ce" plus the name.
    // For example, "Tax1" gives lblTax1 and ceTax1. The labels are kept as members because
    // showTotals rewrites their captions.
    const auto amountRow = [](QFormLayout *form, QLabel *&label, QLineEdit *&field,
                              const QString &caption, const QString &name, QWidget *page) {
        label = new QLabel(caption, page);
        label->setObjectName(QStringLiteral("lbl") + name);
        field = totalField(QStringLiteral("ce") + name, page);
        form->addRow(label, field);
    };
    amountRow(taxForm, lblTax1, ceTax1, QStringLiteral("Tax 1"), QStringLiteral("Tax1"), taxPage);
    amountRow(taxForm, lblTax2, ceTax2, QStringLiteral("Tax 2"), QStringLiteral("Tax2"), taxPage);
    amountRow(taxForm, lblVAT, ceVAT, QStringLiteral("VAT"), QStringLiteral("VAT"), taxPage);
    tcTotals->addTab(taxPage, QStringLiteral("Taxes"));

    auto *miscPage = new QWidget(tcTotals);
    miscPage->setObjectName(QStringLiteral("tsMisc"));
    auto *miscForm = new QFormLayout(miscPage);
    amountRow(miscForm, lblDiscount, ceDiscount, QStringLiteral("Discount"),
              QStringLiteral("Discount"), miscPage);
    // Shipping fee and deposit are editable header fields rather than computed boxes, even though
    // they sit with the totals. Typing in either reruns the totals.
    edShippingFee = new DbEdit(hdr, QStringLiteral("SHIPPINGFEE"), FieldKind::Number, miscPage);
    edShippingFee->setObjectName(QStringLiteral("edShippingFee"));
    edShippingFee->setDisplayFormat(kEditedMoney);
    registerField(edShippingFee, QStringLiteral("Enter Shipping fees incurred"));
    miscForm->addRow(QStringLiteral("Shipping Fee"), edShippingFee);
    // The deposit caption is a member so that applyMode can hide it together with its field on a
    // cash bill.
    lblDeposit = new QLabel(QStringLiteral("Deposit"), miscPage);
    lblDeposit->setObjectName(QStringLiteral("lblDeposit"));
    edDeposit = new DbEdit(hdr, QStringLiteral("DEPOSIT"), FieldKind::Number, miscPage);
    edDeposit->setObjectName(QStringLiteral("edDeposit"));
    edDeposit->setDisplayFormat(kEditedMoney);
    registerField(edDeposit, QStringLiteral("Enter Deposit received for this document"));
    miscForm->addRow(lblDeposit, edDeposit);
    tcTotals->addTab(miscPage, QStringLiteral("Misc"));
    totals->addWidget(tcTotals);

    auto *netRow = new QFormLayout;
    ceNetTotal = totalField(QStringLiteral("ceNetTotal"), bottom);
    setHint(ceNetTotal,
            QStringLiteral("Net amount of the invoice after Taxes and miscellaneous charges"));
    QFont bold = ceNetTotal->font();
    bold.setBold(true);
    ceNetTotal->setFont(bold);
    netRow->addRow(QStringLiteral("Net Total"), ceNetTotal);
    totals->addLayout(netRow);
    row->addLayout(totals, 2);
    bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    detailArea()->layout()->addWidget(bottom);
    // The lines take the height the window gains; header and totals keep theirs.
    headerArea()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    static_cast<QBoxLayout *>(detailArea()->layout())->setStretchFactor(grid, 1);
    // Fills the boxes and captions at once from whatever m_totals holds before any recompute.
    showTotals();
}

void TfrmCoreFunction::recomputeTotals()
{
    Tdm *dm = Tdm::instance();
    Dataset *det = dm->dtCoreDet;
    // Gross is the sum of the lines' AMOUNT column, or 0 while the lines dataset is not active.
    // Each header number passes through numberOr0, so a blank Tax 2 enters as 0.
    const double gross = det->isActive() ? columnSum(*det, QStringLiteral("AMOUNT")).value() : 0.0;
    // A cash bill hides its deposit; a stored one still counts, as it does in the lists.
    m_totals = computeInvoiceTotals(
        gross, numberOr0(edTax1->currentNumber()), numberOr0(edTax2->currentNumber()),
        numberOr0(edVAT->currentNumber()), numberOr0(edDiscount->currentNumber()),
        numberOr0(edShippingFee->currentNumber()), numberOr0(edDeposit->currentNumber()));
    // The new totals are shown at once, together with the captions' percentages.
    showTotals();
}

void TfrmCoreFunction::resetTotals()
{
    // Returns to a default-constructed InvoiceTotals and shows it.
    m_totals = InvoiceTotals();
    showTotals();
}

void TfrmCoreFunction::showTotals()
{
    // Every figure is rounded with roundToCents before it is formatted. Only Gross Total uses the
    // currency format; the rest use kTwoDecimals.
    ceGrossTotal->setText(formatFloat(kMoney, roundToCents(m_totals.gross)));
    ceTax1->setText(formatFloat(kTwoDecimals, roundToCents(m_totals.tax1)));
    ceTax2->setText(formatFloat(kTwoDecimals, roundToCents(m_totals.tax2)));
    ceVAT->setText(formatFloat(kTwoDecimals, roundToCents(m_totals.vat)));
    ceDiscount->setText(formatFloat(kTwoDecimals, roundToCents(m_totals.discount)));
    ceNetTotal->setText(formatFloat(kTwoDecimals, roundToCents(m_totals.net)));
    // The captions carry the percentages: "Tax 1 (6%)", "VAT (7.5%)".
    const auto caption
        = [](QLabel *label, DbEdit *field, const QString &plain, const QString &format) {
              // When the field holds no valid number the plain caption stays, so a blank VAT field
              // shows just "VAT".
              const QVariant pct = field->currentNumber();
              label->setText(pct.isValid() ? formatFloat(format, pct.toDouble()) : plain);
          };
    caption(lblTax1, edTax1, QStringLiteral("Tax 1"), QStringLiteral("Tax 1 (##0.##%)"));
    caption(lblTax2, edTax2, QStringLiteral("Tax 2"), QStringLiteral("Tax 2 (##0.##%)"));
    caption(lblVAT, edVAT, QStringLiteral("VAT"), QStringLiteral("VAT (##0.##%)"));
    caption(lblDiscount, edDiscount, QStringLiteral("Discount"),
            QStringLiteral("Discount (##0.##%)"));
}

// ------------------------------------------------------------------------------ status rule

void TfrmCoreFunction::cbStatusPropertiesChange(const QString &status)
{
    // Any other status leaves PAIDAMT alone.
    if (status != fullyPaid())
        return;
    // Recomputes first so that PAIDAMT takes the current net, through roundToCents, and not the
    // net from an earlier recompute.
    recomputeTotals();
    headerDataset()->setValue(QStringLiteral("PAIDAMT"), roundToCents(m_totals.net));
}

bool TfrmCoreFunction::beforeHeaderPost(SaveOrigin)
{
    // Never blocks the post: every path returns true.
    Dataset *hdr = headerDataset();
    // A cash bill, or an invoice that is not fully paid, is posted as it stands.
    if (isCashBill() || hdr->value(QStringLiteral("INVSTATUS")).toString() != fullyPaid())
        return true;
    // The net total may have changed since the status was chosen.
    recomputeTotals();
    hdr->setValue(QStringLiteral("PAIDAMT"), roundToCents(m_totals.net));
    // With Archive If Fully Paid checked, KEYFOLDER becomes 2 in place of the 1 the insert gives.
    if (cbArchive->isChecked())
        hdr->setValue(QStringLiteral("KEYFOLDER"), 2);
    return true;
}

// -------------------------------------------------------------------------------------- mode

void TfrmCoreFunction::applyMode()
{
    // Sets the captions, the parts a cash bill disables or hides, and the document number's
    // generator statement, all from isCashBill().
    const bool cash = isCashBill();
    lblTitle->setText(cash ? QStringLiteral("CASH BILL") : QStringLiteral("INVOICE"));
    lblDocNo->setText(cash ? QStringLiteral("Bill #") : QStringLiteral("Inv #"));
    lblDocDate->setText(cash ? QStringLiteral("Bill Date") : QStringLiteral("Inv Date"));
    // A cash bill takes no terms, has no status box and no deposit. The archive box is unchecked
    // on every call, so no earlier choice stays set.
    edTerms->setEnabled(!cash);
    gbStatus->setVisible(!cash);
    lblDeposit->setVisible(!cash);
    edDeposit->setVisible(!cash);
    cbArchive->setChecked(false);
    // The document number button gets a statement with a %s slot, using CASHBILLNO_GEN for a cash
    // bill and INVOICENO_GEN for an invoice.
    addDocumentNumberButton(edDocNo,
                            cash ? QStringLiteral("SET GENERATOR CASHBILLNO_GEN TO %s")
                                 : QStringLiteral("SET GENERATOR INVOICENO_GEN TO %s"));
}

} // namespace kx
