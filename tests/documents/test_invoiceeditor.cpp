// The invoice and cash bill editor against the delivered database: the two modes, the
// statements, line amounts, the totals and their order, the payment status rule, pickers,
// closing, and the editor's net total against the database's summary for generated documents.
#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/formatstring.h"
#include "documents/dbcontrols.h"
#include "documents/tfrmcorefunction.h"
#include "masters/tfrmstdlist.h"
#include "shell/grid/gridview.h"
#include "tests/documents/editortestsupport.h"
#include "tests/masters/uitestsupport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <random>

using namespace kx;
using kx::test::FakeReports;
using kx::test::whenModal;

namespace {

// Tag 100 opens the editor in cash bill mode on the tvCashBill view, and any other tag opens it as
// an invoice on tvInvoice. The key goes through unchanged; the tests pass -1 when they want a new
// document that the editor creates.
EditorParams documentParams(int tag, qint64 key)
{
    return kx::test::viewEditorParams(
        tag, tag == 100 ? QStringLiteral("Cash Bill") : QStringLiteral("Invoice"),
        tag == 100 ? QStringLiteral("tvCashBill") : QStringLiteral("tvInvoice"), key);
}

// Fixture that points the application folder at a fresh temporary directory before each test. Its
// helpers write headers and lines straight into INVOICEHDR and INVOICEDET, drive the line grid the
// way a user does, and read header columns back for the assertions.
class InvoiceEditorTest : public kx::test::DbWidgetTest
{
protected:
    void SetUp() override
    {
        DbWidgetTest::SetUp();
        // QTemporaryDir can fail to create its directory; stopping here keeps the application
        // folder from being set to a path that does not exist.
        ASSERT_TRUE(appDir.isValid());
        setApplicationFolder(appDir.path());
    }

    // A stored document: the header's columns as SQL values (column -> literal).
    qint64 addDocument(int tag, const QMap<QString, QString> &columns = {})
    {
        // Keys start at 91000 and rise by one for each document, so documents added in one test
        // never share a KEYID, including the generated batch that also draws from this counter.
        const qint64 key = nextKey++;
        QStringList names {QStringLiteral("KEYID"), QStringLiteral("TAG")};
        QStringList values {QString::number(key), QString::number(tag)};
        // Each value is pasted into the INSERT as raw SQL, so text columns must carry their own
        // quotes (e.g. "'Lee'") and "NULL" means SQL NULL. QMap iterates in column-name order, and
        // names and values are appended together, so they stay paired.
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names << it.key();
            values << it.value();
        }
        exec(QStringLiteral("INSERT INTO INVOICEHDR (%1) VALUES (%2)")
                 .arg(names.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
        return key;
    }
    void addStoredLine(qint64 header,
                       const QString &price,
                       const QString &unit,
                       const QString &tax = QStringLiteral("NULL"),
                       const QString &discount = QStringLiteral("NULL"))
    {
        // Stores one detail row with item code 'L' under the given header. Price, unit, tax and
        // discount are SQL literals placed into %2 to %5 in one multi-argument arg() call, and tax
        // and discount default to NULL.
        exec(QStringLiteral("INSERT INTO INVOICEDET (FKEYID, ITEMCODE, UNITPRICE, UNIT, TAX1, "
                            "DISCOUNT) VALUES (%1, 'L', %2, %3, %4, %5)")
                 .arg(header)
                 .arg(price, unit, tax, discount));
    }
    // A line as the user adds it: the navigator's insert, the values, the navigator's post.
    void typeLine(TfrmCoreFunction &editor, const QVariantMap &values)
    {
        // The dataset values are set between the grid's Insert and Post buttons, so the posted row
        // goes through the editor's own insert and refresh path and picks up the AMOUNT computed
        // by the database. QVariantMap applies the fields in key order.
        editor.tvInvDet->navigatorClick(NavigatorButton::Insert);
        for (auto it = values.begin(); it != values.end(); ++it)
            dm.dtCoreDet->setValue(it.key(), it.value());
        editor.tvInvDet->navigatorClick(NavigatorButton::Post);
    }
    // The name is pasted into the SELECT, so the caller may pass an SQL expression instead of a
    // single column, as the picker test does with concatenations.
    QVariant column(qint64 key, const QString &name)
    {
        return scalar(
            QStringLiteral("SELECT %1 FROM INVOICEHDR WHERE KEYID=%2").arg(name).arg(key));
    }
    // Sends the widget its own status tip as a QStatusTipEvent and returns what the editor's
    // status bar then shows, so a match proves the hint travels from that widget up to the editor.
    QString statusTipShown(EditorFrame &editor, QWidget *w)
    {
        QStatusTipEvent tip(w->statusTip());
        QCoreApplication::sendEvent(w, &tip);
        return editor.statusText();
    }

    // The temporary folder lives as long as the fixture, so the application folder stays valid for
    // the whole test.
    QTemporaryDir appDir;
    // The next header key handed out by addDocument and the generated-document loop.
    qint64 nextKey = 91000;
};

TEST_F(InvoiceEditorTest, TheViewTagSelectsCashBillOrInvoice)
{
    // One row of expectations per document tag: the labels, which of terms, status and deposit are
    // available, the number generator that the number button resets, and the report slot used by
    // print and design.
    struct Mode
    {
        int tag;
        QString title, caption, number, date;
        bool terms, status, deposit;
        QString generator;
        int slot;
    };
    const Mode modes[] = {
        {100, QStringLiteral("CASH BILL"), QStringLiteral("frmCoreFunction - Cash Bill"),
         QStringLiteral("Bill #"), QStringLiteral("Bill Date"), false, false, false,
         QStringLiteral("CASHBILLNO_GEN"), 201},
        {200, QStringLiteral("INVOICE"), QStringLiteral("frmCoreFunction - Invoice"),
         QStringLiteral("Inv #"), QStringLiteral("Inv Date"), true, true, true,
         QStringLiteral("INVOICENO_GEN"), 203},
    };
    FakeReports reports;
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.tag);
        // The fake report recorder is shared across both modes, so it is cleared each time and
        // every mode checks only its own print and design calls.
        reports.calls.clear();
        EditorParams params = documentParams(m.tag, -1);
        params.reports = &reports;
        // Key -1 makes setUp create a new header, which is why DocumentKey is read only after
        // setUp.
        TfrmCoreFunction editor(nullptr, params);
        editor.setUp();
        EXPECT_EQ(editor.windowTitle(), m.caption);
        EXPECT_EQ(editor.lblTitle->text(), m.title);
        EXPECT_EQ(editor.lblDocNo->text(), m.number);
        EXPECT_EQ(editor.lblDocDate->text(), m.date);
        EXPECT_EQ(editor.edTerms->isEnabled(), m.terms);
        EXPECT_EQ(editor.gbStatus->isVisibleTo(&editor), m.status);
        EXPECT_EQ(!editor.edDeposit->isHidden(), m.deposit);
        EXPECT_EQ(!editor.lblDeposit->isHidden(), m.deposit);
        EXPECT_FALSE(editor.cbArchive->isChecked());

