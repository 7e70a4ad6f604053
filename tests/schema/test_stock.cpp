// Stock: issues recorded from receipt updates, the refusals that keep two workstations from
// losing or doubling an issue, deleting issues, and material receiving issuing oldest stock
// first.
#include "data/dataset.h"
#include "data/sqlparams.h"
#include "tests/schema/schemafixture.h"

#include <QMutex>

#include <thread>

using namespace kx;
using kx::test::SchemaTest;
using kx::test::TempDatabase;

namespace {

// The item receiving view's update (also the issue panel's) and the editor's, as the program
// sends them.
const QString kViewUpdate = QStringLiteral(
    "UPDATE ITEMIN SET KEYFOLDER=:KEYFOLDER,ITEMCODE=:ITEMCODE,RECDATE=:RECDATE,"
    "DESCRIPTION1=:DESCRIPTION1,UNITPRICE=:UNITPRICE, UOM=:UOM ,RECFROM=:RECFROM,RECQTY=:RECQTY,"
    "ISSUEQTY=:ISSUEQTY,INSERTCHILD= 'Y',  LASTISSUEDTO=:LASTISSUEDTO,"
    "LASTISSUEDQTY=:LASTISSUEDQTY,LASTISSUEDDATE=:LASTISSUEDDATE  WHERE KEYID=:OLD_KEYID");
const QString kEditorUpdate = QStringLiteral(
    "UPDATE ITEMIN SET KEYFOLDER=:KEYFOLDER,ITEMCODE=:ITEMCODE,RECDATE=:RECDATE,"
    "DESCRIPTION1=:DESCRIPTION1,UNITPRICE=:UNITPRICE, UOM=:UOM ,RECFROM=:RECFROM,RECQTY=:RECQTY,"
    "ISSUEQTY=:ISSUEQTY,  LASTISSUEDTO=:LASTISSUEDTO,LASTISSUEDQTY=:LASTISSUEDQTY,"
    "LASTISSUEDDATE=:LASTISSUEDDATE  WHERE KEYID=:OLD_KEYID");
const QString kIssueDelete = QStringLiteral("DELETE FROM ITEMOUT WHERE KEYID=?");

class StockTest : public SchemaTest
{
protected:
    // The receipt as the view reads it again after a post (its refresh statement).
    QVariantMap receipt(qlonglong key)
    {
        return row("SELECT * FROM  ITEMINSUMMARY(1,3) where KEYID=?", {key});
    }
    // Posts a receipt row the way the program's dataset does: named parameters from the row's
    // columns, OLD_KEYID its key. Commits unless a transaction is given.
    void
    post(Database &on, const QString &statement, const QVariantMap &r, Transaction *open = nullptr)
    {
        Transaction own(on, Transaction::Mode::ReadWrite);
        Transaction &tr = open ? *open : own;
        tr.startIfNeeded();
        const ParsedSql parsed = parseNamedParams(statement);
        Statement st(on);
        st.prepare(tr, parsed.sql);
        for (int i = 0; i < parsed.names.size(); ++i) {
            const QString name = parsed.names.at(i).toUpper();
            st.setParam(i, name == QLatin1String("OLD_KEYID") ? r.value("KEYID") : r.value(name));
        }
        st.execute();
        if (!open)
            tr.commit();
    }
    // What the issue panel writes into the row before posting it.
    static QVariantMap issued(QVariantMap r, double qty, const QString &to, const QDate &date)
    {
        r["ISSUEQTY"] = r.value("ISSUEQTY").toDouble() + qty;
        r["LASTISSUEDQTY"] = qty;
        r["LASTISSUEDTO"] = to;
        r["LASTISSUEDDATE"] = date;
        return r;
    }
    QString refusal(Database &on, const QString &statement, const QVariantMap &r)
    {
        try {
            post(on, statement, r);
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }
    int issueCount(qlonglong receiptKey)
    {
        return scalar("SELECT COUNT(*) FROM ITEMOUT WHERE FKEYID=?", {receiptKey}).toInt();
    }
};

TEST_F(StockTest, AnIssueIsRecordedOnlyForAnActualIssue)
{
    const qlonglong key = insertReceipt("STEEL", 10, 2.5, QDate(2024, 1, 10));
    const QVariantMap stale = receipt(key);
    const QDate d1(2024, 2, 1), d2(2024, 2, 5);

    struct Step
    {
        const char *what;
        bool fromStale; // change the row as it was read before the first issue
        const QString &statement;
        std::function<QVariantMap(QVariantMap)> change;
        const char *refused; // part of the refusal text, or nullptr
        double issuedAfter;
        int issuesAfter;
    };
    const Step steps[] = {
        {"issue 4", false, kViewUpdate, [&](QVariantMap r) { return issued(r, 4, "CUST A", d1); },
         nullptr, 4, 1},
        {"move to the archive", false, kViewUpdate,
         [](QVariantMap r) {
             r["KEYFOLDER"] = 2;
             return r;
         },
         nullptr, 4, 1},
        {"move back", false, kViewUpdate,
         [](QVariantMap r) {
             r["KEYFOLDER"] = 1;
             return r;
         },
         nullptr, 4, 1},
        {"editor save", false, kEditorUpdate,
         [](QVariantMap r) {
             r["DESCRIPTION1"] = "renamed";
             return r;
         },
         nullptr, 4, 1},
        {"issue from a stale row", true, kViewUpdate,
         [&](QVariantMap r) { return issued(r, 3, "CUST B", d1); }, "Refresh the list", 4, 1},
        {"folder move of a stale row", true, kViewUpdate,
         [](QVariantMap r) {
             r["KEYFOLDER"] = 2;
             return r;
         },
         "Refresh the list", 4, 1},
        {"editor save of a stale row", true, kEditorUpdate,
         [](QVariantMap r) {
             r["DESCRIPTION1"] = "old";
             return r;
         },
         "Refresh the list", 4, 1},
        {"issue more than available", false, kViewUpdate,
         [&](QVariantMap r) { return issued(r, 7, "CUST C", d1); },
         "7.00 is more than the 6.00 available", 4, 1},
        {"receive less than issued", false, kEditorUpdate,
         [](QVariantMap r) {
             r["RECQTY"] = 3;
             return r;
         },
         "cannot be less than", 4, 1},
        {"issue the rest", false, kViewUpdate,
         [&](QVariantMap r) { return issued(r, 6, "PRODUCTION", d2); }, nullptr, 10, 2},
    };
    for (const Step &s : steps) {
        const QVariantMap base = s.fromStale ? stale : receipt(key);
        const QString error = refusal(db, s.statement, s.change(base));
        if (s.refused)
            EXPECT_TRUE(error.contains(QString::fromLatin1(s.refused)))
                << s.what << ": " << qPrintable(error);
        else
            EXPECT_TRUE(error.isEmpty()) << s.what << ": " << qPrintable(error);
        const QVariantMap now = receipt(key);
        EXPECT_DOUBLE_EQ(now.value("ISSUEQTY").toDouble(), s.issuedAfter) << s.what;
        EXPECT_EQ(issueCount(key), s.issuesAfter) << s.what;
        EXPECT_EQ(now.value("INSERTCHILD").toString(), "N") << s.what;
    }
    const QList<QVariantMap> issues
        = rows("SELECT * FROM ITEMOUTSUMMARY(1,1) WHERE FKEYID=? ORDER BY KEYID", {key});
    ASSERT_EQ(issues.size(), 2);
    EXPECT_DOUBLE_EQ(issues[0].value("ISSUEQTY").toDouble(), 4);
    EXPECT_EQ(issues[0].value("ISSUETO").toString(), "CUST A");
    EXPECT_EQ(issues[0].value("ISSUEDATE").toDate(), d1);
    EXPECT_EQ(issues[0].value("TRANTYPE").toString(), "Inventory");
    EXPECT_DOUBLE_EQ(issues[1].value("ISSUEAMOUNT").toDouble(), 15.0); // 6 x 2.5
    EXPECT_DOUBLE_EQ(receipt(key).value("BALANCEQTY").toDouble(), 0);
}

TEST_F(StockTest, TwoWorkstationsCannotLoseOrDoubleAnIssue)
{
    Database other;
    other.attach(tmp.path(), TempDatabase::user(), TempDatabase::password());
    const qlonglong key = insertReceipt("STEEL", 10, 1, QDate(2024, 1, 10));
    const QVariantMap seenByBoth = receipt(key);
    const QDate d(2024, 3, 1);

    post(db, kViewUpdate, issued(seenByBoth, 6, "A", d));
    EXPECT_TRUE(
        refusal(other, kViewUpdate, issued(seenByBoth, 5, "B", d)).contains("Refresh the list"));
    const QVariantMap refreshed = receipt(key);
    EXPECT_TRUE(refusal(other, kViewUpdate, issued(refreshed, 5, "B", d))
                    .contains("more than the 4.00 available"));
    post(other, kViewUpdate, issued(refreshed, 4, "B", d));
    EXPECT_DOUBLE_EQ(receipt(key).value("ISSUEQTY").toDouble(), 10);
    EXPECT_EQ(issueCount(key), 2);

    // At the same moment: the second workstation fails at once while the first one's issue is
    // not yet committed, and finds the row changed once it is.
    const qlonglong second = insertReceipt("WIRE", 5, 1, QDate(2024, 1, 10));
    const QVariantMap fresh = receipt(second);
    Transaction pending(db, Transaction::Mode::ReadWrite);
    post(db, kViewUpdate, issued(fresh, 3, "A", d), &pending);
    EXPECT_FALSE(refusal(other, kViewUpdate, issued(fresh, 2, "B", d)).isEmpty());
    pending.commit();
    EXPECT_TRUE(refusal(other, kViewUpdate, issued(fresh, 2, "B", d)).contains("Refresh"));
    post(other, kViewUpdate, issued(receipt(second), 2, "B", d));
    EXPECT_DOUBLE_EQ(receipt(second).value("ISSUEQTY").toDouble(), 5);
    EXPECT_EQ(issueCount(second), 2);
    other.detach();
}

// Two workstations issue the same quantity to the same destination on the same day from one
// receipt. A row read before the other's issue would send exactly what is now stored, so
// nothing would change and nothing would be recorded: such an update is refused like any stale
// row. Then 100 issues each from two connections at once: every update is either recorded as
// one issue or refused with the stale-row advice, and the receipt agrees with its issues.
TEST_F(StockTest, SimultaneousIdenticalIssuesAreEachRecordedOrRefused)
{
    const QString advice = QStringLiteral("Refresh the list and try again.");
    const QDate day(2024, 3, 1);
    const qlonglong key = insertReceipt("STEEL", 1000, 1, QDate(2024, 1, 10));
    Database other;
    other.attach(tmp.path(), TempDatabase::user(), TempDatabase::password());
    const QVariantMap seenByBoth = receipt(key);
    post(db, kViewUpdate, issued(seenByBoth, 1, "PRODUCTION", day));
    EXPECT_TRUE(
        refusal(other, kViewUpdate, issued(seenByBoth, 1, "PRODUCTION", day)).contains(advice));
    EXPECT_EQ(issueCount(key), 1);
    // While one workstation's issue is not yet committed, the other is told so at once.
    Transaction pending(db, Transaction::Mode::ReadWrite);
    post(db, kViewUpdate, issued(receipt(key), 1, "PRODUCTION", day), &pending);
    EXPECT_TRUE(refusal(other, kViewUpdate, issued(receipt(key), 1, "PRODUCTION", day))
                    .contains("This receipt is being changed by another workstation. " + advice));
    pending.commit();
    EXPECT_EQ(issueCount(key), 2);
    other.detach();

    QMutex mutex;
    int recorded = 2, refused = 0;
    QStringList unexpected;
    auto workstation = [&] {
        Database conn;
        conn.attach(tmp.path(), TempDatabase::user(), TempDatabase::password());
        for (int i = 0; i < 100; ++i) {
            QVariantMap r;
            {
                Transaction tr(conn, Transaction::Mode::ReadOnly);
                tr.start();
                Statement st(conn);
                st.prepare(tr, QStringLiteral("SELECT * FROM  ITEMINSUMMARY(1,1) where KEYID=?"));
                st.setParam(0, key);
                st.open();
                if (st.fetch())
                    for (int c = 0; c < st.columns().size(); ++c)
                        r.insert(st.columns().at(c).alias.toUpper(), st.value(c));
                st.close();
                tr.commit();
            }
            QString error;
            try {
                post(conn, kViewUpdate, issued(r, 1, "PRODUCTION", day));
            } catch (const DbError &e) {
                error = e.message();
            }
            QMutexLocker lock(&mutex);
            if (error.isEmpty())
                ++recorded;
            else if (error.contains(advice))
                ++refused;
            else
                unexpected << error;
        }
        conn.detach();
    };
    std::thread first(workstation), second(workstation);
    first.join();
    second.join();

    EXPECT_TRUE(unexpected.isEmpty()) << qPrintable(unexpected.value(0));
    EXPECT_EQ(recorded + refused, 202);
    const QVariantMap r = receipt(key);
    EXPECT_DOUBLE_EQ(r.value("ISSUEQTY").toDouble(), recorded);
    EXPECT_EQ(issueCount(key), recorded);
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(ISSUEQTY) FROM ITEMOUT WHERE FKEYID=?", {key}).toDouble(),
                     recorded);
    const QVariantMap latest
        = row("SELECT FIRST 1 ISSUEQTY, ISSUETO, ISSUEDATE FROM ITEMOUT WHERE FKEYID=? "
              "ORDER BY KEYID DESC",
              {key});
    EXPECT_EQ(r.value("LASTISSUEDQTY").toDouble(), latest.value("ISSUEQTY").toDouble());
    EXPECT_EQ(r.value("LASTISSUEDTO"), latest.value("ISSUETO"));
    EXPECT_EQ(r.value("LASTISSUEDDATE"), latest.value("ISSUEDATE"));
}

// The view's own dataset sends back exactly what it read: an issue and a folder move of a fresh
// row pass the stale-row check, also with empty text columns and four-decimal figures.
TEST_F(StockTest, TheViewsDatasetIssuesFromAndMovesAFreshRow)
{
    const qlonglong key = insertReceipt("STEEL", 10, 2.1255, QDate(2024, 1, 10));
    exec("UPDATE ITEMIN SET DESCRIPTION1=NULL, RECFROM='', UOM=NULL WHERE KEYID=?", {key});
    Transaction readTr(db, Transaction::Mode::ReadOnly);
    Transaction writeTr(db, Transaction::Mode::ReadWrite);
    Dataset view(QStringLiteral("dtMainHdr"), db, readTr, writeTr);
    view.setStatements(QStringLiteral("SELECT * FROM ITEMINSUMMARY(1,1)"),
                       QStringLiteral("SELECT * FROM  ITEMINSUMMARY(1,1) where KEYID=:OLD_KEYID"),
                       QString(), kViewUpdate,
                       QStringLiteral("DELETE FROM ITEMIN WHERE KEYFOLDER=3"));
    view.open();
    ASSERT_TRUE(view.locate(QStringLiteral("KEYID"), key));
    view.setValue(QStringLiteral("ISSUEQTY"),
                  view.value(QStringLiteral("ISSUEQTY")).toDouble() + 3.333);
    view.setValue(QStringLiteral("LASTISSUEDQTY"), 3.333);
    view.setValue(QStringLiteral("LASTISSUEDTO"), QStringLiteral("CUST A"));
    view.setValue(QStringLiteral("LASTISSUEDDATE"), QDate(2024, 2, 1));
    view.post();
    EXPECT_DOUBLE_EQ(view.value(QStringLiteral("BALANCEQTY")).toDouble(), 6.667);
    EXPECT_EQ(issueCount(key), 1);
    view.setValue(QStringLiteral("KEYFOLDER"), 2);
    view.post();
    EXPECT_EQ(scalar("SELECT KEYFOLDER FROM ITEMIN WHERE KEYID=?", {key}).toInt(), 2);
    view.close();
}

TEST_F(StockTest, DeletingAnIssueReturnsItsQuantity)
{
    const qlonglong key = insertReceipt("STEEL", 10, 1, QDate(2024, 1, 10));
    post(db, kViewUpdate, issued(receipt(key), 4, "FIRST", QDate(2024, 2, 1)));
    post(db, kViewUpdate, issued(receipt(key), 5, "SECOND", QDate(2024, 2, 2)));
    const qlonglong last = scalar("SELECT MAX(KEYID) FROM ITEMOUT").toLongLong();
    exec(kIssueDelete, {last});
    QVariantMap r = receipt(key);
    EXPECT_DOUBLE_EQ(r.value("ISSUEQTY").toDouble(), 4);
    EXPECT_DOUBLE_EQ(r.value("LASTISSUEDQTY").toDouble(), 4);
    EXPECT_EQ(r.value("LASTISSUEDTO").toString(), "FIRST");
    // The refreshed row issues on as usual.
    post(db, kViewUpdate, issued(r, 6, "THIRD", QDate(2024, 2, 3)));
    EXPECT_DOUBLE_EQ(receipt(key).value("ISSUEQTY").toDouble(), 10);
    exec("DELETE FROM ITEMOUT WHERE FKEYID=?", {key});
    r = receipt(key);
    EXPECT_DOUBLE_EQ(r.value("ISSUEQTY").toDouble(), 0);
    EXPECT_DOUBLE_EQ(r.value("LASTISSUEDQTY").toDouble(), 0);
    EXPECT_TRUE(r.value("LASTISSUEDDATE").isNull());
}

TEST_F(StockTest, MaterialReceivingIssuesOldestStockFirst)
{
    const qlonglong newer = insertReceipt("STEEL", 5, 3, QDate(2024, 1, 10));
    post(db, kViewUpdate, issued(receipt(newer), 3, "X", QDate(2024, 1, 11))); // 2 left
    const qlonglong older = insertReceipt("STEEL", 4, 2, QDate(2024, 1, 5));
    const qlonglong newest = insertReceipt("STEEL", 10, 4, QDate(2024, 2, 1));
    const qlonglong archived = insertReceipt("STEEL", 100, 1, QDate(2023, 1, 1), 2);
    const qlonglong otherItem = insertReceipt("WIRE", 50, 1, QDate(2023, 1, 1));

    const qlonglong wo = insertWorkOrder("CHAIR", 10);
    const int woNo = scalar("SELECT WORKORDERNO FROM WORKORDERHDR WHERE KEYID=?", {wo}).toInt();
    const qlonglong trans
        = insertTransaction(wo, 10, "CUT", 10, at("2024-03-01 08:00"), 1, "Hours");
    // The material receiving panel's insert.
    const QString receive = QStringLiteral(
        "INSERT INTO WORKORDERDETMAT(KEYID,FKEYID,MATINDATETIME,ITEMCODE, DESCRIPTION1,"
        "DESCRIPTION2,UOM,RATE,MATINQTY,MATINCOST,JOBNO,USERTXTFIELD1,USERNUMFIELD1,USERID) "
        "VALUES(?,?,?,?,?, ?,?,?,?,?,?,?,?,?) ");
    auto receiveMaterial = [&](double qty, double rate) {
        const qlonglong key = nextKey();
        exec(receive,
             {key, trans, at("2024-03-01 09:00"), "STEEL", "Steel", "", "KG", rate, qty, rate * qty,
              1, "", 0, "ADMIN"});
        return key;
    };
    auto balances = [&] {
        QList<double> out;
        for (qlonglong k : {older, newer, newest, archived, otherItem})
            out << receipt(k).value("BALANCEQTY").toDouble();
        return out;
    };

    const qlonglong first = receiveMaterial(9, 2.5);
    EXPECT_EQ(balances(), QList<double>({0, 0, 7, 100, 50}));
    const QList<QVariantMap> issues = rows("SELECT FKEYID, ISSUEQTY, ISSUETO, TRANTYPE, "
                                           "OTHERKEYID, ISSUEDATE FROM ITEMOUTSUMMARY(1,3) "
                                           "WHERE OTHERKEYID=? ORDER BY KEYID",
                                           {first});
    ASSERT_EQ(issues.size(), 3);
    const QList<QPair<qlonglong, double>> taken = {{older, 4}, {newer, 2}, {newest, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(issues[i].value("FKEYID").toLongLong(), taken[i].first) << i;
        EXPECT_DOUBLE_EQ(issues[i].value("ISSUEQTY").toDouble(), taken[i].second) << i;
        EXPECT_EQ(issues[i].value("TRANTYPE").toString(), "Production");
        EXPECT_EQ(issues[i].value("ISSUETO").toString(), QStringLiteral("WO %1").arg(woNo));
        EXPECT_EQ(issues[i].value("ISSUEDATE").toDate(), QDate(2024, 3, 1));
    }
    // More than stock holds is refused with what is there (the archived receipt does not
    // count), and nothing is issued; what is there can be received.
    try {
        receiveMaterial(20, 1);
        ADD_FAILURE() << "receiving more than stock holds must be refused";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains("Only 7.00 of STEEL is in stock"))
            << qPrintable(e.message());
    }
    EXPECT_EQ(balances(), QList<double>({0, 0, 7, 100, 50}));
    const qlonglong second = receiveMaterial(7, 1);
    EXPECT_EQ(balances(), QList<double>({0, 0, 0, 100, 50}));
    EXPECT_DOUBLE_EQ(
        scalar("SELECT TOTMATCOST FROM WORKORDERDET WHERE KEYID=?", {trans}).toDouble(), 29.5);

    // Production's issues go only with their material receipt.
    const qlonglong issueKey
        = scalar("SELECT MIN(KEYID) FROM ITEMOUT WHERE OTHERKEYID=?", {first}).toLongLong();
    EXPECT_THROW(exec(kIssueDelete, {issueKey}), DbError);
    exec("DELETE FROM WORKORDERDETMAT WHERE KEYID=?", {first});
    EXPECT_EQ(balances(), QList<double>({4, 2, 3, 100, 50}));
    exec("DELETE FROM WORKORDERDETMAT WHERE KEYID=?", {second});
    EXPECT_EQ(balances(), QList<double>({4, 2, 10, 100, 50}));
    EXPECT_DOUBLE_EQ(
        scalar("SELECT TOTMATCOST FROM WORKORDERDET WHERE KEYID=?", {trans}).toDouble(), 0);
}

} // namespace
