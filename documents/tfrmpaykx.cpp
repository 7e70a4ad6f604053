/*
 * Builds the supplier payment editor over a PAYHDR row and its PAYDET lines, which are held in the
 * data module's shared dtCoreDet dataset. The constructor lays out the header fields, with pickers
 * and a document number button, then the editable line grid and a read-only total box below it.
 * ownStatements gives the SQL for header and lines; each line's TOTAL is computed in the database
 * by KX_LINEAMOUNT, not stored. m_total holds the payment total: recomputeTotal sums the lines'
 * TOTAL column when the grid's summaries change or a line is removed, resetTotals sets it to 0,
 * and showTotal writes it into the box.
 */
#include "documents/tfrmpaykx.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/formatstring.h"
#include "data/tdm.h"
#include "documents/dbcontrols.h"
#include "masters/recordpicker.h"
#include "masters/stdlists.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridview.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace kx {

namespace {

// A single money format is shared by the grid's number columns, the footer sums and the total box,
// so all of them display amounts alike.
const QString kMoney = QStringLiteral("$,0.00");

// The line total: the amount plus its tax at the full rate, through the database's line function
// (the one the lists and printed documents use).
const QString kLineTotal = QStringLiteral("KX_LINEAMOUNT(AMOUNT, TAX1, 0) AS TOTAL");

// Small pictures of the payment methods.
QIcon methodIcon(int method)
{
    // A new QPixmap's contents are undefined, so the transparent fill keeps everything outside the
    // drawing see-through.
    QPixmap pm(20, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // method is the position in payMethods(): 0 to 2 are CASH, CREDIT CARD and CHEQUE, and any
    // other value, including 3 for OTHERS, draws the dots.
    switch (method) {
    case 0: // cash: a bank note
        p.setPen(QColor(0x2e7d32));
        p.setBrush(QColor(0xa5d6a7));
        // The half-pixel offsets centre the one-pixel outline on pixels, so it stays sharp under
        // antialiasing.
        p.drawRect(QRectF(1.5, 3.5, 17, 9));
        p.drawEllipse(QPointF(10, 8), 2.5, 2.5);
        break;
    case 1: // credit card: a card with its stripe
        p.setPen(QColor(0x1565c0));
        p.setBrush(QColor(0x90caf9));
        p.drawRoundedRect(QRectF(1.5, 2.5, 17, 11), 2, 2);
        p.fillRect(QRectF(2, 5, 16, 2.5), QColor(0x0d47a1));
        break;
    case 2: // cheque: a slip with lines
        p.setPen(QColor(0x6d4c41));
        p.setBrush(QColor(0xfff8e1));
        p.drawRect(QRectF(1.5, 3.5, 17, 9));
        p.drawLine(QPointF(4, 7), QPointF(12, 7));
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        break;
    default: // others: three dots
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x757575));
        // The dots sit at x = 4.5, 10 and 15.5, spread across the 20-pixel width.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(4.5 + i * 5.5, 8), 1.8, 1.8);
        break;
    }
    return QIcon(pm);
}

} // namespace

QStringList TfrmPayKx::payMethods()
{
    // The icons are built by index against this order, so reordering these texts would mismatch
    // each method with its picture.
    return {QStringLiteral("CASH"), QStringLiteral("CREDIT CARD"), QStringLiteral("CHEQUE"),
            QStringLiteral("OTHERS")};
}

TfrmPayKx::TfrmPayKx(QWidget *owner, const EditorParams &params)
    : EditorFrame(owner, params)
{
    setObjectName(QStringLiteral("frmPayKx"));
    buildHeader();
    buildLines();
    // The lines' sums: the grid's (hidden) footer tells when they change; a delete of the last
    // line is followed at once too.
    connect(tvPayDet, &GridView::summariesChanged, this, &TfrmPayKx::recomputeTotal);
    // These are the same lines that detailDatasets reports to the frame.
    Dataset *det = Tdm::instance()->dtCoreDet;
    connect(det, &Dataset::afterDelete, this, &TfrmPayKx::recomputeTotal);
    connect(det, &Dataset::rowsRemoved, this, &TfrmPayKx::recomputeTotal);
    // Fills the total box right away, so it is not blank before any line is loaded or changed.
    showTotal();
    resize(860, 640);
}