        // Stored at once with its number, today's date, terms 0 shown as C.O.D, folder 1, tag.
        const qint64 key = editor.DocumentKey();
        // The tag is the only part of the header INSERT that changes with the mode; TERMS 0 and
        // KEYFOLDER 1 are literals in the statement, not parameters.
        EXPECT_EQ(dm.dtCoreHdr->insertSql(),
                  QStringLiteral("INSERT INTO INVOICEHDR(KEYID, INVOICENO,INVDATE,TERMS,KEYFOLDER,"
                                 "TAG)  VALUES(:KEYID,:INVOICENO,'TODAY',0,1,%1) ")
                      .arg(m.tag));
        EXPECT_EQ(column(key, QStringLiteral("TAG")).toInt(), m.tag);
        EXPECT_EQ(column(key, QStringLiteral("KEYFOLDER")).toInt(), 1);
        EXPECT_EQ(column(key, QStringLiteral("INVDATE")).toDate(), QDate::currentDate());
        EXPECT_EQ(editor.edTerms->text(), QStringLiteral("C.O.D"));
        EXPECT_FALSE(editor.edDocNo->text().isEmpty());
        EXPECT_EQ(editor.ceNetTotal->text(), QStringLiteral("0.00"));

        // Queues a yes for the question raised by the document number button; the button must then
        // reset the mode's generator to the number now shown in the field.
        prompts.answers.enqueue(true);
        editor.edDocNo->button()->click();
        EXPECT_EQ(
            dm.lastUniDirSql(),
            QStringLiteral("SET GENERATOR %1 TO %2").arg(m.generator, editor.edDocNo->text()));
        // Print passes both the report slot and the document key, while design passes only the
        // slot, e.g. "print 203 <key>" and "design 203" for an invoice.
        editor.tbPrintClick();
        editor.tbDesignClick();
        EXPECT_EQ(reports.calls,
                  (QStringList {QStringLiteral("print %1 %2").arg(m.slot).arg(key),
                                QStringLiteral("design %1").arg(m.slot)}));
        editor.tbCloseClick();
        EXPECT_TRUE(editor.isClosed());
    }
    // Checked once after both modes, so neither the cash bill nor the invoice may have raised an
    // error prompt.
    EXPECT_TRUE(prompts.errors().isEmpty());
}

