// Production costing: ending processes, child runs, finalizing, stock receipts of good output,
// the template copy into a work order, and the work-order figures. The procedures are called
// through the data module, exactly as the program calls them.
#include "data/tdm.h"
#include "tests/schema/schemafixture.h"
#include "tests/support/fakeprompter.h"

using namespace kx;
using kx::test::FakePrompter;
using kx::test::SchemaTest;
using kx::test::TempDatabase;

namespace {

// Each test gets a data module connected to the fixture's temporary database. The helpers call the
// stored procedures with the same argument lists the panels build, so the procedures see what they
// see in use.
class ProductionTest : public SchemaTest
{
protected:
    // The base setup runs before the connection is made because it owns tmp. ASSERT_TRUE ends the
    // test at once if the connection fails, so no case runs against an unconnected module.
    void SetUp() override
    {
        SchemaTest::SetUp();
        ASSERT_TRUE(dm.ConnectDatabase(tmp.path(), TempDatabase::user(), TempDatabase::password()));
    }
    // The data module's database is detached first, then the base teardown runs. This keeps the
    // connection from still being attached during the base cleanup.
    void TearDown() override
    {
        dm.MainDB.detach();
        SchemaTest::TearDown();
    }
    // The End Process panel's call: the fifteen values of the focused transaction row.
    qlonglong end(qlonglong trans, const QDateTime &when, double qty, const QString &type)
    {
        // The job number, work order, item, price, unit and LASTID come from the transaction's
        // summary row as it stands before the call. LASTID is therefore the key of the latest
        // recorded output, or whatever the summary holds when there is none yet.
        const QVariantMap t = row("SELECT * FROM WOHDRTRANSUMMARY(1,3) WHERE KEYID=?", {trans});
        // The arguments are, in order: transaction key, end time, quantity, end type, remark, job
        // number, an empty string, 0.0, user, and then the summary values. RETVAL is the new
        // output's key, and the tests below expect -1 whenever the end is refused.
        return dm
            .callProcedure("UPDATEENDPROCESS",
                           {trans, when, qty, type, QStringLiteral("remark"), t.value("JOBNO"),
                            QString(), 0.0, QStringLiteral("ADMIN"), t.value("WORKORDERNO"),
                            t.value("ITEMCODE"), t.value("DESCRIPTION1"), t.value("BUYPRICE"),
                            t.value("UOM"), t.value("LASTID")})
            .value("RETVAL")
            .toLongLong();
    }
    // The join reaches from the child run to its parent output. FKEYID is therefore the
    // transaction key, and the unit, rate and quantity are the parent output's.
    int closeChild(qlonglong child)
    {
        const QVariantMap c
            = row("SELECT O.FKEYID, O.UOM, O.RATE, O.OUTQTY FROM "
                  "WORKORDERDETOUTCHILD C JOIN WORKORDERDETOUT O ON O.KEYID=C.FKEYID "
                  "WHERE C.KEYID=?",
                  {child});
        // The tests expect RETVAL 1 both on the first close and on a repeated close of the same
        // child run.
        return dm
            .callProcedure(
                "UPDATECHILDCOST",
                {child, c.value("FKEYID"), c.value("UOM"), c.value("RATE"), c.value("OUTQTY")})
            .value("RETVAL")
            .toInt();
    }
    // The output row supplies its transaction key and quantity, and the transaction summary
    // supplies the rest. WORKORDERNO is passed twice, in two argument positions. UPDATEINVENTORY
    // comes from the summary, and goods are received into stock only when it is 'Y'.
    int finalize(qlonglong output, const QString &type)
    {
        const QVariantMap o
            = row("SELECT FKEYID, OUTQTY FROM WORKORDERDETOUT WHERE KEYID=?", {output});
        const QVariantMap t
            = row("SELECT * FROM WOHDRTRANSUMMARY(1,3) WHERE KEYID=?", {o.value("FKEYID")});
        // The tests expect RETVAL 1 when finalizing succeeds and -1 when it is refused.
        return dm
            .callProcedure("FINALIZEPROCESS",
                           {output, o.value("FKEYID"), o.value("OUTQTY"), type,
                            t.value("WORKORDERNO"), t.value("ITEMCODE"), t.value("BUYPRICE"),
                            t.value("WORKORDERNO"), t.value("UOM"), t.value("UPDATEINVENTORY"),
                            t.value("LASTID")})
            .value("RETVAL")
            .toInt();
    }
    // "Start Process" on a paused output: the child row as the program inserts it.
    qlonglong startChild(qlonglong output, const QDateTime &when)
    {
        // The key is taken in advance so it can be returned without reading the row back.
        const qlonglong key = nextKey();
        // A null out time and a zero cost leave the child run open; CKEYID also stays null.
        exec("INSERT INTO WORKORDERDETOUTCHILD(KEYID,FKEYID,CHILDINDATETIME,    CHILDOUTDATETIME,"
             "CKEYID,CHILDPROCESSCOST)  VALUES(?,?,?,?,     ?,?) ",
             {key, output, when, QVariant(), QVariant(), 0});
        // Setting OPENPROCESS to 'Y' on the parent output marks it as busy. FINALIZEPROCESS
        // refuses the output until the child run is closed.
        exec("UPDATE WORKORDERDETOUT SET CHILDACTIVEDT=?, OPENPROCESS=? WHERE KEYID=?",
             {when, "Y", output});
        return key;
    }
    QVariantMap output(qlonglong key)
    {
        return row("SELECT * FROM WORKORDERDETOUT WHERE KEYID=?", {key});
    }
    QVariantMap transaction(qlonglong key)
    {
        return row("SELECT * FROM WOHDRTRANSUMMARY(1,3) WHERE KEYID=?", {key});
    }