EditorStatements TfrmPayKx::ownStatements() const
{
    EditorStatements st;
    st.headerTable = QStringLiteral("PAYHDR");
    // A new payment gets the database's 'TODAY' date, KEYFOLDER 1 and CASH as its method; every
    // other column comes from the later update.
    st.headerInsert = QStringLiteral("INSERT INTO PAYHDR(KEYID, PAYNO,PAYDATE,KEYFOLDER,PAYMETHOD)"
                                     "  VALUES(:KEYID,:PAYNO,'TODAY',1,'CASH') ");
    st.headerSetList = QStringLiteral(
        "PAYNO = :PAYNO,PAYDATE = :PAYDATE, SUPPLIERNAME = :SUPPLIERNAME,  ADD1 = :ADD1,"
        "ADD2 = :ADD2,ADD3 = :ADD3,PAYTYPE = :PAYTYPE,PAYMETHOD = :PAYMETHOD,"
        "PAYMETHODNO = :PAYMETHODNO ,REMARK = :REMARK  ");
    st.detailTable = QStringLiteral("PAYDET");
    // TOTAL is produced only by the select and the refresh; the insert and the set list never
    // write it, so the grid's computed total comes back from the database after a line is posted.
    st.detailSelect = QStringLiteral("SELECT KEYID,FKEYID,DOCNO,DESCRIPTION1,AMOUNT,TAX1, ")
        + kLineTotal + QStringLiteral(" FROM PAYDET WHERE FKEYID=:PKEYID ORDER BY KEYID ");
    st.detailInsert = QStringLiteral(
        "INSERT INTO PAYDET(KEYID,FKEYID,DOCNO,DESCRIPTION1,AMOUNT,TAX1)  VALUES(:KEYID,:PKEYID,"
        ":DOCNO,:DESCRIPTION1,:AMOUNT,:TAX1) ");
    st.detailSetList = QStringLiteral(
        "DOCNO = :DOCNO,DESCRIPTION1 = :DESCRIPTION1,AMOUNT = :AMOUNT,TAX1 = :TAX1 ");
    st.detailRefresh = QStringLiteral("SELECT KEYID,FKEYID,DOCNO,DESCRIPTION1,AMOUNT,TAX1, ")
        + kLineTotal + QStringLiteral("  FROM  PAYDET where KEYID=:OLD_KEYID");
    return st;
}

QList<Dataset *> TfrmPayKx::detailDatasets() const
{
    return {Tdm::instance()->dtCoreDet};
}

void TfrmPayKx::buildHeader()
{
    Dataset *hdr = headerDataset();
    auto *outer = new QVBoxLayout(headerArea());
    outer->setContentsMargins(10, 8, 10, 4);

    lblTitle = addRaisedTitle(outer, QStringLiteral("PAYMENT"), 1.6);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(18);
    outer->addLayout(columns);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // Returning target lets each edit be created and passed straight into addRow.
    const auto edit = [&](DbEdit *&target, const char *name, const char *column, FieldKind kind,
                          const QString &hint) {
        target = new DbEdit(hdr, QString::fromLatin1(column), kind, headerArea());
        target->setObjectName(QString::fromLatin1(name));
        registerField(target, hint);
        return target;
    };
    left->addRow(QStringLiteral("Pay To"),
                 edit(edSupplierName, "edSupplierName", "SUPPLIERNAME", FieldKind::Text,
                      RecordPicker::fieldHint()));
    left->addRow(
        QStringLiteral("Address"),
        edit(edAdd1, "edAdd1", "ADD1", FieldKind::Text, QStringLiteral("Address of the payer")));
    // Rows with no caption continue the address under the "Address" caption.
    left->addRow(QString(), edit(edAdd2, "edAdd2", "ADD2", FieldKind::Text, QString()));
    left->addRow(QString(), edit(edAdd3, "edAdd3", "ADD3", FieldKind::Text, QString()));
    left->addRow(
        QStringLiteral("Pay For"),
        edit(edPayType, "edPayType", "PAYTYPE", FieldKind::Text, RecordPicker::fieldHint()));

    right->addRow(QStringLiteral("Payment #"),
                  edit(edPayNo, "edPayNo", "PAYNO", FieldKind::Text, documentNumberHint()));
    right->addRow(QStringLiteral("Payment Date"),
                  edit(edPayDate, "edPayDate", "PAYDATE", FieldKind::Date,
                       QStringLiteral("Payment made on this date")));
    cbPayMethod
        = new DbComboBox(hdr, QStringLiteral("PAYMETHOD"), payMethods(), false, headerArea());
    cbPayMethod->setObjectName(QStringLiteral("cbPayMethod"));
    QList<QIcon> icons;
    for (int i = 0; i < payMethods().size(); ++i)
        icons << methodIcon(i);
    cbPayMethod->setItemIcons(icons);
    // An empty PAYMETHOD shows as CASH, the same method the insert gives a new payment.
    cbPayMethod->setEmptyText(QStringLiteral("CASH"));
    registerField(cbPayMethod,
                  QStringLiteral("Enter how do you want to pay or select from existing list"));
    right->addRow(QStringLiteral("Pay By"), cbPayMethod);
    right->addRow(QStringLiteral("Cheque/Card #"),
                  edit(edPayMethodNo, "edPayMethodNo", "PAYMETHODNO", FieldKind::Text,
                       QStringLiteral("If CASH, leave this column empty. Any other, just enter "
                                      "the number if applicable.")));
    pmRemark = new DbPopupMemo(hdr, QStringLiteral("REMARK"), headerArea());
    pmRemark->setObjectName(QStringLiteral("pmRemark"));
    registerField(pmRemark, QString());
    right->addRow(QStringLiteral("Remark"), pmRemark);

    // The button gets the statement that sets the PAYMENTNO_GEN generator, with %s standing for
    // the number.
    addDocumentNumberButton(edPayNo, QStringLiteral("SET GENERATOR PAYMENTNO_GEN TO %s"));
    // Each listed name is both the list column and the header column, so a picked supplier fills
    // the name and all three address lines.
    addPicker(edSupplierName, ListCode::Supplier,
              sameNames({QStringLiteral("SUPPLIERNAME"), QStringLiteral("ADD1"),
                         QStringLiteral("ADD2"), QStringLiteral("ADD3")}));
    addPicker(edPayType, ListCode::PaymentType, sameNames({QStringLiteral("PAYTYPE")}));
}