TEST_F(InvoiceEditorTest, StatementsAndHints)
{
    // An invoice (tag 200) is used because its statements and hints cover the status and deposit
    // controls that cash bill mode hides.
    TfrmCoreFunction editor(nullptr, documentParams(200, -1));
    editor.setUp();
    // The line amount is computed in SQL by KX_LINEAMOUNT from price times quantity, line tax and
    // line discount, so it only appears in the grid after a select or refresh.
    const QString amount
        = QStringLiteral("KX_LINEAMOUNT(UNITPRICE*UNIT, TAX1, DISCOUNT) AS AMOUNT");
    EXPECT_EQ(
        dm.dtCoreHdr->updateSql(),
        QStringLiteral(
            "UPDATE INVOICEHDR SET KEYFOLDER=:KEYFOLDER,INVOICENO = :INVOICENO,INVDATE = :INVDATE,"
            "TERMS = :TERMS,SALESPERSON = :SALESPERSON,  CUSTOMERNAME = :CUSTOMERNAME,"
            "BILLTOADD1 = :BILLTOADD1,BILLTOADD2 = :BILLTOADD2, BILLTOADD3 = :BILLTOADD3,"
            "SHIPTONAME = :SHIPTONAME,SHIPTOADD1 = :SHIPTOADD1, SHIPTOADD2 = :SHIPTOADD2, "
            "SHIPTOADD3 = :SHIPTOADD3, SHIPDATE = :SHIPDATE, SHIPVIA = :SHIPVIA, "
            "SHIPTERM = :SHIPTERM, CUSTOMERREFNO = :CUSTOMERREFNO,  TAX1 = :TAX1,TAX2 = :TAX2,"
            "SHIPPINGFEE = :SHIPPINGFEE, DEPOSIT = :DEPOSIT,  PAIDAMT = :PAIDAMT,"
            "INVSTATUS = :INVSTATUS,VATTAX = :VATTAX,DISCOUNT = :DISCOUNT,  REMARK = :REMARK   "
            "WHERE KEYID=:OLD_KEYID"));
    EXPECT_EQ(dm.dtCoreDet->selectSql(),
              QStringLiteral("SELECT KEYID,FKEYID,ITEMCODE,DESCRIPTION1,DESCRIPTION2,UNITPRICE,"
                             "UNIT,UOM,DISCOUNT,TAX1, %1 FROM INVOICEDET WHERE FKEYID=:PKEYID "
                             "ORDER BY KEYID ")
                  .arg(amount));
    // The refresh statement leaves out UOM, unlike the select, insert and update statements; the
    // line-amount test relies on the typed unit surviving that refresh.
    EXPECT_EQ(dm.dtCoreDet->refreshSql(),
              QStringLiteral("SELECT KEYID,FKEYID,ITEMCODE,DESCRIPTION1,DESCRIPTION2,UNITPRICE,"
                             "UNIT,DISCOUNT,TAX1, %1  FROM  INVOICEDET where KEYID=:OLD_KEYID")
                  .arg(amount));
    EXPECT_EQ(dm.dtCoreDet->insertSql(),
              QStringLiteral("INSERT INTO INVOICEDET(KEYID,FKEYID,ITEMCODE,DESCRIPTION1,"
                             "DESCRIPTION2,UNITPRICE,UNIT,UOM,DISCOUNT,TAX1)  VALUES(:KEYID,"
                             ":PKEYID,:ITEMCODE,:DESCRIPTION1,:DESCRIPTION2,:UNITPRICE,:UNIT,:UOM,"
                             ":DISCOUNT,:TAX1) "));
    EXPECT_EQ(dm.dtCoreDet->updateSql(),
              QStringLiteral("UPDATE INVOICEDET SET ITEMCODE = :ITEMCODE,DESCRIPTION1 = "
                             ":DESCRIPTION1,DESCRIPTION2 = :DESCRIPTION2,UNITPRICE = :UNITPRICE,  "
                             "UNIT = :UNIT,UOM=:UOM,DISCOUNT = :DISCOUNT,TAX1 = :TAX1  WHERE "
                             "KEYID=:OLD_KEYID"));

    // Hints of the controls that are not plain fields reach the status bar too.
    const QList<QPair<QWidget *, QString>> hints {
        {editor.tcAddress->tabBar(),
         QStringLiteral("Click other tabs to enter/view shipment information")},
        {editor.gbTaxes, QStringLiteral("Taxes and discount for Invoice Gross Total")},
        {editor.cbStatus, QStringLiteral("Shows the status of Invoice")},
        {editor.cbArchive, QStringLiteral("Send to Archive Folder if it is checked")},
        {editor.cbShipTerm, QStringLiteral("Enter shipping term or select from existing list")},
        {editor.ceGrossTotal, QStringLiteral("Gross amount after line tax and discount")},
        {editor.ceNetTotal,
         QStringLiteral("Net amount of the invoice after Taxes and miscellaneous charges")},
        {editor.edDeposit, QStringLiteral("Enter Deposit received for this document")},
        {editor.edTerms,
         QStringLiteral("Only number is allowed. Enter 0 for C.O.D or any other "
                        "number of the term")},
    };
    // Each pair is checked through the status bar, and the object name is printed on failure so
    // the failing control can be identified.
    for (const auto &[widget, hint] : hints)
        EXPECT_EQ(statusTipShown(editor, widget), hint) << widget->objectName().toStdString();
    EXPECT_EQ(editor.cbShipVia->items(), TfrmCoreFunction::shipViaItems());

    // The ship term list puts the terms used last at its top.
    ASSERT_TRUE(editor.cbShipTerm->choose(QStringLiteral("FOB Tokyo")));
    ASSERT_TRUE(editor.cbShipTerm->choose(QStringLiteral("FOB Penang")));
    EXPECT_EQ(editor.cbShipTerm->items(),
              (QStringList {QStringLiteral("FOB Penang"), QStringLiteral("FOB Tokyo"),
                            QStringLiteral("FOB Hong Kong"), QStringLiteral("FOB Port Klang"),
                            QStringLiteral("FOB Singapore")}));
    // The SELECT has no WHERE clause, so it reads the header this editor created and saved.
    editor.tbSaveClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SHIPTERM FROM INVOICEHDR")).toString(),
              QStringLiteral("FOB Penang"));
    editor.tbCloseClick();
}

