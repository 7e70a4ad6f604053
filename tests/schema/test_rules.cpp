// Rules the database keeps on insert and delete: keys, document numbers, the status of a new
// work order, users and passwords, and detail rows that go with their header.
#include "data/cipher.h"
#include "tests/schema/schemafixture.h"

using namespace kx;
using kx::test::SchemaTest;

namespace {

class RulesTest : public SchemaTest
{
};

TEST_F(RulesTest, KeysComeFromOneGenerator)
{
    exec("INSERT INTO CUSTOMER (CUSTOMERNAME, KEYFOLDER) VALUES ('A', 1)");
    exec("INSERT INTO ITEM (ITEMCODE, KEYFOLDER) VALUES ('B', 1)");
    // The report view's insert of a new title, with an empty key.
    exec("INSERT INTO RPTHEADER(KEYID,RPTNAME,DEFAULTRPT,GROUPING,KEYFOLDER,SYSTEMRPT)  "
         "VALUES(?,'Untitled',0,'NEW',1,0)",
         {QVariant()});
    const qlonglong customer = scalar("SELECT KEYID FROM CUSTOMER").toLongLong();
    const qlonglong item = scalar("SELECT KEYID FROM ITEM").toLongLong();
    const qlonglong title
        = scalar("SELECT KEYID FROM RPTHEADER WHERE RPTNAME='Untitled'").toLongLong();
    EXPECT_GT(customer, 1300);
    EXPECT_EQ(item, customer + 1);
    EXPECT_EQ(title, item + 1);
    // A key drawn by the program is kept.
    const qlonglong drawn = nextKey();
    exec("INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME, KEYFOLDER) VALUES (?, 'S', 1)", {drawn});
    EXPECT_EQ(scalar("SELECT KEYID FROM SUPPLIER").toLongLong(), drawn);
}

TEST_F(RulesTest, DocumentNumbersComeFromTheirGenerators)
{
    // The editors' own insert statements, with an empty number; "SET GENERATOR" as the
    // document-number button sends it.
    const QString invoice = "INSERT INTO INVOICEHDR(KEYID, INVOICENO,INVDATE,TERMS,KEYFOLDER,TAG)"
                            "  VALUES(?,?,'TODAY',0,1,%1) ";
    auto newInvoice = [&](int tag, const QVariant &number) {
        const qlonglong key = nextKey();
        exec(invoice.arg(tag), {key, number});
        return scalar("SELECT INVOICENO FROM INVOICEHDR WHERE KEYID=?", {key}).toString();
    };
    auto newPayment = [&] {
        const qlonglong key = nextKey();
        exec("INSERT INTO PAYHDR(KEYID, PAYNO,PAYDATE,KEYFOLDER,PAYMETHOD)  "
             "VALUES(?,?,'TODAY',1,'CASH') ",
             {key, QString()});
        return scalar("SELECT PAYNO FROM PAYHDR WHERE KEYID=?", {key}).toString();
    };
    EXPECT_EQ(newInvoice(200, QString()), "1");
    EXPECT_EQ(newInvoice(200, QVariant()), "2");
    EXPECT_EQ(newInvoice(100, QString()), "1") << "cash bills have their own numbers";
    exec("SET GENERATOR INVOICENO_GEN TO 1000");
    EXPECT_EQ(newInvoice(200, QString()), "1001");
    EXPECT_EQ(newInvoice(100, QString()), "2");
    EXPECT_EQ(newInvoice(200, QStringLiteral("INV-77")), "INV-77") << "a given number is kept";
    EXPECT_EQ(newPayment(), "1");
    exec("SET GENERATOR PAYMENTNO_GEN TO 41");
    EXPECT_EQ(newPayment(), "42");

    exec("SET GENERATOR WORKORDERNO_GEN TO 500");
    exec("SET GENERATOR JOBNO_GEN TO 7");
    const qlonglong wo = insertWorkOrder("CHAIR", 3);
    const QVariantMap r
        = row("SELECT WORKORDERNO, JOBNO, WOSTATUS FROM WORKORDERHDR WHERE KEYID=?", {wo});
    EXPECT_EQ(r.value("WORKORDERNO").toInt(), 501);
    EXPECT_EQ(r.value("JOBNO").toInt(), 8);
    EXPECT_EQ(r.value("WOSTATUS").toString(), "ON QUEUE");
}

TEST_F(RulesTest, UsersAndPasswords)
{
    // A user made in the user list has no password yet: the empty one.
    exec("INSERT INTO USERMAIN (KEYID, USERID, USERNAME, USERLEVEL, KEYFOLDER) "
         "VALUES (3001, 'clerk', 'Clerk', 1, 1)");
    EXPECT_EQ(scalar("SELECT USERID FROM USERMAIN WHERE KEYID=3001").toString(), "CLERK");

    auto valid = [&](const QString &user, const QString &password) {
        const QVariantMap r = call("USERVALID", {user, EncipherPassword(password)});
        return qMakePair(r.value("RETVAL").toInt() > 0, r.value("USERLEVEL").toInt());
    };
    auto change = [&](const QString &user, const QString &oldPw, const QString &newPw) {
        return call("CHANGEPASS", {user, EncipherPassword(oldPw), EncipherPassword(newPw)})
            .value("RETVAL")
            .toInt();
    };
    struct Login
    {
        const char *user;
        const char *password;
        bool ok;
        int level;
    };
    const Login before[] = {
        {"ADMIN", "KXADMIN", true, 9},
        {"ADMIN", "KXADMIN1", false, 0},
        {"ADMIN", "", false, 0},
        {"NOBODY", "KXADMIN", false, 0},
        {"", "", false, 0},
        {"CLERK", "", true, 1},
        {"CLERK", "X", false, 0},
    };
    for (const Login &l : before)
        EXPECT_EQ(valid(l.user, l.password), qMakePair(l.ok, l.level))
            << l.user << "/" << l.password;

    EXPECT_EQ(change("CLERK", "WRONG", "NEW1"), 0);
    EXPECT_TRUE(valid("CLERK", "").first) << "a refused change stores nothing";
    EXPECT_GT(change("CLERK", "", "NEW1"), 0);
    EXPECT_GT(change("ADMIN", "KXADMIN", "BOSS"), 0);
    const Login after[] = {
        {"CLERK", "NEW1", true, 1},
        {"CLERK", "", false, 0},
        {"ADMIN", "BOSS", true, 9},
        {"ADMIN", "KXADMIN", false, 0},
    };
    for (const Login &l : after)
        EXPECT_EQ(valid(l.user, l.password), qMakePair(l.ok, l.level))
            << l.user << "/" << l.password;

    // An empty new password stores the empty text.
    EXPECT_GT(change("CLERK", "NEW1", ""), 0);
    EXPECT_TRUE(valid("CLERK", "").first);
    // Deleting a user takes its password with it.
    exec("DELETE FROM USERMAIN WHERE KEYID=3001");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM USERSECRET WHERE USERKEYID=3001").toInt(), 0);
}

// Emptying the recycle bin ("DELETE FROM %s WHERE KEYFOLDER=3") takes the detail rows of the
// deleted headers with it and leaves the others.
TEST_F(RulesTest, DetailRowsGoWithTheirHeader)
{
    for (int folder : {1, 3}) {
        const int k = folder * 1000 + 10000; // keys of this folder's rows: k, k+1, ...
        exec("INSERT INTO INVOICEHDR (KEYID, TAG, KEYFOLDER) VALUES (?, 200, ?)", {k, folder});
        exec("INSERT INTO INVOICEDET (FKEYID, UNITPRICE, UNIT) VALUES (?, 1, 1)", {k});
        exec("INSERT INTO PAYHDR (KEYID, KEYFOLDER) VALUES (?, ?)", {k + 1, folder});
        exec("INSERT INTO PAYDET (FKEYID, AMOUNT) VALUES (?, 5)", {k + 1});
        exec("INSERT INTO PROCESS (KEYID, PROCESSID, KEYFOLDER) VALUES (?, 'P', ?)",
             {k + 2, folder});
        exec("INSERT INTO PROCESSMATRELATION (FKEYID, ITEMCODE) VALUES (?, 'M')", {k + 2});
        exec("INSERT INTO RPTHEADER (KEYID, RPTNAME, KEYFOLDER) VALUES (?, 'R', ?)",
             {k + 3, folder});
        exec("INSERT INTO RPTDETAIL (RPTHEADERKEYID, RPTNAME) VALUES (?, 'L')", {k + 3});
        const qlonglong receipt = insertReceipt("STEEL", 10, 1, QDate(2024, 1, 1));
        exec("UPDATE ITEMIN SET ISSUEQTY=2, INSERTCHILD='Y', LASTISSUEDQTY=2, "
             "LASTISSUEDTO='X', LASTISSUEDDATE='2024-01-02' WHERE KEYID=?",
             {receipt});
        exec("UPDATE ITEMIN SET KEYFOLDER=? WHERE KEYID=?", {folder, receipt});
        const qlonglong wo = insertWorkOrder("CHAIR", 1);
        insertFlow(wo, 10, "CUT", 1, "Hours", 1, "N");
        exec("INSERT INTO WORKORDERPROCMAT (FKEYID, PROCESSSQN, PROCESSID, ITEMCODE) "
             "VALUES (?, 10, 'CUT', 'M')",
             {wo});
        const qlonglong trans
            = insertTransaction(wo, 10, "CUT", 1, at("2024-05-01 08:00"), 1, "Hours");
        const qlonglong out = endProcess(trans, at("2024-05-01 09:00"), 1, "In Process");
        exec("INSERT INTO WORKORDERDETOUTCHILD (FKEYID, CHILDINDATETIME) VALUES (?, ?)",
             {out, at("2024-05-02 08:00")});
        exec("INSERT INTO WORKORDERDETMAT (FKEYID, ITEMCODE, MATINQTY, RATE) "
             "VALUES (?, 'NONE', 1, 1)",
             {trans});
        exec("UPDATE WORKORDERHDR SET KEYFOLDER=? WHERE KEYID=?", {folder, wo});
    }
    for (const char *table :
         {"INVOICEHDR", "PAYHDR", "PROCESS", "RPTHEADER", "ITEMIN", "WORKORDERHDR"})
        exec(QStringLiteral("DELETE FROM %1 WHERE KEYFOLDER=3").arg(QLatin1String(table)));

    struct Count
    {
        const char *table;
        int left;
    };
    const Count counts[] = {
        {"INVOICEDET", 1},
        {"PAYDET", 1},
        {"PROCESSMATRELATION", 1},
        {"RPTDETAIL", 1},
        {"ITEMOUT", 1},
        {"WORKORDERPROCESSFLOW", 1},
        {"WORKORDERPROCMAT", 1},
        {"WORKORDERDET", 1},
        {"WORKORDERDETOUT", 1},
        {"WORKORDERDETOUTCHILD", 1},
        {"WORKORDERDETMAT", 1},
    };
    for (const Count &c : counts)
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table))).toInt(),
            c.left)
            << c.table;
}

} // namespace
