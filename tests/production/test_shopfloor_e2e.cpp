// One work order across the shop floor, through the screens' own code over a real database and
// with the floor's clock fixed: a work order from the chair template, 10 started into cutting,
// its cloth received, cutting ended, 10 started into sewing, 4 paused, restarted and closed a
// day later, finalized, and the other 6 ended. Every time, cost, total and stock movement is
// checked against figures worked out by hand.
#include "tests/production/floorfixture.h"
#include "tests/production/workorderfixture.h"

#include "documents/dbcontrols.h"
#include "production/lookupbox.h"
#include "production/numberedit.h"
#include "production/tfrmreceiveprocess.h"
#include "shell/grid/grid.h"
#include "tests/masters/uitestsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace kx;
using kx::test::whenModal;

namespace {

class ShopFloorEndToEnd : public kx::test::FloorTest
{
protected:
    // New in the transaction view: the start-process editor receives qty into the process.
    void startProcess(const QString &processId, const QString &qty)
    {
        // Set only inside the handler, so the EXPECT after tbNewClick fails if the start editor
        // never opened, instead of the test passing without doing anything.
        bool opened = false;
        whenModal<TfrmReceiveProcess>([&](TfrmReceiveProcess *e) {
            opened = true;
            EXPECT_EQ(e->edUserID->text(), QStringLiteral("ADMIN"));
            ASSERT_TRUE(e->edWorkOrderNo->chooseText(QStringLiteral("PROCESSID"), processId));
            e->edInQty->typeText(qty);
            e->tbSaveClick();
            EXPECT_EQ(e->statusText(), EditorFrame::savedMessage());
            kx::test::screenshot(e, QStringLiteral("start-process-") + processId.toLower());
            e->tbCloseClick();
        });
        w->tbNewClick();
        EXPECT_TRUE(opened);
    }
    // The End Process cell of the transaction: quantity and end type, closed with OK.
    void endProcess(qint64 transaction, const QString &qty, const QString &endType)
    {
        // An ASSERT inside a helper returns only from the helper, so the caller's next checks
        // still run and report the missing output.
        ASSERT_TRUE(openCell(endColumn, transaction)) << "the End Process cell did not open";
        endPanel->ceEndQty->typeText(qty);
        endPanel->cbEndType->setCurrentText(endType);
        closePanel(endPanel, PopupResult::Ok);
    }
    qint64 transactionOf(const QString &processId)
    {
        // Assumes the process has exactly one transaction row; here CUT and SEW are each started
        // once.
        return scalar(QStringLiteral("SELECT KEYID FROM WORKORDERDET WHERE PROCESSID='%1'")
                          .arg(processId))
            .toLongLong();
    }
};

TEST_F(ShopFloorEndToEnd, AWorkOrderAcrossTheFloorMatchesTheHandFigures)
{
    // ---- The work order: 10 chairs from the template.
    ASSERT_TRUE(w->ShowView(620));
    whenModal<Tfrmwohdrmain>([&](Tfrmwohdrmain *editor) {
        prompter.answers.enqueue(false); // nothing to clear
        kx::test::applyTemplate(*editor, PopupResult::Ok, [&](ProcessFlowPanel *panel) {
            kx::test::choose(panel, QStringLiteral("CHAIR-01"));
        });
        editor->edItemCode->typeText(QStringLiteral("CHAIR"));
        editor->eddesc1->typeText(QStringLiteral("Oak chair"));
        editor->edUOM->typeText(QStringLiteral("PCS"));
        editor->edbuyprice->typeText(QStringLiteral("45"));
        editor->edWOQty->typeText(QStringLiteral("10"));
        // Yes to the question the editor asks on close, so the typed header fields are kept.
        prompter.answers.enqueue(true);
        editor->tbCloseClick();
    });
    w->tbNewClick();
    // Clears the answers and prompts from the work order step, so the error checks further down
    // see only what the floor steps show.
    prompter.clear();
    // The database holds just this one work order, so these queries need no WHERE clause.
    const qint64 wo = scalar(QStringLiteral("SELECT KEYID FROM WORKORDERHDR")).toLongLong();
    const int woNo = scalar(QStringLiteral("SELECT WORKORDERNO FROM WORKORDERHDR")).toInt();
    ASSERT_GT(wo, 0);
    // Two flow rows, one for each step the chair template copies: CUT and SEW.
    ASSERT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCESSFLOW")), 2);

    // ---- 10 received into cutting on Monday at 08:00.
    showTransactions();
    // Every later step reads this fixed floor clock rather than the wall clock, so the hour
    // differences below are exact.
    at(moment("2024-05-06 08:00"));
    startProcess(QStringLiteral("CUT"), QStringLiteral("10"));
    const qint64 cut = transactionOf(QStringLiteral("CUT"));
    ASSERT_GT(cut, 0);
    // The second query repeats the key with every expected value as a condition; if any value
    // differs it returns no row and the two maps no longer match.
    EXPECT_EQ(row(QStringLiteral("SELECT * FROM WORKORDERDET WHERE KEYID=%1").arg(cut)),
              row(QStringLiteral("SELECT * FROM WORKORDERDET WHERE KEYID=%1 AND FKEYID=%2 AND "
                                 "WORKORDERNO=%3 AND INQTY=10 AND PROCESSSQN=1 AND RATE=30 AND "
                                 "UOM='Hours' AND ESTDURATION=1.5 AND USERID='ADMIN' AND "
                                 "INDATETIME='2024-05-06 08:00' AND UPDATEINVENTORY='N'")
                      .arg(cut)
                      .arg(wo)
                      .arg(woNo)))
        << "the transaction was not stored as started";
    EXPECT_EQ(scalar(QStringLiteral("SELECT WOSTATUS FROM WORKORDERHDR")).toString(),
              QStringLiteral("IN PROCESS"));
    ASSERT_EQ(dm.dtMainHdr->recordCount(), 1); // the view was read again

    // ---- Cloth at 09:00: 2 a chair for the 10 on the floor, proposed as 20 at 4.25.
    at(moment("2024-05-06 09:00"));
    // Proposed quantity is 2 cloth a chair x 10 on the floor = 20, and 20 x 4.25 = 85.00, the
    // MATINCOST checked below.
    ASSERT_TRUE(openCell(matColumn, cut)) << "the Mat Receiving cell did not open";
    EXPECT_EQ(matPanel->lblProcQty->text(), QStringLiteral("10.00"));
    EXPECT_EQ(matPanel->edwomatitemcode->entryCount(), 1); // only cutting's material
    ASSERT_TRUE(
        matPanel->edwomatitemcode->chooseText(QStringLiteral("ITEMCODE"), QStringLiteral("CLOTH")));
    EXPECT_DOUBLE_EQ(matPanel->cewomatrecqty->value(), 20);
    EXPECT_DOUBLE_EQ(matPanel->cewomatitemrate->value(), 4.25);
    kx::test::screenshot(w.get(), QStringLiteral("mat-receiving-panel-open"));
    // The popup is captured only when one is active, so a closed popup does not pass a null
    // pointer to screenshot.
    if (GridPopup *popup = GridPopup::active())
        kx::test::screenshot(popup, QStringLiteral("mat-receiving-panel"));
    closePanel(matPanel, PopupResult::Ok);
    // Shows every prompt in the failure message, so an unexpected warning can be read straight
    // from the output.
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.shown.join('|').toStdString();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT MATINCOST FROM WORKORDERDETMAT")), 85.00);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT MATINQTY FROM WORKORDERDETMAT")), 20);
    // Only MATINDATETIME is compared; it must equal the fixed 09:00, not the time the test runs.
    EXPECT_EQ(row(QStringLiteral("SELECT MATINDATETIME, ITEMCODE, USERID, JOBNO FROM "
                                 "WORKORDERDETMAT"))
                  .value(QStringLiteral("MATINDATETIME"))
                  .toDateTime(),
              moment("2024-05-06 09:00"));
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTMATCOST")).toDouble(), 85.00);
    EXPECT_EQ(materials->rowCount(), 1);
    // Issued oldest receipt first: the 12 of January, then 8 of the February receipt.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT ISSUEQTY FROM ITEMIN WHERE KEYID=7002")), 12);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT ISSUEQTY FROM ITEMIN WHERE KEYID=7001")), 8);
    // Two Production issues, 12 from receipt 7002 and 8 from 7001, which add up to the 20
    // received.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ITEMOUT WHERE TRANTYPE='Production' AND "
                                    "((FKEYID=7002 AND ISSUEQTY=12) OR (FKEYID=7001 AND "
                                    "ISSUEQTY=8))")),
              2);

    // ---- Cutting ended at 11:00: 10 complete, 3 hours at 30.
    at(moment("2024-05-06 11:00"));
    // 08:00 to 11:00 is 3 hours, and at RATE 30 that is 3 x 30 = 90.00, checked as PROCESSCOST
    // below.
    ASSERT_TRUE(openCell(endColumn, cut));
    EXPECT_EQ(endPanel->lblSqn->text(), QStringLiteral("1"));
    EXPECT_EQ(endPanel->lblProcessID->text(), QStringLiteral("CUT"));
    EXPECT_EQ(endPanel->edUserID->text(), QStringLiteral("ADMIN"));
    EXPECT_EQ(endPanel->cbEndType->currentText(), QStringLiteral("Complete"));
    // The end date is proposed from the fixed clock, so it reads 11:00.
    EXPECT_EQ(endPanel->deEndDate->dateTime(), moment("2024-05-06 11:00"));
    endPanel->ceEndQty->typeText(QStringLiteral("10"));
    kx::test::screenshot(w.get(), QStringLiteral("end-process-panel-open"));
    if (GridPopup *popup = GridPopup::active())
        kx::test::screenshot(popup, QStringLiteral("end-process-panel"));
    closePanel(endPanel, PopupResult::Ok);
    // Here no prompt of any kind may appear, not just no error.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
    QVariantMap out = row(QStringLiteral("SELECT * FROM WORKORDERDETOUT WHERE FKEYID=%1").arg(cut));
    EXPECT_DOUBLE_EQ(out.value(QStringLiteral("TIMECONSUMED")).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(out.value(QStringLiteral("PROCESSCOST")).toDouble(), 90.00);
    EXPECT_EQ(out.value(QStringLiteral("OUTTYPE")).toString(), QStringLiteral("Complete"));
    // The header row shows the cutting transaction's new totals without a manual refresh.
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTQTY")).toDouble(), 10);
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTCOST")).toDouble(), 90.00);
    EXPECT_EQ(outputs->rowCount(), 1); // the details were read again

    // ---- 10 received into sewing at 12:00; 4 paused at 18:00 (a quarter of a day at 96).
    at(moment("2024-05-06 12:00"));
    startProcess(QStringLiteral("SEW"), QStringLiteral("10"));
    const qint64 sew = transactionOf(QStringLiteral("SEW"));
    ASSERT_GT(sew, 0);
    at(moment("2024-05-06 18:00"));
    // 12:00 to 18:00 is 6 hours, a quarter of a 24-hour day; 0.25 x 96 = 24.00.
    endProcess(sew, QStringLiteral("4"), QStringLiteral("In Process"));
    // The pause so far is the only output of sewing, so FKEYID alone finds it.
    const qint64 paused
        = scalar(QStringLiteral("SELECT KEYID FROM WORKORDERDETOUT WHERE FKEYID=%1").arg(sew))
              .toLongLong();
    out = row(QStringLiteral("SELECT * FROM WORKORDERDETOUT WHERE KEYID=%1").arg(paused));
    EXPECT_EQ(out.value(QStringLiteral("OUTTYPE")).toString(), QStringLiteral("In Process"));
    EXPECT_DOUBLE_EQ(out.value(QStringLiteral("TIMECONSUMED")).toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(out.value(QStringLiteral("PROCESSCOST")).toDouble(), 24.00);
    // A pause leaves the output closed (N) until Start Process reopens it.
    EXPECT_EQ(out.value(QStringLiteral("OPENPROCESS")).toString(), QStringLiteral("N"));

    // ---- Restarted the next working day: the child run starts exactly one day before the
    // database's "now", at which Close Process closes it, so it counts 1.0000 day at 96.
    ASSERT_TRUE(focusTransaction(sew));
    w->setFocusedLevel(642);
    ASSERT_EQ(outputs->rowCount(), 1);
    EXPECT_EQ(menuEntries(),
              (QStringList {QStringLiteral("Delete Selected Title"),
                            QStringLiteral("Start Process"), QStringLiteral("Finalize Process")}));
    // The start is taken from the database clock, not the fixed floor clock, because Close Process
    // stamps the child run's end from the database's own time.
    const QDateTime restart = scalar(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"))
                                  .toDateTime()
                                  .addDays(-1);
    at(restart);
    w->pmiStartProcess->trigger();
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
    out = row(QStringLiteral("SELECT * FROM WORKORDERDETOUT WHERE KEYID=%1").arg(paused));
    EXPECT_EQ(out.value(QStringLiteral("OPENPROCESS")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(out.value(QStringLiteral("CHILDACTIVEDT")).toDateTime(), restart);
    const QVariantMap child
        = row(QStringLiteral("SELECT * FROM WORKORDERDETOUTCHILD WHERE FKEYID=%1").arg(paused));
    // The child run's CKEYID is the work order's key.
    EXPECT_EQ(child.value(QStringLiteral("CKEYID")).toLongLong(), wo);
    EXPECT_EQ(child.value(QStringLiteral("CHILDINDATETIME")).toDateTime(), restart);
    EXPECT_TRUE(child.value(QStringLiteral("CHILDOUTDATETIME")).isNull());
    EXPECT_EQ(dm.dtCoreDet->value(QStringLiteral("OPENPROCESS")).toString(), QStringLiteral("Y"));

    // Finalizing waits for the open run.
    w->pmWOTranPopup();
    // Checked first, so that a missing menu entry fails here instead of dereferencing a null
    // pointer on the next line.
    ASSERT_NE(finalizeEntry(QStringLiteral("Complete")), nullptr);
    finalizeEntry(QStringLiteral("Complete"))->trigger();
    EXPECT_EQ(prompter.errors(),
              QStringList {QStringLiteral("There is an Open process found. Close it and try "
                                          "again.")});
    // Clears the expected error, so the later checks that no prompt was shown start from an empty
    // list.
    prompter.clear();

    w->setFocusedLevel(643);
    ASSERT_EQ(children->rowCount(), 1);
    EXPECT_EQ(
        menuEntries(),
        (QStringList {QStringLiteral("Delete Selected Title"), QStringLiteral("Close Process")}));
    // With the end stamped at the database's now, the child run covers exactly 1.0 day, and 1.0 x
    // 96 = 96.00.
    w->pmiCloseProcess->trigger();
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT CHILDPROCESSCOST FROM WORKORDERDETOUTCHILD")),
                     96.00);
    EXPECT_DOUBLE_EQ(dm.dtCoreDet2->value(QStringLiteral("CHILDPROCESSCOST")).toDouble(), 96.00);
    out = row(QStringLiteral("SELECT * FROM WORKORDERDETOUT WHERE KEYID=%1").arg(paused));
    EXPECT_DOUBLE_EQ(out.value(QStringLiteral("CHILDCOST")).toDouble(), 96.00);
    EXPECT_EQ(out.value(QStringLiteral("OPENPROCESS")).toString(), QStringLiteral("N"));
    // The focused sewing transaction now totals 24.00 from the pause plus 96.00 from the child
    // run.
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTCOST")).toDouble(), 120.00);

    // ---- Finalized "Complete": the 4 go into stock as chairs at 45.
    w->setFocusedLevel(642);
    w->pmWOTranPopup();
    // This time no run is open, so finalizing goes through without the error seen above.
    finalizeEntry(QStringLiteral("Complete"))->trigger();
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT OUTTYPE FROM WORKORDERDETOUT WHERE KEYID=%1").arg(paused))
            .toString(),
        QStringLiteral("Complete"));
    EXPECT_EQ(dm.dtCoreDet->value(QStringLiteral("OUTTYPE")).toString(),
              QStringLiteral("Complete"));
    // A finalized output no longer offers Start Process or Finalize Process.
    EXPECT_EQ(menuEntries(), QStringList {QStringLiteral("Delete Selected Title")});

    // ---- The other 6 at 06:00 on Tuesday: from the pause at 18:00, half a day at 96.
    at(moment("2024-05-07 06:00"));
    // The time counts from the pause at 18:00, not from the 12:00 start, which would give 18
    // hours; 12 hours is 0.5 x 96 = 48.00.
    endProcess(sew, QStringLiteral("6"), QStringLiteral("Complete"));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
    // OUTQTY=6 tells this output apart from the finalized 4, which has the same FKEYID.
    out = row(
        QStringLiteral("SELECT * FROM WORKORDERDETOUT WHERE FKEYID=%1 AND OUTQTY=6").arg(sew));
    EXPECT_DOUBLE_EQ(out.value(QStringLiteral("TIMECONSUMED")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(out.value(QStringLiteral("PROCESSCOST")).toDouble(), 48.00);

    // ---- The transactions: cutting 90.00 of process and 85.00 of material; sewing
    // 24.00 + 96.00 + 48.00 = 168.00.
    const QVariantMap cutRow
        = row(QStringLiteral("SELECT * FROM WOHDRTRANSUMMARY(1,1) WHERE KEYID=%1").arg(cut));
    const QVariantMap sewRow
        = row(QStringLiteral("SELECT * FROM WOHDRTRANSUMMARY(1,1) WHERE KEYID=%1").arg(sew));
    // Holds a reference, so cutRow and sewRow must outlive the figures array; they are declared
    // just above it.
    struct Figure
    {
        const QVariantMap &row;
        const char *field;
        double expected;
    };
    // ESTPROCOST is 10 x RATE 30 x 1.5 = 450.00 for cutting and 10 x 96 x 0.25 = 240.00 for
    // sewing.
    const Figure figures[] = {
        {cutRow, "TOTOUTQTY", 10},     {cutRow, "TOTOUTCOST", 90.00},
        {cutRow, "TOTMATCOST", 85.00}, {cutRow, "OUTGOODQTY", 10},
        {cutRow, "BALQTY", 0},         {cutRow, "ESTPROCOST", 450.00},
        {sewRow, "TOTOUTQTY", 10},     {sewRow, "TOTOUTCOST", 168.00},
        {sewRow, "TOTMATCOST", 0},     {sewRow, "OUTGOODQTY", 10},
        {sewRow, "BALQTY", 0},         {sewRow, "ESTPROCOST", 240.00},
        {sewRow, "TOTWOGOODQTY", 10},  {sewRow, "TOTWOBADQTY", 0},
    };
    // The failure message names the field and tells the rows apart by comparing addresses.
    for (const Figure &f : figures)
        EXPECT_DOUBLE_EQ(f.row.value(QString::fromLatin1(f.field)).toDouble(), f.expected)
            << f.field << " of " << (&f.row == &cutRow ? "cutting" : "sewing");

    // ---- The work order: 90 + 168 of process, 85 of material; estimates 10 x (45 + 24) and
    // 10 x (8.50 + 1.05); standard cost 10 x 30 x 1.5 + 10 x 96 x 0.25.
    const QVariantMap summary
        = row(QStringLiteral("SELECT * FROM WOHDRSUMMARY(1,1) WHERE KEYID=%1").arg(wo));
    // TOTPROCESSCOST is 90 + 168 = 258; TOTWOINQTY is 20 because 10 went into cutting and 10 more
    // into sewing.
    const std::pair<const char *, double> woFigures[] = {
        {"TOTPROCESSCOST", 258.00}, {"TOTMATCOST", 85.00},      {"ESTPROCESSCOST", 690.00},
        {"ESTMATCOST", 95.50},      {"STDPROCESSCOST", 690.00}, {"TOTWOINQTY", 20},
        {"TOTWOGOODQTY", 10},       {"TOTWOBADQTY", 0},
    };
    for (const auto &[field, expected] : woFigures)
        EXPECT_DOUBLE_EQ(summary.value(QString::fromLatin1(field)).toDouble(), expected) << field;

    // ---- Stock: the 4 finalized today, the 6 on Tuesday, as "Production" receipts of chairs.
    const QDate today = scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    const QString receipts = QStringLiteral(
        "SELECT COUNT(*) FROM ITEMIN WHERE TRANTYPE='Production' AND ITEMCODE='CHAIR' AND "
        "UNITPRICE=45 AND RECFROM='WO %1' AND KEYFOLDER=1 AND ((RECQTY=4 AND RECDATE='%2') OR "
        "(RECQTY=6 AND RECDATE='2024-05-07'))");
    EXPECT_EQ(number(receipts.arg(woNo).arg(today.toString(Qt::ISODate))), 2);
    // No other Production receipts exist, so the two counted above are all the stock the work
    // order made.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM ITEMIN WHERE TRANTYPE='Production'")), 2);

    // ---- The view shows the database's figures: footers and group rows.
    w->tbRefreshClick();
    QStringList footers;
    for (int i = 0; i < trans->footerCount(); ++i)
        footers << trans->footerText(i);
    // Footers: two transactions, 258.00 of process, 85.00 of material and 690.00 of estimate.
    for (const char *text : {"Line(s): 2", "Total: 258.00", "Total: 85.00", "Total: 690.00"})
        EXPECT_TRUE(footers.contains(QString::fromLatin1(text)))
            << text << " not in " << footers.join('|').toStdString();
    EXPECT_DOUBLE_EQ(trans->footerValue(QStringLiteral("TOTOUTCOST"), SummaryKind::Sum), 258);

    // ---- Pictures of the view with its details.
    w->resize(1200, 760);
    trans->expandAll();
    for (const char *field : {"TOTOUTCOST", "TOTMATCOST"})
        trans->setColumnVisible(trans->column(QString::fromLatin1(field)), true);
    ASSERT_TRUE(focusTransaction(sew));
    w->setFocusedLevel(642);
    // The paused output is made current, so the children grid shows its one closed child run in
    // the picture.
    ASSERT_TRUE(dm.dtCoreDet->locate(QStringLiteral("KEYID"), paused));
    outputs->setFocusedRow(dm.dtCoreDet->currentRow());
    EXPECT_EQ(children->rowCount(), 1);
    for (const char *field : {"PROCESSCOST", "CHILDCOST"})
        outputs->setColumnVisible(outputs->column(QString::fromLatin1(field)), true);
    kx::test::screenshot(w.get(), QStringLiteral("transaction-view-outputs"));
    ASSERT_TRUE(focusTransaction(cut));
    w->setFocusedLevel(644);
    kx::test::screenshot(w.get(), QStringLiteral("transaction-view-material"));
}

} // namespace