TEST_F(InvoiceEditorTest, LineAmountsAndTheGrossTotalFollowTheLines)
{
    TfrmCoreFunction editor(nullptr, documentParams(200, -1));
    editor.setUp();
    // Worked example: 10 x 3 = 30, plus 10% tax (3.00) minus 5% discount (1.50) gives 31.50. Both
    // percentages are taken from the same 30, not one after the other.
    typeLine(editor,
             {{QStringLiteral("ITEMCODE"), QStringLiteral("SVC")},
              {QStringLiteral("UOM"), QStringLiteral("HRS")},
              {QStringLiteral("UNITPRICE"), 10},
              {QStringLiteral("UNIT"), 3},
              {QStringLiteral("TAX1"), 10},
              {QStringLiteral("DISCOUNT"), 5}});
    EXPECT_DOUBLE_EQ(dm.dtCoreDet->value(QStringLiteral("AMOUNT")).toDouble(), 31.5);
    // The refresh has no UOM: the typed unit stays on the line and in the database.
    EXPECT_EQ(dm.dtCoreDet->value(QStringLiteral("UOM")).toString(), QStringLiteral("HRS"));
    // This line has no tax or discount, so its amount is just 10 x 3 = 30, and the gross becomes
    // 31.50 + 30 = 61.50.
    typeLine(editor,
             {{QStringLiteral("ITEMCODE"), QStringLiteral("FEE")},
              {QStringLiteral("UNITPRICE"), 10},
              {QStringLiteral("UNIT"), 3}});
    EXPECT_DOUBLE_EQ(dm.dtCoreDet->value(QStringLiteral("AMOUNT")).toDouble(), 30.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT UOM FROM INVOICEDET WHERE ITEMCODE='SVC'")).toString(),
              QStringLiteral("HRS"));
    EXPECT_EQ(editor.tvInvDet->rowCount(), 2);
    // The gross total is shown with a currency sign and the net total without one, so the two
    // strings differ in format for the same 61.50.
    EXPECT_EQ(editor.ceGrossTotal->text(), QStringLiteral("$61.50"));
    EXPECT_EQ(editor.ceNetTotal->text(), QStringLiteral("61.50"));
    // Totals never put the header into edit state.
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);

    // A line without a quantity has no amount and adds nothing.
    typeLine(
        editor,
        {{QStringLiteral("ITEMCODE"), QStringLiteral("NOTE")}, {QStringLiteral("UNITPRICE"), 99}});
    EXPECT_EQ(editor.ceGrossTotal->text(), QStringLiteral("$61.50"));

    // Percentages apply at their full rate: 6.125 % of 1,000.00.
    typeLine(editor,
             {{QStringLiteral("ITEMCODE"), QStringLiteral("RATE")},
              {QStringLiteral("UNITPRICE"), 1000},
              {QStringLiteral("UNIT"), 1},
              {QStringLiteral("TAX1"), 6.125}});
    // 1000 x 1 plus 6.125% of 1000 (61.25) gives 1061.25, and the gross rises to 61.50 + 0 +
    // 1061.25 = 1,122.75. The NOTE line still contributes nothing.
    EXPECT_DOUBLE_EQ(dm.dtCoreDet->value(QStringLiteral("AMOUNT")).toDouble(), 1061.25);
    EXPECT_EQ(editor.ceGrossTotal->text(), QStringLiteral("$1,122.75"));

    // Deleting every line brings the gross total to 0 at once.
    for (int i = 0; i < 4; ++i) {
        // The focus goes back to row 0 before each delete, so four deletes remove all four lines
        // whatever row the grid focuses after a removal.
        editor.tvInvDet->setFocusedRow(0);
        editor.tvInvDet->navigatorClick(NavigatorButton::Delete);
    }
    EXPECT_TRUE(prompts.shown.isEmpty()); // no confirmation
    EXPECT_EQ(editor.tvInvDet->rowCount(), 0);
    EXPECT_EQ(editor.ceGrossTotal->text(), QStringLiteral("$0.00"));
    EXPECT_EQ(editor.ceNetTotal->text(), QStringLiteral("0.00"));
    editor.tbCloseClick();
    // Read after closing, this shows that the deletions reached the database and were not only
    // removed from the grid.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM INVOICEDET")).toInt(), 0);
}

TEST_F(InvoiceEditorTest, TotalsApplyEveryPercentageToTheSameGross)
{
    // Header values are SQL literals: tax 1 at 6%, VAT at 10%, discount at 5%, shipping fee 20 and
    // deposit 30. TAX2 is left NULL.
    const qint64 key = addDocument(200,
                                   {{QStringLiteral("TAX1"), QStringLiteral("6")},
                                    {QStringLiteral("VATTAX"), QStringLiteral("10")},
                                    {QStringLiteral("DISCOUNT"), QStringLiteral("5")},
                                    {QStringLiteral("SHIPPINGFEE"), QStringLiteral("20")},
                                    {QStringLiteral("DEPOSIT"), QStringLiteral("30")}});
    // Two lines, 40 x 1 and 30 x 2, give a gross of 100. Each percentage is then taken from that
    // 100, so net = 100 + 6 + 0 + 10 - 5 + 20 - 30 = 101.00.
    addStoredLine(key, QStringLiteral("40"), QStringLiteral("1"));
    addStoredLine(key, QStringLiteral("30"), QStringLiteral("2"));
    TfrmCoreFunction editor(nullptr, documentParams(200, key));
    editor.setUp();
    const QStringList shown {editor.ceGrossTotal->text(), editor.ceTax1->text(),
                             editor.ceTax2->text(),       editor.ceVAT->text(),
                             editor.ceDiscount->text(),   editor.ceNetTotal->text()};
    EXPECT_EQ(
        shown,
        (QStringList {QStringLiteral("$100.00"), QStringLiteral("6.00"), QStringLiteral("0.00"),
                      QStringLiteral("10.00"), QStringLiteral("5.00"), QStringLiteral("101.00")}));
    // A caption shows its percentage only when one is set: TAX2 is NULL, so its caption stays
    // plain "Tax 2".
    const QStringList captions {editor.lblTax1->text(), editor.lblTax2->text(),
                                editor.lblVAT->text(), editor.lblDiscount->text()};
    EXPECT_EQ(captions,
              (QStringList {QStringLiteral("Tax 1 (6%)"), QStringLiteral("Tax 2"),
                            QStringLiteral("VAT (10%)"), QStringLiteral("Discount (5%)")}));
    EXPECT_EQ(editor.edShippingFee->text(), QStringLiteral("$20.00"));
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);

    // Typing a percentage recomputes at once, before the field is left.
    editor.show();
    editor.edVAT->lineEdit()->setFocus();
    // Selecting the existing text first means the typed "7.5" replaces 10 instead of being
    // appended to it. The net then becomes 100 + 6 + 7.5 - 5 + 20 - 30 = 98.50.
    editor.edVAT->lineEdit()->selectAll();
    QTest::keyClicks(editor.edVAT->lineEdit(), QStringLiteral("7.5"));
    EXPECT_EQ(editor.lblVAT->text(), QStringLiteral("VAT (7.5%)"));
    EXPECT_EQ(editor.ceVAT->text(), QStringLiteral("7.50"));
    EXPECT_EQ(editor.ceNetTotal->text(), QStringLiteral("98.50"));
    // A deposit above the rest shows a negative net.
    editor.edDeposit->typeText(QStringLiteral("200"));
    ASSERT_TRUE(editor.commitFields());
    EXPECT_EQ(editor.ceNetTotal->text(), QStringLiteral("-71.50"));
    editor.tbSaveClick();
    EXPECT_DOUBLE_EQ(column(key, QStringLiteral("VATTAX")).toDouble(), 7.5);
    // After saving, the database summary for folder 1 and tag 200 must report the same -71.5 the
    // editor showed, so both sides use the same ordering of the totals.
    EXPECT_EQ(
        scalar(
            QStringLiteral("SELECT NETAMOUNT FROM INVOICESUMMARY(1,1,200) WHERE KEYID=%1").arg(key))
            .toDouble(),
        -71.5);
    editor.tbCloseClick();
}