void TfrmPayKx::buildLines()
{
    Tdm *dm = Tdm::instance();
    GridViewDecl v = editableLinesView(QStringLiteral("tvPayDet"), QStringLiteral("Payment"),
                                       dm->dtCoreDet->model());
    v.showFooter = false;
    v.showGroupFooters = false;
    const auto number = [](const QString &field, const QString &caption, const QString &format) {
        GridColumnDecl c = shownColumn(field, caption);
        c.editor = EditorKind::Number;
        c.displayFormat = format;
        return c;
    };
    GridColumnDecl total = number(QStringLiteral("TOTAL"), QStringLiteral("Total Amount"), kMoney);
    // TOTAL is read-only because the database computes it from AMOUNT and TAX1.
    total.readOnly = true;
    v.columns = {
        neverColumn(QStringLiteral("KEYID")),
        neverColumn(QStringLiteral("FKEYID")),
        shownColumn(QStringLiteral("DOCNO"), QStringLiteral("Document #")),
        shownColumn(QStringLiteral("DESCRIPTION1"), QStringLiteral("Description")),
        number(QStringLiteral("AMOUNT"), QStringLiteral("Amount"), kMoney),
        number(QStringLiteral("TAX1"), QStringLiteral("Tax"), QStringLiteral("0%")),
        total,
    };
    // The sums are declared even though the footer is hidden, because their summariesChanged
    // signal is what triggers recomputeTotal.
    v.footer = {sumOf(QStringLiteral("TOTAL"), kMoney), sumOf(QStringLiteral("AMOUNT"), kMoney)};
    grid = new Grid(this);
    grid->setObjectName(QStringLiteral("grdPayDet"));
    tvPayDet = grid->addView(v);
    setDetailGrid(grid);

    auto *bottom = new QWidget(detailArea());
    bottom->setObjectName(QStringLiteral("pnTotal"));
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 6, 0, 0);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("Total Amount"), bottom));
    ceTotalAmount = new QLineEdit(bottom);
    ceTotalAmount->setObjectName(QStringLiteral("ceTotalAmount"));
    ceTotalAmount->setReadOnly(true);
    ceTotalAmount->setFocusPolicy(Qt::NoFocus);
    ceTotalAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ceTotalAmount->setMinimumWidth(140);
    QFont bold = ceTotalAmount->font();
    bold.setBold(true);
    ceTotalAmount->setFont(bold);
    ceTotalAmount->setToolTip(QStringLiteral("Total payment including Tax "));
    ceTotalAmount->setStatusTip(QStringLiteral("Total payment including Tax "));
    row->addWidget(ceTotalAmount);
    bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    detailArea()->layout()->addWidget(bottom);
    // The lines take the height the window gains; header and totals keep theirs.
    headerArea()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The cast assumes the detail area's layout is a box layout; stretch 1 hands any extra height
    // to the grid.
    static_cast<QBoxLayout *>(detailArea()->layout())->setStretchFactor(grid, 1);
}

void TfrmPayKx::recomputeTotal()
{
    Dataset *det = Tdm::instance()->dtCoreDet;
    // Every line gone: the total is 0 at once.
    m_total = det->isActive() ? columnSum(*det, QStringLiteral("TOTAL")).cents() : 0.0;
    showTotal();
}

void TfrmPayKx::resetTotals()
{
    // Clears the total without reading the lines, so nothing depends on the dataset's state at
    // that moment.
    m_total = 0;
    showTotal();
}

void TfrmPayKx::showTotal()
{
    // The box always shows m_total in the same money format the grid uses.
    ceTotalAmount->setText(formatFloat(kMoney, m_total));
}

} // namespace kx