    FakePrompter prompter;
    // This data module is the one every helper goes through. It is connected in SetUp and detached
    // in TearDown.
    Tdm dm;
};

TEST_F(ProductionTest, EndingAProcessCostsTheTimeSinceTheLatestCostedMoment)
{
    // One recorded end: its time, quantity and type, and the expected time consumed in the rate's
    // unit and expected cost. The cost is time × rate, for example 2.5 h × 12 = 30.
    struct End
    {
        const char *at;
        double qty;
        const char *type;
        double time;
        double cost;
    };
    // One run: its unit, rate and start, its ends in the order they are recorded, and the expected
    // totals. In the Hours case those are 6+2+1+1 = 10 units and 30+3+3+4 = 40.
    struct Case
    {
        const char *uom;
        double rate;
        const char *in;
        QList<End> ends;
        double totQty;
        double totCost;
    };
    // Minutes: 08:00 to 08:45 is 45 × 0.5 = 22.5. Days: 08:00 on the 1st to 20:00 on the 3rd is
    // 2.5 days × 200 = 500. In the Hours case, 11:00 to 11:20 is expected as 0.3333 h but cost
    // 4.0, the exact third of an hour × 12.
    const Case cases[] = {
        {"Hours",
         12,
         "2024-05-01 08:00",
         {{"2024-05-01 10:30", 6, "Complete", 2.5, 30.0},
          {"2024-05-01 11:00", 2, "Reject", 0.5, 6.0},
          // Recorded late: it gets its true interval (10:30 to 10:45) and the output of 11:00
          // keeps only the quarter hour after it; the total stays 40.
          {"2024-05-01 10:45", 1, "Scrap", 0.25, 3.0},
          {"2024-05-01 11:20", 1, "Complete", 0.3333, 4.0}},
         10,
         40.0},
        {"Minutes",
         0.5,
         "2024-05-01 08:00",
         {{"2024-05-01 08:45", 1, "Complete", 45, 22.5}},
         1,
         22.5},
        {"Days",
         200,
         "2024-05-01 08:00",
         {{"2024-05-03 20:00", 3, "In Process", 2.5, 500}},
         3,
         500},
    };
    // Each case gets its own work order and transaction, so totals and LASTID never mix across
    // cases. Inserting the transaction alone already puts the work order IN PROCESS.
    for (const Case &c : cases) {
        const qlonglong wo = insertWorkOrder("CHAIR", 10);
        const qlonglong trans = insertTransaction(wo, 10, "CUT", 10, at(c.in), c.rate, c.uom);
        EXPECT_EQ(scalar("SELECT WOSTATUS FROM WORKORDERHDR WHERE KEYID=?", {wo}).toString(),
                  "IN PROCESS");
        for (const End &e : c.ends) {
            // The figures are checked right after each end is recorded. The 11:00 reject is
            // therefore checked at 0.5 h / 6.0, before the late scrap takes half of its interval.
            const qlonglong key = end(trans, at(e.at), e.qty, e.type);
            // ASSERT_GT inside the loop ends the whole test, not just this case, if an end is
            // refused.
            ASSERT_GT(key, 0) << c.uom << " " << e.at;
            const QVariantMap o = output(key);
            EXPECT_NEAR(o.value("TIMECONSUMED").toDouble(), e.time, 1e-9) << c.uom << " " << e.at;
            EXPECT_NEAR(o.value("PROCESSCOST").toDouble(), e.cost, 1e-9) << c.uom << " " << e.at;
            EXPECT_EQ(o.value("OPENPROCESS").toString(), "N");
            EXPECT_EQ(o.value("OUTTYPE").toString(), QString::fromLatin1(e.type));
            EXPECT_EQ(o.value("UOM").toString(), QString::fromLatin1(c.uom));
            EXPECT_EQ(o.value("USERID").toString(), "ADMIN");
            EXPECT_EQ(o.value("REMARK").toString(), "remark");
            // LASTID follows the most recently recorded output, not the latest in time. After the
            // 10:45 scrap it is the scrap's key.
            EXPECT_EQ(transaction(trans).value("LASTID").toLongLong(), key);
        }
        const QVariantMap t = transaction(trans);
        EXPECT_NEAR(t.value("TOTOUTQTY").toDouble(), c.totQty, 1e-9) << c.uom;
        EXPECT_NEAR(t.value("TOTOUTCOST").toDouble(), c.totCost, 1e-9) << c.uom;
    }
}

TEST_F(ProductionTest, EndProcessRefusals)
{
    const qlonglong wo = insertWorkOrder("CHAIR", 10);
    const qlonglong trans
        = insertTransaction(wo, 10, "CUT", 10, at("2024-05-01 08:00"), 12, "Hours");
    const qlonglong held = insertWorkOrder("TABLE", 1);
    const qlonglong heldTrans
        = insertTransaction(held, 10, "CUT", 1, at("2024-05-01 08:00"), 12, "Hours");
    // The hold is set after its transaction exists. The end is then refused on the work order's
    // status, not on a missing transaction.
    exec("UPDATE WORKORDERHDR SET WOSTATUS='ON HOLD' WHERE KEYID=?", {held});
    struct Case
    {
        const char *why;
        qlonglong trans;
        const char *at;
        double qty;
        const char *type;
    };
    // The end before start is one minute before the 08:00 start. The blank type is spaces only, so
    // a trimmed check is what refuses it.
    const Case cases[] = {
        {"no such transaction", 999999, "2024-05-01 09:00", 1, "Complete"},
        {"work order on hold", heldTrans, "2024-05-01 09:00", 1, "Complete"},
        {"zero quantity", trans, "2024-05-01 09:00", 0, "Complete"},
        {"negative quantity", trans, "2024-05-01 09:00", -2, "Complete"},
        {"end before start", trans, "2024-05-01 07:59", 1, "Complete"},
        {"blank end type", trans, "2024-05-01 09:00", 1, "  "},
    };
    for (const Case &c : cases) {
        // The trailing arguments are fixed values, since every case is expected to be refused
        // before a row is written.
        EXPECT_EQ(dm.callProcedure("UPDATEENDPROCESS",
                                   {c.trans, at(c.at), c.qty, c.type, QString(), 1, QString(), 0,
                                    "ADMIN", 1, "CHAIR", "Chair", 40, "PCS", 0})
                      .value("RETVAL")
                      .toLongLong(),
                  -1)
            << c.why;
    }
    // A count of zero over the whole table shows that no refused call left an output behind.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM WORKORDERDETOUT").toInt(), 0);
    // A new transaction is refused for a work order that is not on the floor.
    EXPECT_THROW(insertTransaction(held, 10, "CUT", 1, at("2024-05-02 08:00"), 12, "Hours"),
                 DbError);
}

TEST_F(ProductionTest, GoodOutputGoesIntoStockAndItsReceiptIsProtected)
{
    // With the generator at 70, the next work order gets number 71. That number appears in the
    // receipt's RECFROM as "WO 71".
    exec("SET GENERATOR WORKORDERNO_GEN TO 70");
    const qlonglong wo = insertWorkOrder("CHAIR", 10, 40.25);
    // The trailing 'Y' and 'N' set whether good output of the step is received into stock. Only
    // the ASSY transaction stocks.
    const qlonglong stocked
        = insertTransaction(wo, 10, "ASSY", 10, at("2024-05-01 08:00"), 10, "Hours", 1, "Y");
    const qlonglong notStocked
        = insertTransaction(wo, 5, "CUT", 10, at("2024-05-01 08:00"), 10, "Hours", 1, "N");
    const qlonglong good = end(stocked, at("2024-05-01 10:00"), 6, "Complete");
    const qlonglong rejected = end(stocked, at("2024-05-01 10:30"), 1, "Reject");
    const qlonglong paused = end(stocked, at("2024-05-01 11:00"), 3, "In Process");
    const qlonglong cut = end(notStocked, at("2024-05-01 09:00"), 10, "Complete");
    // The reject, the paused "In Process" output and the "Complete" on the non-stocking CUT step
    // all get no receipt.
    for (qlonglong none : {rejected, paused, cut})
        EXPECT_TRUE(output(none).value("ITEMINKEYID").isNull());

    // The receipt carries the work order's item, description and price (40.25), the end date, and
    // the output's key in OTHERKEYID. The output in turn points back through ITEMINKEYID.
    const qlonglong receiptKey = output(good).value("ITEMINKEYID").toLongLong();
    const QVariantMap r = row("SELECT * FROM ITEMINSUMMARY(1,1) WHERE KEYID=?", {receiptKey});
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.value("ITEMCODE").toString(), "CHAIR");
    EXPECT_EQ(r.value("DESCRIPTION1").toString(), "CHAIR product");
    EXPECT_DOUBLE_EQ(r.value("UNITPRICE").toDouble(), 40.25);
    EXPECT_EQ(r.value("UOM").toString(), "PCS");
    EXPECT_EQ(r.value("RECFROM").toString(), "WO 71");
    EXPECT_DOUBLE_EQ(r.value("RECQTY").toDouble(), 6);
    EXPECT_EQ(r.value("RECDATE").toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(r.value("TRANTYPE").toString(), "Production");
    EXPECT_EQ(r.value("OTHERKEYID").toLongLong(), good);
    // Exactly one receipt exists, for the six good chairs.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ITEMIN").toInt(), 1);

    // The receipt goes only with its output, and not once stock was issued from it.
    EXPECT_THROW(exec("DELETE FROM ITEMIN WHERE KEYID=?", {receiptKey}), DbError);
    // This marks two units as issued from the receipt. From now on, deleting the output is refused
    // until the ITEMOUT rows for this receipt are removed.
    exec("UPDATE ITEMIN SET ISSUEQTY=2, INSERTCHILD='Y', LASTISSUEDQTY=2, LASTISSUEDTO='SHOP' "
         "WHERE KEYID=?",
         {receiptKey});
    // A try/catch is used here instead of EXPECT_THROW so that the refusal's message text can be
    // checked as well.
    try {
        exec("DELETE FROM WORKORDERDETOUT WHERE KEYID=?", {good});
        ADD_FAILURE() << "deleting an output whose stock was issued must be refused";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains("Delete those issues")) << qPrintable(e.message());
    }
    // The refused delete leaves the output in place.
    EXPECT_FALSE(output(good).isEmpty());
    exec("DELETE FROM ITEMOUT WHERE FKEYID=?", {receiptKey});
    exec("DELETE FROM WORKORDERDETOUT WHERE KEYID=?", {good});
    // Deleting the output takes its receipt with it. The transaction keeps the reject and the
    // paused output: 1 + 3 = 4.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ITEMIN").toInt(), 0);
    EXPECT_NEAR(transaction(stocked).value("TOTOUTQTY").toDouble(), 4, 1e-9);
}