TEST_F(InvoiceEditorTest, FullyPaidStoresTheNetTotalAtSaveAndClose)
{
    // Each case picks whether the header is stored by Save or by Close, and whether the archive
    // box moves the header to folder 2 instead of folder 1.
    struct Case
    {
        bool viaClose;
        bool archive;
        int folder;
    };
    for (const Case c : {Case {false, false, 1}, Case {false, true, 2}, Case {true, true, 2}}) {
        SCOPED_TRACE(
            QStringLiteral("close %1 archive %2").arg(c.viaClose).arg(c.archive).toStdString());
        // Prompts are cleared per case, so the check that no prompt was shown covers only the
        // current document.
        prompts.clear();
        // One line of 100 with 10% VAT gives a net of 110.00, which is the amount Fully Paid
        // copies.
        const qint64 key = addDocument(200, {{QStringLiteral("VATTAX"), QStringLiteral("10")}});
        addStoredLine(key, QStringLiteral("100"), QStringLiteral("1"));
        TfrmCoreFunction editor(nullptr, documentParams(200, key));
        editor.setUp();
        ASSERT_EQ(editor.ceNetTotal->text(), QStringLiteral("110.00"));

        // Choosing "Fully Paid" copies the net total into "Paid Amount" at once.
        ASSERT_TRUE(editor.cbStatus->choose(TfrmCoreFunction::fullyPaid()));
        EXPECT_DOUBLE_EQ(dm.dtCoreHdr->value(QStringLiteral("PAIDAMT")).toDouble(), 110.0);
        EXPECT_EQ(editor.edPaidAmt->text(), QStringLiteral("$110.00"));

        // A line added afterwards raises the net; storing the header takes the new one.
        typeLine(editor, {{QStringLiteral("UNITPRICE"), 50}, {QStringLiteral("UNIT"), 1}});
        EXPECT_EQ(editor.ceNetTotal->text(), QStringLiteral("165.00"));
        editor.cbArchive->setChecked(c.archive);
        if (c.viaClose)
            editor.tbCloseClick();
        else
            editor.tbSaveClick();
        EXPECT_EQ(editor.statusText(), EditorFrame::savedMessage());
        EXPECT_TRUE(prompts.shown.isEmpty());
        EXPECT_DOUBLE_EQ(column(key, QStringLiteral("PAIDAMT")).toDouble(), 165.0);
        EXPECT_EQ(column(key, QStringLiteral("INVSTATUS")).toString(),
                  TfrmCoreFunction::fullyPaid());
        // Checking the archive box stores KEYFOLDER 2, and the summary for folder 1 then no longer
        // lists the document.
        EXPECT_EQ(column(key, QStringLiteral("KEYFOLDER")).toInt(), c.folder);
        // What the main view lists for the default folder.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM INVOICESUMMARY(1,1,200) WHERE "
                                        "KEYID=%1")
                             .arg(key))
                      .toInt(),
                  c.folder == 1 ? 1 : 0);
        // In the Close case the editor is already closed, so it is closed here only after a Save.
        if (!c.viaClose)
            editor.tbCloseClick();
    }

    // Another status copies nothing; the paid amount can be typed freely.
    const qint64 key = addDocument(200);
    addStoredLine(key, QStringLiteral("100"), QStringLiteral("1"));
    TfrmCoreFunction editor(nullptr, documentParams(200, key));
    editor.setUp();
    // Under "Outstanding" the paid amount is not copied from the net, so the typed 40 is what Save
    // stores.
    editor.cbStatus->choose(QStringLiteral("Outstanding"));
    editor.edPaidAmt->typeText(QStringLiteral("40"));
    editor.tbSaveClick();
    EXPECT_DOUBLE_EQ(column(key, QStringLiteral("PAIDAMT")).toDouble(), 40.0);
    editor.tbCloseClick();
}

