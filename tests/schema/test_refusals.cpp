// Quantities that cannot exist are refused by the database itself, whoever sends them: each
// refusal stores nothing and leaves every total and stock balance as it was.
#include "tests/schema/schemafixture.h"

#include <functional>

using namespace kx;
using kx::test::SchemaTest;

namespace {

class RefusalTest : public SchemaTest
{
protected:
    // Every figure a refusal could disturb, in one row.
    QVariantMap figures()
    {
        return row(
            "SELECT (SELECT COUNT(*) FROM ITEMIN) RECEIPTS, (SELECT SUM(RECQTY) FROM ITEMIN) "
            "RECQTY,"
            " (SELECT SUM(ISSUEQTY) FROM ITEMIN) ISSUEQTY, (SELECT COUNT(*) FROM ITEMOUT) ISSUES,"
            " (SELECT SUM(ISSUEQTY) FROM ITEMOUT) ISSUED,"
            " (SELECT COUNT(*) FROM WORKORDERDET) TRANSACTIONS,"
            " (SELECT SUM(INQTY) FROM WORKORDERDET) INQTY,"
            " (SELECT MIN(INDATETIME) FROM WORKORDERDET) INDATETIME,"
            " (SELECT SUM(TOTOUTQTY) FROM WORKORDERDET) TOTOUTQTY,"
            " (SELECT SUM(TOTOUTCOST) FROM WORKORDERDET) TOTOUTCOST,"
            " (SELECT SUM(TOTMATCOST) FROM WORKORDERDET) TOTMATCOST,"
            " (SELECT COUNT(*) FROM WORKORDERDETOUT) OUTPUTS,"
            " (SELECT SUM(TIMECONSUMED) FROM WORKORDERDETOUT) TIMECONSUMED,"
            " (SELECT COUNT(*) FROM WORKORDERDETMAT) MATERIALS FROM RDB$DATABASE");
    }
};

TEST_F(RefusalTest, ImpossibleQuantitiesAreRefusedAndChangeNothing)
{
    // 960 STEEL in stock, 40 more in the archive; a run of 10 with 5 paused and 10 STEEL used.
    const qlonglong steel = insertReceipt("STEEL", 960, 2.5, QDate(2024, 1, 10));
    insertReceipt("STEEL", 40, 2.5, QDate(2024, 1, 5), 2);
    const qlonglong wo = insertWorkOrder("CHAIR", 10);
    const qlonglong trans
        = insertTransaction(wo, 10, "CUT", 10, at("2024-05-01 08:00"), 12, "Hours");
    ASSERT_GT(endProcess(trans, at("2024-05-01 09:00"), 5, "In Process"), 0);
    // The material receiving panel's insert and the finished-process level's insert.
    auto receive = [&](double qty, double rate, double cost) {
        exec("INSERT INTO WORKORDERDETMAT(KEYID,FKEYID,MATINDATETIME,ITEMCODE, DESCRIPTION1,"
             "DESCRIPTION2,UOM,RATE,MATINQTY,MATINCOST,JOBNO,USERTXTFIELD1,USERNUMFIELD1,USERID) "
             "VALUES(?,?,?,?,?, ?,?,?,?,?,?,?,?,?) ",
             {nextKey(), trans, at("2024-05-01 08:30"), "STEEL", "Steel", "", "KG", rate, qty, cost,
              1, "", 0, "ADMIN"});
    };
    auto insertOutput = [&](const char *when, double qty) {
        exec("INSERT INTO WORKORDERDETOUT(KEYID,FKEYID,OUTDATETIME, OUTQTY,TIMECONSUMED,"
             "PROCESSCOST,OUTTYPE, REMARK,JOBNO,USERTXTFIELD1,USERNUMFIELD1) VALUES(?,?,?,?, "
             "?,?,?,?,?, ?,?)",
             {nextKey(), trans, at(when), qty, 1, 12, "Complete", "", 1, "", 0});
    };
    receive(10, 2.5, 25);

    struct Case
    {
        const char *what;
        std::function<void()> send;
        const char *message;
    };
    const Case cases[] = {
        {"a receipt of -1", [&] { insertReceipt("BOLT", -1, 1, QDate(2024, 2, 1)); },
         "The received quantity cannot be below 0 (-1.00 given)."},
        {"a receipt lowered to -1",
         [&] { exec("UPDATE ITEMIN SET RECQTY=-1 WHERE KEYID=?", {steel}); },
         "The received quantity cannot be below 0 (-1.00 given)."},
        {"material of -2", [&] { receive(-2, 2.5, -5); },
         "The material quantity cannot be below 0 (-2.00 given)."},
        {"material at a rate below 0", [&] { receive(2, -2.5, -5); },
         "The material cost cannot be below 0 (rate -2.50, cost -5.00)."},
        {"material with a cost below 0", [&] { receive(2, 2.5, -5); },
         "The material cost cannot be below 0 (rate 2.50, cost -5.00)."},
        {"2,000 STEEL with 950 in stock", [&] { receive(2000, 2.5, 5000); },
         "Only 950.00 of STEEL is in stock (default folder); 2000.00 cannot be received."},
        {"a transaction with a floor quantity of -5",
         [&] { insertTransaction(wo, 10, "CUT", -5, at("2024-05-02 08:00"), 12, "Hours"); },
         "The floor quantity cannot be below 0 (-5.00 given)."},
        {"a floor quantity lowered below what was ended",
         [&] { exec("UPDATE WORKORDERDET SET INQTY=3 WHERE KEYID=?", {trans}); },
         "The floor quantity 3.00 cannot be less than the 5.00 already ended from this "
         "transaction."},
        {"ending 8 of the 5 left after a pause",
         [&] { endProcess(trans, at("2024-05-01 10:00"), 8, "Complete"); },
         "End quantity 8.00 is more than the 5.00 still on the floor for this transaction."},
        {"an output of 6 stored directly", [&] { insertOutput("2024-05-01 10:00", 6); },
         "End quantity 6.00 is more than the 5.00 still on the floor for this transaction."},
        {"an output of -1", [&] { insertOutput("2024-05-01 10:00", -1); },
         "An end quantity cannot be below 0 (-1.00 given)."},
        {"an output ending before the start", [&] { insertOutput("2024-05-01 07:00", 1); },
         "The end time 2024-05-01 07:00 is before the start of the transaction (2024-05-01 "
         "08:00)."},
        {"the start moved after the first output",
         [&] {
             exec("UPDATE WORKORDERDET SET INDATETIME=? WHERE KEYID=?",
                  {at("2024-05-01 09:30"), trans});
         },
         "The transaction cannot start after the end of its first output (2024-05-01 09:00)."},
    };
    const QVariantMap before = figures();
    EXPECT_DOUBLE_EQ(before.value("ISSUEQTY").toDouble(), 10);
    for (const Case &c : cases) {
        QString error;
        try {
            c.send();
        } catch (const DbError &e) {
            error = e.message();
        }
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.message)))
            << c.what << ": " << qPrintable(error);
        EXPECT_EQ(figures(), before) << c.what;
    }
    // What is on the floor and in stock can still be taken.
    EXPECT_GT(endProcess(trans, at("2024-05-01 10:00"), 5, "Complete"), 0);
    receive(950, 2.5, 2375);
    EXPECT_DOUBLE_EQ(scalar("SELECT ISSUEQTY FROM ITEMIN WHERE KEYID=?", {steel}).toDouble(), 960);
}

} // namespace