TEST_F(ProductionTest, ChildRunsAreCostedOnceAndFinalizingPutsStockAway)
{
    // The current time is used because closing a child run stamps its end with now. A run started
    // 3 h ago is then costed at about 3 h.
    const QDateTime t0 = QDateTime::currentDateTime();
    const qlonglong wo = insertWorkOrder("CHAIR", 10);
    const qlonglong trans
        = insertTransaction(wo, 10, "ASSY", 10, t0.addSecs(-10 * 3600), 12, "Hours", 1, "Y");
    // The run starts 10 h ago and pauses 8 h ago: 2 h × 12 = 24.
    const qlonglong paused = end(trans, t0.addSecs(-8 * 3600), 5, "In Process");
    EXPECT_NEAR(output(paused).value("PROCESSCOST").toDouble(), 24.0, 1e-9);

    const qlonglong child = startChild(paused, t0.addSecs(-3 * 3600));
    EXPECT_EQ(finalize(paused, "Complete"), -1) << "a child run is open";
    EXPECT_EQ(closeChild(child), 1);
    const QVariantMap closed = row("SELECT * FROM WORKORDERDETOUTCHILD WHERE KEYID=?", {child});
    // The 0.011 tolerance allows for the seconds between starting and closing the child run.
    EXPECT_NEAR(closed.value("CHILDPROCESSCOST").toDouble(), 36.0, 0.011); // 3 h x 12
    EXPECT_EQ(output(paused).value("OPENPROCESS").toString(), "N");
    // Closing again changes nothing and counts nothing twice.
    EXPECT_EQ(closeChild(child), 1);
    const QVariantMap again = row("SELECT * FROM WORKORDERDETOUTCHILD WHERE KEYID=?", {child});
    EXPECT_EQ(again.value("CHILDOUTDATETIME"), closed.value("CHILDOUTDATETIME"));
    EXPECT_EQ(again.value("CHILDPROCESSCOST"), closed.value("CHILDPROCESSCOST"));
    const double childCost = closed.value("CHILDPROCESSCOST").toDouble();
    // The child run's cost is added to its parent output's CHILDCOST.
    EXPECT_DOUBLE_EQ(output(paused).value("CHILDCOST").toDouble(), childCost);

    // The child run ran beside the main run: the next output is costed from the end of the
    // paused output (8 h ago), not from the close of the child run.
    const qlonglong next = end(trans, t0.addSecs(90 * 60), 2, "Reject");
    // The run goes from -8 h to +1.5 h, which is 9.5 h, and 9.5 × 12 = 114.
    EXPECT_NEAR(output(next).value("TIMECONSUMED").toDouble(), 9.5, 0.001);
    const double nextCost = output(next).value("PROCESSCOST").toDouble();
    EXPECT_NEAR(nextCost, 114.0, 0.011);
    EXPECT_NEAR(transaction(trans).value("TOTOUTCOST").toDouble(), 24.0 + childCost + nextCost,
                1e-9);

    // "Reject" is not a paused output. Finalizing to "In Process" is also refused; only the move
    // to "Complete" is accepted.
    EXPECT_EQ(finalize(next, "Complete"), -1) << "only a paused output is finalized";
    EXPECT_EQ(finalize(paused, "In Process"), -1);
    EXPECT_EQ(finalize(paused, "Complete"), 1);
    EXPECT_EQ(output(paused).value("OUTTYPE").toString(), "Complete");
    // Once finalized, the output is no longer "In Process", so a second call is refused.
    EXPECT_EQ(finalize(paused, "Complete"), -1) << "finalized once";
    const QVariantMap receipt
        = row("SELECT RECQTY, TRANTYPE FROM ITEMIN WHERE OTHERKEYID=?", {paused});
    // The receipt covers the five paused units. The reject adds none, so there is one receipt in
    // all.
    EXPECT_DOUBLE_EQ(receipt.value("RECQTY").toDouble(), 5);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ITEMIN").toInt(), 1);

    // Deleting the child run takes its cost out of the totals.
    exec("DELETE FROM WORKORDERDETOUTCHILD WHERE KEYID=?", {child});
    // Both the parent output's CHILDCOST and the transaction total drop by the child run's cost.
    EXPECT_DOUBLE_EQ(output(paused).value("CHILDCOST").toDouble(), 0);
    EXPECT_NEAR(transaction(trans).value("TOTOUTCOST").toDouble(), 24.0 + nextCost, 1e-9);
}

