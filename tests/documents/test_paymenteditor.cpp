// The payment editor against the delivered database: a new payment's defaults, the statements,
// line totals and the payment total (also against the database's summary), the supplier and
// payment type pickers, the close question with a half-edited line, and the report slot.
#include "data/appglobals.h"
#include "data/dataset.h"
#include "documents/dbcontrols.h"
#include "documents/tfrmpaykx.h"
#include "masters/tfrmstdlist.h"
#include "shell/grid/gridfilterproxy.h"
#include "shell/grid/gridview.h"
#include "tests/documents/editortestsupport.h"
#include "tests/masters/uitestsupport.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <random>

using namespace kx;
using kx::test::FakeReports;
using kx::test::whenModal;

namespace {

EditorParams paymentParams(qint64 key)
{
    return kx::test::viewEditorParams(300, QStringLiteral("Payment"), QStringLiteral("tvPayment"),
                                      key);
}

// Fixture for the payment editor tests. Each test runs with the application folder pointed at a
// fresh temporary directory. That directory is a member of the fixture, so QTemporaryDir deletes
// it when the fixture is destroyed, after TearDown.
class PaymentEditorTest : public kx::test::DbWidgetTest
{
protected:
    void SetUp() override
    {
        DbWidgetTest::SetUp();
        // A failed temporary directory stops the test here, before an invalid path is handed to
        // setApplicationFolder.
        ASSERT_TRUE(appDir.isValid());
        setApplicationFolder(appDir.path());
    }
    // A line as the user adds it: the navigator's insert, the values, the navigator's post.
    void typeLine(TfrmPayKx &editor, const QVariantMap &values)
    {
        // The values go straight into the detail dataset, not through the grid's cells. Because
        // QVariantMap iterates in key order, AMOUNT is set before DOCNO and TAX1.
        editor.tvPayDet->navigatorClick(NavigatorButton::Insert);
        for (auto it = values.begin(); it != values.end(); ++it)
            dm.dtCoreDet->setValue(it.key(), it.value());
        // Posting is what stores the line and fills its TOTAL column, which the callers read right
        // after.
        editor.tvPayDet->navigatorClick(NavigatorButton::Post);
    }
    QVariant column(qint64 key, const QString &name)
    {
        // The name is spliced in without quoting, so callers can pass an expression such as
        // "PAYMETHOD || '/' || PAYMETHODNO" and get one combined value.
        return scalar(QStringLiteral("SELECT %1 FROM PAYHDR WHERE KEYID=%2").arg(name).arg(key));
    }
    double summaryAmount(qint64 key)
    {
        // PAYMENTSUMMARY is the database's own figure for a payment. The tests compare the
        // editor's total against it.
        return scalar(
                   QStringLiteral("SELECT AMOUNT FROM PAYMENTSUMMARY(1,1) WHERE KEYID=%1").arg(key))
            .toDouble();
    }
    QTemporaryDir appDir;
};

TEST_F(PaymentEditorTest, NewPaymentIsStoredWithCashAndItsStatements)
{
    // FakeReports only records each print and design request as text, so the report slots can be
    // checked without producing a report.
    FakeReports reports;
    EditorParams params = paymentParams(-1);
    params.reports = &reports;
    TfrmPayKx editor(nullptr, params);
    editor.setUp();
    // The key of a new payment already names a stored PAYHDR row. The reads just below find its
    // defaults in the database right after setUp.
    const qint64 key = editor.DocumentKey();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Payment Kx - Payment"));
    EXPECT_EQ(editor.lblTitle->text(), QStringLiteral("PAYMENT"));
    EXPECT_EQ(column(key, QStringLiteral("PAYMETHOD")).toString(), QStringLiteral("CASH"));
    EXPECT_TRUE(column(key, QStringLiteral("PAYMETHODNO")).isNull());
    EXPECT_EQ(column(key, QStringLiteral("PAYDATE")).toDate(), QDate::currentDate());
    EXPECT_EQ(column(key, QStringLiteral("KEYFOLDER")).toInt(), 1);
    EXPECT_FALSE(editor.edPayNo->text().isEmpty());
    EXPECT_EQ(editor.cbPayMethod->currentText(), QStringLiteral("CASH"));
    EXPECT_TRUE(editor.edPayMethodNo->text().isEmpty());
    EXPECT_EQ(editor.ceTotalAmount->text(), QStringLiteral("$0.00"));

    // The statements are compared as exact strings, including their double spaces, so any change
    // to their whitespace fails here.
    EXPECT_EQ(dm.dtCoreHdr->insertSql(),
              QStringLiteral("INSERT INTO PAYHDR(KEYID, PAYNO,PAYDATE,KEYFOLDER,PAYMETHOD)  "
                             "VALUES(:KEYID,:PAYNO,'TODAY',1,'CASH') "));
    EXPECT_EQ(dm.dtCoreHdr->updateSql(),
              QStringLiteral("UPDATE PAYHDR SET KEYFOLDER=:KEYFOLDER,PAYNO = :PAYNO,PAYDATE = "
                             ":PAYDATE, SUPPLIERNAME = :SUPPLIERNAME,  ADD1 = :ADD1,ADD2 = :ADD2,"
                             "ADD3 = :ADD3,PAYTYPE = :PAYTYPE,PAYMETHOD = :PAYMETHOD,PAYMETHODNO "
                             "= :PAYMETHODNO ,REMARK = :REMARK   WHERE KEYID=:OLD_KEYID"));
    // The same TOTAL expression must appear in both the select and the refresh statements, so a
    // refreshed line has the same columns as a freshly read one.
    const QString total = QStringLiteral("KX_LINEAMOUNT(AMOUNT, TAX1, 0) AS TOTAL");
    EXPECT_EQ(dm.dtCoreDet->selectSql(),
              QStringLiteral("SELECT KEYID,FKEYID,DOCNO,DESCRIPTION1,AMOUNT,TAX1, %1 FROM PAYDET "
                             "WHERE FKEYID=:PKEYID ORDER BY KEYID ")
                  .arg(total));
    EXPECT_EQ(dm.dtCoreDet->refreshSql(),
              QStringLiteral("SELECT KEYID,FKEYID,DOCNO,DESCRIPTION1,AMOUNT,TAX1, %1  FROM  PAYDET "
                             "where KEYID=:OLD_KEYID")
                  .arg(total));
    EXPECT_EQ(dm.dtCoreDet->insertSql(),
              QStringLiteral("INSERT INTO PAYDET(KEYID,FKEYID,DOCNO,DESCRIPTION1,AMOUNT,TAX1)  "
                             "VALUES(:KEYID,:PKEYID,:DOCNO,:DESCRIPTION1,:AMOUNT,:TAX1) "));
    EXPECT_EQ(dm.dtCoreDet->updateSql(),
              QStringLiteral("UPDATE PAYDET SET DOCNO = :DOCNO,DESCRIPTION1 = :DESCRIPTION1,"
                             "AMOUNT = :AMOUNT,TAX1 = :TAX1  WHERE KEYID=:OLD_KEYID"));
    EXPECT_EQ(dm.dtCoreDet->deleteSql(),
              QStringLiteral("DELETE FROM PAYDET WHERE KEYID=:OLD_KEYID"));

    // The pay-no button asks a question first. Answering yes makes it set PAYMENTNO_GEN to the
    // number now shown, which lastUniDirSql reveals.
    prompts.answers.enqueue(true);
    editor.edPayNo->button()->click();
    EXPECT_EQ(dm.lastUniDirSql(),
              QStringLiteral("SET GENERATOR PAYMENTNO_GEN TO %1").arg(editor.edPayNo->text()));
    editor.tbPrintClick();
    editor.tbDesignClick();
    EXPECT_EQ(
        reports.calls,
        (QStringList {QStringLiteral("print 205 %1").arg(key), QStringLiteral("design 205")}));

    // Hints on the status bar.
    for (QWidget *w :
         {static_cast<QWidget *>(editor.cbPayMethod), static_cast<QWidget *>(editor.edPayMethodNo),
          static_cast<QWidget *>(editor.ceTotalAmount)}) {
        // Sending a status tip event to each widget must put that widget's tip into the editor's
        // status text.
        QStatusTipEvent tip(w->statusTip());
        QCoreApplication::sendEvent(w, &tip);
        EXPECT_EQ(editor.statusText(), w->statusTip());
    }
    EXPECT_EQ(editor.edPayMethodNo->statusTip(),
              QStringLiteral("If CASH, leave this column empty. Any other, just enter the number "
                             "if applicable."));

    // "Pay By" stores what is chosen; an empty method shows as CASH without being stored.
    ASSERT_TRUE(editor.cbPayMethod->choose(QStringLiteral("CHEQUE")));
    editor.edPayMethodNo->typeText(QStringLiteral("CHQ-100234"));
    editor.tbSaveClick();
    // Both the chosen method and the typed number are stored; one concatenated read checks them
    // together.
    EXPECT_EQ(column(key, QStringLiteral("PAYMETHOD || '/' || PAYMETHODNO")).toString(),
              QStringLiteral("CHEQUE/CHQ-100234"));
    // PAYMETHOD is cleared behind the editor's back. After the refresh the combo shows CASH, but
    // the dataset stays in Browse, so nothing is written.
    exec(QStringLiteral("UPDATE PAYHDR SET PAYMETHOD=NULL WHERE KEYID=%1").arg(key));
    editor.tbRefreshClick();
    EXPECT_EQ(editor.cbPayMethod->currentText(), QStringLiteral("CASH"));
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);
    editor.tbCloseClick();
    // Closing did not write CASH back, which shows the combo's display value never reached the
    // row.
    EXPECT_TRUE(column(key, QStringLiteral("PAYMETHOD")).isNull());
}