TEST_F(InvoiceEditorTest, PickersOverwriteWhatWasTyped)
{
    // A customer whose stored TERMS of 30 the editor must show as "Net 30 days", and whose
    // addresses differ from the values typed into the editor beforehand.
    exec(QStringLiteral(
        "INSERT INTO CUSTOMER (KEYID, CUSTOMERNAME, BILLTOADD1, BILLTOADD2, BILLTOADD3, "
        "SHIPTONAME, SHIPTOADD1, SHIPTOADD2, SHIPTOADD3, TERMS) VALUES (8001, 'Acme Sdn Bhd', "
        "'1 Jalan Satu', 'Taman Dua', 'Penang', 'Acme Store', '9 Lorong Tiga', 'Bayan Lepas', "
        "'Penang', 30)"));
    exec(QStringLiteral("INSERT INTO SALESPERSON (KEYID, SALESPERSON) VALUES (8002, 'Lee')"));
    exec(QStringLiteral("INSERT INTO ITEM (KEYID, ITEMCODE, DESCRIPTION1, DESCRIPTION2, UOM, "
                        "SELLPRICE, BUYPRICE) VALUES (8003, 'GEAR-1', 'Gear', 'Steel gear', "
                        "'PCS', 12.5, 9)"));
    TfrmCoreFunction editor(nullptr, documentParams(200, -1));
    editor.setUp();
    const qint64 key = editor.DocumentKey();
    // Typed values are committed first, so the picker's replacements below show that picking
    // overwrites committed header fields rather than only empty ones.
    editor.edBillTo1->typeText(QStringLiteral("typed street"));
    editor.edShipToName->typeText(QStringLiteral("typed name"));
    editor.edTerms->typeText(QStringLiteral("7"));
    ASSERT_TRUE(editor.commitFields());

    // The handler is registered before the button click, because the click opens the standard list
    // as a modal dialog; pressing OK picks the list's current row.
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Customer"));
        f->btnOKClick();
    });
    editor.edCustomerName->button()->click();
    EXPECT_EQ(editor.edCustomerName->text(), QStringLiteral("Acme Sdn Bhd"));
    EXPECT_EQ(editor.edBillTo1->text(), QStringLiteral("1 Jalan Satu"));
    EXPECT_EQ(editor.edBillTo3->text(), QStringLiteral("Penang"));
    EXPECT_EQ(editor.edShipToName->text(), QStringLiteral("Acme Store"));
    EXPECT_EQ(editor.edShipTo2->text(), QStringLiteral("Bayan Lepas"));
    EXPECT_EQ(editor.edTerms->text(), QStringLiteral("Net 30 days"));

    whenModal<TfrmStdList>([](TfrmStdList *f) { f->btnOKClick(); });
    editor.edSalesPerson->button()->click();
    EXPECT_EQ(editor.edSalesPerson->text(), QStringLiteral("Lee"));
    editor.tbSaveClick();
    // The header stores the numeric 30, not the "Net 30 days" text shown, and the picked ship-to
    // address and salesperson are written on save.
    EXPECT_EQ(
        column(key, QStringLiteral("SHIPTOADD1 || '/' || TERMS || '/' || SALESPERSON")).toString(),
        QStringLiteral("9 Lorong Tiga/30/Lee"));

    // The item picker on a line: the selling price; quantity, tax and discount stay.
    typeLine(editor,
             {{QStringLiteral("UNIT"), 4},
              {QStringLiteral("TAX1"), 6},
              {QStringLiteral("DISCOUNT"), 2},
              {QStringLiteral("UOM"), QStringLiteral("BOX")}});
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Item"));
        f->btnOKClick();
    });
    // The cell button on the item code column of row 0 opens the item list; it leaves the line in
    // edit state, so Post is needed to store it.
    editor.tvInvDet->clickCellButton(editor.tvInvDet->column(QStringLiteral("ITEMCODE")), 0);
    EXPECT_EQ(dm.dtCoreDet->state(), Dataset::State::Edit);
    editor.tvInvDet->navigatorClick(NavigatorButton::Post);
    // The item's selling price 12.50 is used, not its buy price of 9, and its PCS unit replaces
    // the typed BOX. The amount is 12.5 x 4 = 50, plus 6% (3.00) minus 2% (1.00), giving 52.00.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ITEMCODE || '/' || UOM || '/' || DESCRIPTION2 || '/' "
                                    "|| UNITPRICE || '/' || UNIT || '/' || TAX1 || '/' || "
                                    "DISCOUNT FROM INVOICEDET"))
                  .toString(),
              QStringLiteral("GEAR-1/PCS/Steel gear/12.50/4.0000/6.0000/2.0000"));
    EXPECT_EQ(dm.dtCoreDet->value(QStringLiteral("UOM")).toString(), QStringLiteral("PCS"));
    EXPECT_DOUBLE_EQ(dm.dtCoreDet->value(QStringLiteral("AMOUNT")).toDouble(), 52.0);
    EXPECT_EQ(editor.ceGrossTotal->text(), QStringLiteral("$52.00"));
    editor.tbCloseClick();
}

TEST_F(InvoiceEditorTest, ClosingStoresTheHeaderAndDropsAHalfEditedLineWithoutAQuestion)
{
    TfrmCoreFunction editor(nullptr, documentParams(200, -1));
    editor.setUp();
    const qint64 key = editor.DocumentKey();
    typeLine(editor,
             {{QStringLiteral("ITEMCODE"), QStringLiteral("KEPT")},
              {QStringLiteral("UNITPRICE"), 5},
              {QStringLiteral("UNIT"), 1}});
    // A second line is inserted but never posted, so it is still being edited when Close is
    // pressed.
    editor.tvInvDet->navigatorClick(NavigatorButton::Insert);
    dm.dtCoreDet->setValue(QStringLiteral("ITEMCODE"), QStringLiteral("HALF"));
    // An unsaved header change made while the line is half-entered; Close must still store it.
    editor.edCustomerRef->typeText(QStringLiteral("PO-7"));
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    EXPECT_TRUE(prompts.shown.isEmpty());
    // LIST aggregates every item code, so "KEPT" alone shows the half-entered HALF line was
    // dropped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(ITEMCODE) FROM INVOICEDET")).toString(),
              QStringLiteral("KEPT"));
    EXPECT_EQ(column(key, QStringLiteral("CUSTOMERREFNO")).toString(), QStringLiteral("PO-7"));
}