// A run of 10 units at 12.00 an hour, started 10 hours ago, worked out by hand:
//   -8 h  4 units paused ("In Process")   start to -8 h     2 h   24.00
//   -3 h  the paused units restart as a child run, closed now   3 h   36.00 (its own interval)
//   -1 h  3 units "Complete"              -8 h to -1 h      7 h   84.00 (the child run does not
//                                                                      move the main run)
//   -5 h  1 unit "Reject", recorded late  -8 h to -5 h      3 h   36.00
//         and the "Complete" after it     -5 h to -1 h      4 h   48.00
// The main run's outputs take 2 + 3 + 4 = 9 hours: its span from the start to the last end.
TEST_F(ProductionTest, TheMainRunIsDividedByEndTimesAndChildRunsRunBesideIt)
{
    const QDateTime t0 = QDateTime::currentDateTime();
    // Milliseconds are used so that fractional hours are kept exactly.
    auto hours = [&](double h) {
        return t0.addMSecs(qint64(h * 3600 * 1000));
    };
    const qlonglong wo = insertWorkOrder("CHAIR", 10);
    const qlonglong trans = insertTransaction(wo, 10, "ASSY", 10, hours(-10), 12, "Hours", 1, "Y");
    // The pairs are compared with exact equality. This holds because every interval here is a
    // whole number of hours at a rate of 12.
    auto figures = [&](qlonglong key) {
        const QVariantMap o = output(key);
        return qMakePair(o.value("TIMECONSUMED").toDouble(), o.value("PROCESSCOST").toDouble());
    };
    // Only output rows are summed. Child runs are kept in their own table, so their three hours
    // are not in this total.
    auto mainRunHours = [&] {
        return scalar("SELECT SUM(TIMECONSUMED) FROM WORKORDERDETOUT WHERE FKEYID=?", {trans})
            .toDouble();
    };

    const qlonglong paused = end(trans, hours(-8), 4, "In Process");
    EXPECT_EQ(figures(paused), qMakePair(2.0, 24.0));
    const qlonglong child = startChild(paused, hours(-3));
    // ASSERT is used because childCost is used in the totals below.
    ASSERT_EQ(closeChild(child), 1);
    const double childCost
        = scalar("SELECT CHILDPROCESSCOST FROM WORKORDERDETOUTCHILD WHERE KEYID=?", {child})
              .toDouble();
    EXPECT_NEAR(childCost, 36.0, 0.05); // closed "now": a few seconds late at most

    const qlonglong good = end(trans, hours(-1), 3, "Complete");
    EXPECT_EQ(figures(good), qMakePair(7.0, 84.0));
    const qlonglong late = end(trans, hours(-5), 1, "Reject");
    EXPECT_EQ(figures(late), qMakePair(3.0, 36.0));
    EXPECT_EQ(figures(good), qMakePair(4.0, 48.0));
    // The paused output ends before the late reject, so its interval and cost do not change.
    EXPECT_EQ(figures(paused), qMakePair(2.0, 24.0));
    EXPECT_DOUBLE_EQ(mainRunHours(), 9.0);
    QVariantMap t = transaction(trans);
    // The total quantity is 4 paused + 3 complete + 1 reject = 8.
    EXPECT_DOUBLE_EQ(t.value("TOTOUTQTY").toDouble(), 8);
    EXPECT_NEAR(t.value("TOTOUTCOST").toDouble(), 24 + 48 + 36 + childCost, 1e-9);
    // The late reject was recorded last, so it is LASTID even though the complete output ends
    // after it.
    EXPECT_EQ(t.value("LASTID").toLongLong(), late);

    // Finalizing the paused output changes no time; deleting the late output gives its interval
    // back to the output after it.
    EXPECT_EQ(finalize(paused, "Complete"), 1);
    exec("DELETE FROM WORKORDERDETOUT WHERE KEYID=?", {late});
    EXPECT_EQ(figures(good), qMakePair(7.0, 84.0));
    EXPECT_EQ(figures(paused), qMakePair(2.0, 24.0));
    EXPECT_DOUBLE_EQ(mainRunHours(), 9.0);
    t = transaction(trans);
    // After the delete, 4 + 3 = 7 units remain. The good output is back to -8 h to -1 h.
    EXPECT_DOUBLE_EQ(t.value("TOTOUTQTY").toDouble(), 7);
    EXPECT_NEAR(t.value("TOTOUTCOST").toDouble(), 24 + 84 + childCost, 1e-9);
    // Both good outputs are in stock: the finalized one and the "Complete" one.
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(RECQTY) FROM ITEMIN WHERE ITEMCODE='CHAIR'").toDouble(), 7);
}