TEST_F(PaymentEditorTest, LineTotalsAndThePaymentTotal)
{
    TfrmPayKx editor(nullptr, paymentParams(-1));
    editor.setUp();
    const qint64 key = editor.DocumentKey();
    typeLine(editor,
             {{QStringLiteral("DOCNO"), QStringLiteral("INV-1")},
              {QStringLiteral("AMOUNT"), 200},
              {QStringLiteral("TAX1"), 6}});
    // 200 with TAX1 6 gives 200 × 1.06 = 212.
    EXPECT_DOUBLE_EQ(dm.dtCoreDet->value(QStringLiteral("TOTAL")).toDouble(), 212.0);
    typeLine(editor,
             {{QStringLiteral("DOCNO"), QStringLiteral("INV-2")}, {QStringLiteral("AMOUNT"), 200}});
    // A line with no TAX1 totals its plain amount, 200. The payment is then 212 + 200 = 412.
    EXPECT_DOUBLE_EQ(dm.dtCoreDet->value(QStringLiteral("TOTAL")).toDouble(), 200.0);
    EXPECT_EQ(editor.ceTotalAmount->text(), QStringLiteral("$412.00"));

    // 212 + 100 = 312.
    editor.tvPayDet->setFocusedRow(1);
    // Row 1 is the INV-2 line, since lines are ordered by KEYID. Its amount changes from 200 to
    // 100.
    dm.dtCoreDet->setValue(QStringLiteral("AMOUNT"), 100);
    editor.tvPayDet->navigatorClick(NavigatorButton::Post);
    EXPECT_EQ(editor.ceTotalAmount->text(), QStringLiteral("$312.00"));
    EXPECT_DOUBLE_EQ(summaryAmount(key), 312.0);
    // The format "0%" makes the stored 6 display as "6%" in the grid's model.
    EXPECT_EQ(editor.tvPayDet->column(QStringLiteral("TAX1"))->decl().displayFormat,
              QStringLiteral("0%"));
    EXPECT_EQ(editor.tvPayDet->rows()
                  ->data(editor.tvPayDet->rows()->index(
                      0, editor.tvPayDet->column(QStringLiteral("TAX1"))->index()))
                  .toString(),
              QStringLiteral("6%"));

    // Deleting the last line brings the total to 0 at once, without a confirmation.
    for (int i = 0; i < 2; ++i) {
        // Deleting row 0 twice removes both lines. The empty prompt list afterwards shows no
        // confirmation was asked.
        editor.tvPayDet->setFocusedRow(0);
        editor.tvPayDet->navigatorClick(NavigatorButton::Delete);
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_EQ(editor.ceTotalAmount->text(), QStringLiteral("$0.00"));
    EXPECT_DOUBLE_EQ(summaryAmount(key), 0.0);
    editor.tbCloseClick();
}

TEST_F(PaymentEditorTest, TotalsEqualTheSummaryForGeneratedPayments)
{
    // A fixed seed makes the generated payments the same on every run.
    std::mt19937 rng(7331);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    // Rates with up to three decimals, or none; half and whole ones often, so that totals ending
    // in half a cent come up.
    const auto rate = [&]() -> QString {
        // Each rate is one of four kinds: NULL, halves from 0 to 15, cents from 0 to 15, or
        // thousandths from 0 to 15.
        switch (pick(0, 3)) {
        case 0:
            return QStringLiteral("NULL");
        case 1:
            return QString::number(pick(0, 30) / 2.0, 'f', 1);
        case 2:
            return QString::number(pick(0, 1500) / 100.0, 'f', 2);
        default:
            return QString::number(pick(0, 15000) / 1000.0, 'f', 3);
        }
    };
    QList<qint64> keys;
    for (int i = 0; i < 60; ++i) {
        const qint64 key = 95000 + i;
        // Each of the 60 headers gets 0 to 6 lines with amounts from 0.00 to 5000.00. The rows are
        // written through trWrite, not the editor.
        dm.MainDB.executeImmediate(
            dm.trWrite, QStringLiteral("INSERT INTO PAYHDR (KEYID) VALUES (%1)").arg(key));
        for (int l = pick(0, 6); l > 0; --l)
            dm.MainDB.executeImmediate(
                dm.trWrite,
                QStringLiteral("INSERT INTO PAYDET (FKEYID, AMOUNT, TAX1) VALUES (%1, %2, %3)")
                    .arg(key)
                    .arg(QString::number(pick(0, 500000) / 100.0, 'f', 2), rate()));
        keys << key;
    }
    // Totals of exactly half a cent: 0.105, 10.815 and -0.105.
    for (const char *line : {"0.10, 5", "10.30, 5", "-0.10, 5"}) {
        // Each half-cent case gets the next free key, following the 60 generated ones.
        const qint64 key = 95000 + keys.size();
        dm.MainDB.executeImmediate(
            dm.trWrite, QStringLiteral("INSERT INTO PAYHDR (KEYID) VALUES (%1)").arg(key));
        dm.MainDB.executeImmediate(
            dm.trWrite,
            QStringLiteral("INSERT INTO PAYDET (FKEYID, AMOUNT, TAX1) VALUES (%1, %2)")
                .arg(key)
                .arg(QLatin1String(line)));
        keys << key;
    }
    // The commit must happen before any editor opens, so their reads see the generated rows.
    dm.trWrite.commit();
    // -0.10 × 1.05 = -0.105, which the summary gives as -0.11: the half cent rounds away from
    // zero.
    EXPECT_DOUBLE_EQ(summaryAmount(keys.last()), -0.11);
    for (qint64 key : keys) {
        TfrmPayKx editor(nullptr, paymentParams(key));
        editor.setUp();
        // Every payment's editor total must equal the summary. The key is printed to identify a
        // mismatch.
        EXPECT_DOUBLE_EQ(editor.totalAmount(), summaryAmount(key)) << key;
        editor.tbCloseClick();
    }
}

TEST_F(PaymentEditorTest, PickersOverwriteTheTypedAddress)
{
    // The supplier's three address lines are used below to overwrite the typed ones.
    exec(QStringLiteral("INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME, ADD1, ADD2, ADD3) VALUES "
                        "(8101, 'Steel Co', '12 Jalan Besi', 'Prai', 'Penang')"));
    exec(QStringLiteral("INSERT INTO PAYMENTTYPE (KEYID, PAYTYPE) VALUES (8102, 'Purchases')"));
    TfrmPayKx editor(nullptr, paymentParams(-1));
    editor.setUp();
    // Only ADD1 and ADD3 are typed. The check on ADD2 shows the picker fills every address line,
    // not just the typed ones.
    editor.edAdd1->typeText(QStringLiteral("typed 1"));
    editor.edAdd3->typeText(QStringLiteral("typed 3"));
    // The handler is registered before the click, because the list is modal and the click does not
    // return until it closes.
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Supplier"));
        f->btnOKClick();
    });
    editor.edSupplierName->button()->click();
    EXPECT_EQ(editor.edSupplierName->text(), QStringLiteral("Steel Co"));
    EXPECT_EQ(editor.edAdd1->text(), QStringLiteral("12 Jalan Besi"));
    EXPECT_EQ(editor.edAdd2->text(), QStringLiteral("Prai"));
    EXPECT_EQ(editor.edAdd3->text(), QStringLiteral("Penang"));
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Payment Type"));
        f->btnOKClick();
    });
    editor.edPayType->button()->click();
    EXPECT_EQ(editor.edPayType->text(), QStringLiteral("Purchases"));

    // The remark is a memo in a drop-down box.
    editor.show();
    // The first click opens the memo and the second closes it, keeping the text.
    editor.pmRemark->button()->click();
    EXPECT_TRUE(editor.pmRemark->isPoppedUp());
    editor.pmRemark->memo()->setPlainText(QStringLiteral("Paid in full.\nReceipt kept."));
    editor.pmRemark->button()->click();
    EXPECT_FALSE(editor.pmRemark->isPoppedUp());
    // A remark of several lines shows as its first line followed by " ...".
    EXPECT_EQ(editor.pmRemark->lineEdit()->text(), QStringLiteral("Paid in full. ..."));
    editor.tbSaveClick();
    EXPECT_EQ(editor.statusText(), EditorFrame::savedMessage());
    // The remark is read back with its line break intact, together with the picked supplier, ADD3
    // and payment type.
    EXPECT_EQ(column(editor.DocumentKey(),
                     QStringLiteral("SUPPLIERNAME || '/' || ADD3 || '/' || "
                                    "PAYTYPE || '/' || REMARK"))
                  .toString(),
              QStringLiteral("Steel Co/Penang/Purchases/Paid in full.\nReceipt kept."));
    // Escape drops what was typed in the drop-down.
    editor.pmRemark->showPopup();
    editor.pmRemark->memo()->setPlainText(QStringLiteral("scratch"));
    // closePopup(false) drops "scratch". The dataset staying in Browse means no edit is pending,
    // so closing asks nothing.
    editor.pmRemark->closePopup(false);
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);
    editor.tbCloseClick();
}