TEST_F(InvoiceEditorTest, DateFieldsDropDownACalendarAndTakeTypedDates)
{
    TfrmCoreFunction editor(nullptr, documentParams(200, -1));
    editor.setUp();
    // Only date fields get a calendar button; the customer reference is a plain text field and has
    // none.
    ASSERT_NE(editor.edShipDate->calendarButton(), nullptr);
    EXPECT_EQ(editor.edCustomerRef->calendarButton(), nullptr);
    // The editor is shown because the popup's visibility is asserted, and a popup of a hidden
    // window cannot become visible.
    editor.show();
    editor.edShipDate->calendarButton()->click();
    ASSERT_NE(editor.edShipDate->calendar(), nullptr);
    EXPECT_TRUE(editor.edShipDate->calendarPopup()->isVisible());
    // The ship date is empty in a new document, so the calendar opens on today.
    EXPECT_EQ(editor.edShipDate->calendar()->selectedDate(), QDate::currentDate()); // empty
    kx::test::screenshot(editor.edShipDate->calendarPopup(), QStringLiteral("calendar"));
    const QDate day(2024, 3, 15);
    // Emitting clicked acts like a mouse click on a day: the popup closes and the date is written
    // into the header, which puts the header into edit state.
    emit editor.edShipDate->calendar()->clicked(day);
    EXPECT_FALSE(editor.edShipDate->calendarPopup()->isVisible());
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Edit);
    EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("SHIPDATE")).toDate(), day);

    // Typing a date in the field's display format still works.
    editor.edDocDate->typeText(QDate(2024, 4, 1).toString(shortDateFormat()));
    editor.tbSaveClick();
    EXPECT_EQ(column(editor.DocumentKey(), QStringLiteral("INVDATE")).toDate(), QDate(2024, 4, 1));
    EXPECT_EQ(column(editor.DocumentKey(), QStringLiteral("SHIPDATE")).toDate(), day);
    // The calendar opens on the field's date.
    editor.edDocDate->showCalendar();
    EXPECT_EQ(editor.edDocDate->calendar()->selectedDate(), QDate(2024, 4, 1));
    editor.edDocDate->calendarPopup()->hide();
    editor.tbCloseClick();
}