TEST_F(ProductionTest, TemplateStepsAndTheirMaterialsAreCopiedIntoAWorkOrder)
{
    // Two PROCESS rows share the ID CUT, with folders 2 and 1. Only the folder-1 row's materials
    // (STEEL, BOLT) are copied; JUNK is not.
    exec("INSERT INTO PROCESS (KEYID, PROCESSID, RATE, UOM, KEYFOLDER) VALUES "
         "(3001,'CUT',12,'Hours',2)");
    exec(
        "INSERT INTO PROCESSMATRELATION (FKEYID, ITEMCODE, RATE, MATQTY) VALUES (3001,'JUNK',1,1)");
    exec("INSERT INTO PROCESS (KEYID, PROCESSID, RATE, UOM, KEYFOLDER) VALUES "
         "(3002,'CUT',12,'Hours',1)");
    exec("INSERT INTO PROCESSMATRELATION (FKEYID, ITEMCODE, DESCRIPTION1, UOM, RATE, MATQTY) "
         "VALUES (3002,'STEEL','Steel','KG',2.5,2)");
    exec("INSERT INTO PROCESSMATRELATION (FKEYID, ITEMCODE, DESCRIPTION1, UOM, RATE, MATQTY) "
         "VALUES (3002,'BOLT','Bolt','PCS',0.1,4)");
    exec("INSERT INTO PROCESSTEMPLATE (KEYID, TEMPLATENO, PROCESSSQN, PROCESSID, DESCRIPTION, "
         "RATE, UOM, ESTDURATION, REMARK, UPDATEINVENTORY) "
         "VALUES (3010, 'T1', 10, 'CUT', 'Cutting', 12, 'Hours', 0.5, 'careful', 'Y')");
    // The SEW step has no PROCESS row and gives no UPDATEINVENTORY. It is copied with 'N', as the
    // flow check shows.
    exec("INSERT INTO PROCESSTEMPLATE (KEYID, TEMPLATENO, PROCESSSQN, PROCESSID, RATE, UOM) "
         "VALUES (3011, 'T1', 20, 'SEW', 8, 'Minutes')");
    const qlonglong wo = insertWorkOrder("CHAIR", 10);

    // ADDPROCESSNMAT returns 0 when it copies one template step and -1 for an unknown template key
    // or work order.
    auto add = [&](qlonglong w, qlonglong t) {
        return dm.callProcedure("ADDPROCESSNMAT", {w, t}).value("RETVAL").toInt();
    };
    EXPECT_EQ(add(wo, 3010), 0);
    EXPECT_EQ(add(wo, 3011), 0);
    EXPECT_EQ(add(wo, 99999), -1);
    EXPECT_EQ(add(99999, 3010), -1);

    const QList<QVariantMap> flow
        = rows("SELECT PROCESSSQN, PROCESSID, DESCRIPTION, RATE, UOM, ESTDURATION, REMARK, "
               "UPDATEINVENTORY FROM WORKORDERPROCESSFLOW WHERE FKEYID=? ORDER BY KEYID",
               {wo});
    ASSERT_EQ(flow.size(), 2);
    EXPECT_EQ(flow[0].value("PROCESSID").toString(), "CUT");
    EXPECT_EQ(flow[0].value("DESCRIPTION").toString(), "Cutting");
    EXPECT_DOUBLE_EQ(flow[0].value("ESTDURATION").toDouble(), 0.5);
    EXPECT_EQ(flow[0].value("REMARK").toString(), "careful");
    EXPECT_EQ(flow[0].value("UPDATEINVENTORY").toString(), "Y");
    EXPECT_EQ(flow[1].value("UPDATEINVENTORY").toString(), "N");
    const QList<QVariantMap> mats
        = rows("SELECT PROCESSSQN, PROCESSID, ITEMCODE, DESCRIPTION1, UOM, RATE, MATQTY "
               "FROM WORKORDERPROCMAT WHERE FKEYID=? ORDER BY KEYID",
               {wo});
    // The materials take the template step's sequence (10) and ID as well as the process's rate
    // and quantity.
    ASSERT_EQ(mats.size(), 2) << "the default-folder process's materials only";
    EXPECT_EQ(mats[0].value("ITEMCODE").toString(), "STEEL");
    EXPECT_EQ(mats[0].value("PROCESSSQN").toInt(), 10);
    EXPECT_EQ(mats[0].value("PROCESSID").toString(), "CUT");
    EXPECT_DOUBLE_EQ(mats[0].value("RATE").toDouble(), 2.5);
    EXPECT_EQ(mats[1].value("ITEMCODE").toString(), "BOLT");

    // The counts are table-wide. This is enough here, since only this work order has flow or
    // material rows.
    EXPECT_EQ(dm.callProcedure("DELPROCESSNMAT", {wo}).value("RETVAL").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM WORKORDERPROCESSFLOW").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM WORKORDERPROCMAT").toInt(), 0);
}