TEST_F(PaymentEditorTest, ClosingWithAHalfEditedLineAsks)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        prompts.clear();
        TfrmPayKx editor(nullptr, paymentParams(-1));
        editor.setUp();
        const qint64 key = editor.DocumentKey();
        // The line is inserted and filled but not posted, leaving an edit pending when the editor
        // closes.
        editor.tvPayDet->navigatorClick(NavigatorButton::Insert);
        dm.dtCoreDet->setValue(QStringLiteral("DOCNO"), QStringLiteral("BILL-9"));
        dm.dtCoreDet->setValue(QStringLiteral("AMOUNT"), 50);
        // The answer is queued before the close, which asks the save question.
        prompts.answers.enqueue(yes);
        editor.tbCloseClick();
        // The editor closes on either answer. Only Yes stores the line, giving a summary of 50,
        // since its tax is empty.
        EXPECT_TRUE(editor.isClosed());
        EXPECT_EQ(prompts.questions(), QStringList {EditorFrame::saveQuestion()});
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM PAYDET WHERE FKEYID=%1").arg(key)).toInt(),
            yes ? 1 : 0);
        EXPECT_DOUBLE_EQ(summaryAmount(key), yes ? 50.0 : 0.0);
    }
    // Nothing pending: no question.
    prompts.clear();
    TfrmPayKx editor(nullptr, paymentParams(-1));
    editor.setUp();
    // A new payment with nothing pending closes without any question.
    editor.tbCloseClick();
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(PaymentEditorTest, ScreenshotOfAPaymentWithLines)
{
    exec(QStringLiteral(
        "INSERT INTO PAYHDR (KEYID, PAYNO, PAYDATE, SUPPLIERNAME, ADD1, ADD2, ADD3, PAYTYPE, "
        "PAYMETHOD, PAYMETHODNO, REMARK) VALUES (8201, '3001', '2024-06-14', 'Steel Co', "
        "'12 Jalan Besi', 'Prai', '13600 Penang', 'Purchases', 'CHEQUE', 'PBB 100234', "
        "'June statement')"));
    // RDB$DATABASE has a single row, so each UNION ALL branch adds exactly one line.
    exec(QStringLiteral(
        "INSERT INTO PAYDET (FKEYID, DOCNO, DESCRIPTION1, AMOUNT, TAX1) SELECT 8201, 'SC-7781', "
        "'Steel plates', 1250, 6 FROM RDB$DATABASE UNION ALL SELECT 8201, 'SC-7790', "
        "'Round bars', 860.40, 6 FROM RDB$DATABASE UNION ALL SELECT 8201, 'SC-7802', "
        "'Delivery charges', 120, NULL FROM RDB$DATABASE"));
    TfrmPayKx editor(nullptr, paymentParams(8201));
    editor.setUp();
    EXPECT_EQ(editor.tvPayDet->rowCount(), 3);
    // 1325 + 912.024 + 120 = 2357.024
    EXPECT_EQ(editor.ceTotalAmount->text(), QStringLiteral("$2,357.02"));
    EXPECT_EQ(editor.cbPayMethod->currentText(), QStringLiteral("CHEQUE"));
    kx::test::screenshot(&editor, QStringLiteral("payment"));
    editor.tbCloseClick();
}

} // namespace