// The editor and the database's summary show the same money: generated documents with random
// lines, percentages of up to two decimals, fees and deposits.
TEST_F(InvoiceEditorTest, NetTotalsEqualTheSummaryForGeneratedDocuments)
{
    // A fixed seed makes the 200 documents the same on every run, so a failing document key can be
    // reproduced.
    std::mt19937 rng(20240615);
    // uniform_int_distribution includes both ends, so pick(0, 3) returns any of 0, 1, 2 or 3.
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    // A decimal with the given number of decimals between 0 and max, or NULL now and then.
    const auto decimal = [&](int max, int decimals, int nullOneIn) -> QString {
        // A nullOneIn of 0 never returns NULL; 3 returns NULL on about one call in three.
        if (nullOneIn > 0 && pick(1, nullOneIn) == 1)
            return QStringLiteral("NULL");
        // Example: max 20 with two decimals gives scale 100, picks 0 to 2000 and divides, so the
        // result lies between "0.00" and "20.00" with exactly two decimals.
        int scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        return QString::number(double(pick(0, max * scale)) / scale, 'f', decimals);
    };
    struct Doc
    {
        qint64 key;
        int tag;
    };
    QList<Doc> docs;
    const QString null = QStringLiteral("NULL");
    for (int i = 0; i < 200; ++i) {
        // One document in three is a cash bill (tag 100), the rest are invoices.
        const int tag = i % 3 == 0 ? 100 : 200;
        const qint64 key = nextKey++;
        // Every fourth document is plain: one line and one round percentage, so that amounts
        // ending in half a cent come up.
        const bool plain = i % 4 == 0;
        // A plain document's price has two decimals, so a 5% VAT on 0.10 gives 0.005 exactly; the
        // editor and the summary must round such half cents the same way.
        const QString vat = plain
            ? QStringList {QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("2.5"),
                           QStringLiteral("7.5")}[pick(0, 3)]
            : decimal(20, pick(0, 2), 3);
        // All rows are written through one write transaction and committed once after the loop,
        // before any editor opens a document.
        dm.MainDB.executeImmediate(
            dm.trWrite,
            QStringLiteral("INSERT INTO INVOICEHDR (KEYID, TAG, TAX1, TAX2, VATTAX, DISCOUNT, "
                           "SHIPPINGFEE, DEPOSIT) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                .arg(key)
                .arg(tag)
                .arg(plain ? null : decimal(12, pick(0, 2), 3),
                     plain ? null : decimal(8, pick(0, 2), 4), vat,
                     plain ? null : decimal(15, pick(0, 2), 3), plain ? null : decimal(80, 2, 3),
                     tag == 200 && !plain ? decimal(300, 2, 3) : null));
        // A non-plain document may get zero lines, which checks that an empty document's totals
        // match the summary too.
        const int lines = plain ? 1 : pick(0, 7);
        for (int l = 0; l < lines; ++l)
            dm.MainDB.executeImmediate(
                dm.trWrite,
                QStringLiteral("INSERT INTO INVOICEDET (FKEYID, UNITPRICE, UNIT, TAX1, DISCOUNT) "
                               "VALUES (%1, %2, %3, %4, %5)")
                    .arg(key)
                    .arg(plain ? decimal(200, 2, 0) : decimal(2000, 2, 15),
                         plain ? QString::number(pick(1, 9)) : decimal(40, pick(0, 1) ? 2 : 0, 15),
                         plain ? null : decimal(15, pick(0, 2), 3),
                         plain ? null : decimal(25, pick(0, 2), 3)));
        docs.append({key, tag});
    }
    dm.trWrite.commit();

    for (const Doc &d : docs) {
        TfrmCoreFunction editor(nullptr, documentParams(d.tag, d.key));
        editor.setUp();
        const QString sql = QStringLiteral("SELECT %1 FROM INVOICESUMMARY(1,1,%2) WHERE KEYID=%3");
        // The summary is read for folder 1 and the document's own tag, because the summary is
        // filtered by tag.
        const double net
            = scalar(sql.arg(QStringLiteral("NETAMOUNT")).arg(d.tag).arg(d.key)).toDouble();
        const double gross
            = scalar(sql.arg(QStringLiteral("AMOUNT")).arg(d.tag).arg(d.key)).toDouble();
        // The texts are compared with the editor's two formats: the net without a currency sign
        // and the gross with one.
        EXPECT_EQ(editor.ceNetTotal->text(), formatFloat(QStringLiteral(",0.00"), net))
            << "document " << d.key;
        EXPECT_EQ(editor.ceGrossTotal->text(), formatFloat(QStringLiteral("$,0.00"), gross))
            << "document " << d.key;
        // The editor's unrounded net, rounded to cents, must equal the summary's value exactly,
        // not merely display the same text.
        EXPECT_DOUBLE_EQ(roundToCents(editor.totals().net), net);
        editor.tbCloseClick();
    }
}

TEST_F(InvoiceEditorTest, ScreenshotsOfAnInvoiceAndACashBill)
{
    for (int tag : {200, 100}) {
        // Screenshot data: the invoice has terms of 30 and a deposit of 100, while the cash bill
        // has C.O.D terms and a NULL deposit, matching what each mode shows.
        const qint64 key = addDocument(
            tag,
            {{QStringLiteral("CUSTOMERNAME"), QStringLiteral("'Acme Sdn Bhd'")},
             {QStringLiteral("BILLTOADD1"), QStringLiteral("'1 Jalan Satu'")},
             {QStringLiteral("BILLTOADD2"), QStringLiteral("'Taman Dua'")},
             {QStringLiteral("BILLTOADD3"), QStringLiteral("'11900 Penang'")},
             {QStringLiteral("INVOICENO"), QStringLiteral("'%1'").arg(tag == 100 ? 5001 : 7001)},
             {QStringLiteral("INVDATE"), QStringLiteral("'2024-06-14'")},
             {QStringLiteral("TERMS"), tag == 100 ? QStringLiteral("0") : QStringLiteral("30")},
             {QStringLiteral("SALESPERSON"), QStringLiteral("'Lee'")},
             {QStringLiteral("CUSTOMERREFNO"), QStringLiteral("'PO-2291'")},
             {QStringLiteral("TAX1"), QStringLiteral("6")},
             {QStringLiteral("VATTAX"), QStringLiteral("7.5")},
             {QStringLiteral("DISCOUNT"), QStringLiteral("2")},
             {QStringLiteral("SHIPPINGFEE"), QStringLiteral("25")},
             {QStringLiteral("DEPOSIT"),
              tag == 200 ? QStringLiteral("100") : QStringLiteral("NULL")},
             {QStringLiteral("INVSTATUS"), QStringLiteral("'Outstanding'")},
             {QStringLiteral("SHIPVIA"), QStringLiteral("'By Sea'")},
             {QStringLiteral("SHIPDATE"), QStringLiteral("'2024-06-20'")},
             {QStringLiteral("SHIPTERM"), QStringLiteral("'FOB Penang'")},
             {QStringLiteral("REMARK"), QStringLiteral("'Deliver before noon.'")}});
        // RDB$DATABASE has exactly one row, so each SELECT in the UNION ALL inserts one line,
        // giving four lines under the same header. The first line is 12.50 x 8 = 100.
        exec(
            QStringLiteral(
                "INSERT INTO INVOICEDET (FKEYID, ITEMCODE, DESCRIPTION1, UOM, UNITPRICE, UNIT, "
                "TAX1, "
                "DISCOUNT) SELECT %1, 'GEAR-1', 'Steel gear 40T', 'PCS', 12.50, 8, NULL, NULL FROM "
                "RDB$DATABASE UNION ALL SELECT %1, 'BRG-6204', 'Ball bearing 6204', 'PCS', 4.20, "
                "24, 6, "
                "NULL FROM RDB$DATABASE UNION ALL SELECT %1, 'SVC-ASM', 'Assembly service', 'HRS', "
                "45, "
                "3.5, NULL, 10 FROM RDB$DATABASE UNION ALL SELECT %1, 'SHAFT-20', 'Shaft 20 mm', "
                "'M', "
                "18.75, 2.25, 6, 5 FROM RDB$DATABASE")
                .arg(key));
        TfrmCoreFunction editor(nullptr, documentParams(tag, key));
        editor.setUp();
        EXPECT_EQ(editor.tvInvDet->rowCount(), 4);
        // 100 + 106.848 + 141.75 + 42.609375 = 391.207375
        EXPECT_EQ(editor.ceGrossTotal->text(), QStringLiteral("$391.21"));
        kx::test::screenshot(&editor,
                             tag == 100 ? QStringLiteral("cashbill") : QStringLiteral("invoice"));
        if (tag == 200) {
            // The other tabs: shipping, and the discount, shipping fee and deposit.
            editor.tcAddress->setCurrentIndex(2);
            editor.tcTotals->setCurrentIndex(1);
            EXPECT_EQ(editor.lblDiscount->text(), QStringLiteral("Discount (2%)"));
            kx::test::screenshot(&editor, QStringLiteral("invoice-tabs"));
        }
        editor.tbCloseClick();
    }
}

} // namespace