// A work order of 10 chairs through two processes, with figures worked out by hand.
TEST_F(ProductionTest, WorkOrderFigures)
{
    // The estimates use 10 chairs: process (6 + 5) × 10 = 110 and material (5 + 2) × 10 = 70.
    const qlonglong wo = insertWorkOrder("CHAIR", 10);
    insertFlow(wo, 10, "CUT", 12, "Hours", 0.5, "N"); // est. 6.00 a chair
    insertFlow(wo, 20, "PAINT", 20, "Hours", 0.25, "Y"); // est. 5.00 a chair
    exec("INSERT INTO WORKORDERPROCMAT (FKEYID, PROCESSSQN, PROCESSID, ITEMCODE, RATE, MATQTY) "
         "VALUES (?, 10, 'CUT', 'STEEL', 2.5, 2)",
         {wo}); // 5.00 a chair
    exec("INSERT INTO WORKORDERPROCMAT (FKEYID, PROCESSSQN, PROCESSID, ITEMCODE, RATE, MATQTY) "
         "VALUES (?, 20, 'PAINT', 'PAINT', 4, 0.5)",
         {wo}); // 2.00 a chair
    const qlonglong cut
        = insertTransaction(wo, 10, "CUT", 10, at("2024-05-01 08:00"), 12, "Hours", 0.5, "N");
    // The cut run ends at 10:30. In this flow it is costed but not received into stock.
    end(cut, at("2024-05-01 10:30"), 10, "Complete"); // 2.5 h  30.00
    const qlonglong paint
        = insertTransaction(wo, 20, "PAINT", 10, at("2024-05-01 11:00"), 20, "Hours", 0.25, "Y");
    end(paint, at("2024-05-01 12:00"), 8, "Complete"); // 1 h    20.00
    // 12:00 to 12:30 is 0.5 h × 20 = 10.
    const qlonglong reject = end(paint, at("2024-05-01 12:30"), 1, "Reject"); // 10.00
    // 12:30 to 12:45 is 0.25 h × 20 = 5.
    const qlonglong scrap = end(paint, at("2024-05-01 12:45"), 1, "Scrap"); //  5.00
    // Material used on the cut run costs 20 × 2.5 = 50. The paint cost is 20, which gives a total
    // of 70.
    exec("INSERT INTO WORKORDERDETMAT (FKEYID, ITEMCODE, RATE, MATINQTY, MATINCOST) "
         "VALUES (?, 'STEEL', 2.5, 20, 50)",
         {cut});
    // The key is taken in advance so this material row can be deleted later.
    const qlonglong paintUsed = nextKey();
    exec("INSERT INTO WORKORDERDETMAT (KEYID, FKEYID, ITEMCODE, RATE, MATINQTY, MATINCOST) "
         "VALUES (?, ?, 'PAINT', 4, 5, 20)",
         {paintUsed, paint});

    const QVariantMap w = row("SELECT * FROM WOHDRSUMMARY(1,1) WHERE KEYID=?", {wo});
    // IN is 10 + 10 = 20 across both runs. Good and bad (8, 2) match the PAINT run alone, and
    // PAINT is the last process, not the 10 cut. Actual process cost is 30 + 20 + 10 + 5 = 65.
    const QList<QPair<const char *, double>> expected = {
        {"TOTWOINQTY", 20},     {"TOTWOGOODQTY", 8},     {"TOTWOBADQTY", 2},
        {"TOTPROCESSCOST", 65}, {"STDPROCESSCOST", 110}, {"ESTPROCESSCOST", 110},
        {"TOTMATCOST", 70},     {"ESTMATCOST", 70},
    };
    for (const auto &e : expected)
        EXPECT_NEAR(w.value(e.first).toDouble(), e.second, 1e-9) << e.first;
    EXPECT_EQ(w.value("LASTWORKPROCESSID").toString(), "PAINT");
    EXPECT_EQ(w.value("WOSTATUS").toString(), "IN PROCESS");

    const QVariantMap chart = row("SELECT * FROM WOCOSTSUMMARY WHERE KEYID=?", {wo});
    // The estimated total is 110 + 70 = 180, and the actual total is 65 + 70 = 135.
    const QList<QPair<const char *, double>> costs = {
        {"ESTPROCOST", 110}, {"ESTMATCOST", 70}, {"WOESTCOST", 180},
        {"PROCOST", 65},     {"MATCOST", 70},    {"WOCOST", 135},
    };
    for (const auto &e : costs)
        EXPECT_NEAR(chart.value(e.first).toDouble(), e.second, 1e-9) << e.first;

    const QVariantMap p = transaction(paint);
    // The paint run is 20 + 10 + 5 = 35. Its estimate is 10 × 0.25 h × 20 = 50, and its balance is
    // 10 in − 10 out = 0.
    const QList<QPair<const char *, double>> perRun = {
        {"INQTY", 10},      {"TOTOUTQTY", 10},   {"OUTGOODQTY", 8},  {"OUTBADQTY", 2},
        {"BALQTY", 0},      {"TOTPROCOST", 35},  {"TOTOUTCOST", 35}, {"TOTMATCOST", 20},
        {"ESTPROCOST", 50}, {"TOTWOGOODQTY", 8}, {"TOTWOBADQTY", 2}, {"RATE", 20},
    };
    for (const auto &e : perRun)
        EXPECT_NEAR(p.value(e.first).toDouble(), e.second, 1e-9) << e.first;
    EXPECT_EQ(p.value("LASTID").toLongLong(), scrap);
    EXPECT_EQ(p.value("PROCESSUOM").toString(), "Hours");
    // PROCESSUOM is the rate's time unit. UOM is the item's unit.
    EXPECT_EQ(p.value("UOM").toString(), "PCS");
    EXPECT_EQ(p.value("FKEYID").toLongLong(), wo);
    // The cut run's estimate is 10 × 0.5 h × 12 = 60.
    EXPECT_NEAR(transaction(cut).value("ESTPROCOST").toDouble(), 60, 1e-9);

    // Totals after deletes. The scrap now follows the 12:00 output: it takes the deleted
    // reject's half hour too (0.75 h, 15.00), so the run's three hours stay costed.
    exec("DELETE FROM WORKORDERDETOUT WHERE KEYID=?", {reject});
    // Removing the paint material brings the run's material to 0 and the work order's to 50.
    exec("DELETE FROM WORKORDERDETMAT WHERE KEYID=?", {paintUsed});
    const QVariantMap after = transaction(paint);
    EXPECT_NEAR(after.value("TOTOUTQTY").toDouble(), 9, 1e-9);
    EXPECT_NEAR(after.value("TOTOUTCOST").toDouble(), 35, 1e-9);
    // Nine out leaves a balance of one. The bad count drops to the scrap alone, while process cost
    // holds at 20 + 15 + 30 = 65.
    EXPECT_NEAR(after.value("BALQTY").toDouble(), 1, 1e-9);
    EXPECT_NEAR(after.value("TOTMATCOST").toDouble(), 0, 1e-9);
    const QVariantMap w2 = row("SELECT * FROM WOHDRSUMMARY(1,1) WHERE KEYID=?", {wo});
    EXPECT_NEAR(w2.value("TOTWOBADQTY").toDouble(), 1, 1e-9);
    EXPECT_NEAR(w2.value("TOTPROCESSCOST").toDouble(), 65, 1e-9);
    EXPECT_NEAR(w2.value("TOTMATCOST").toDouble(), 50, 1e-9);
}

} // namespace
