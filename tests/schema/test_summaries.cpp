// The trading and stock summaries, with figures worked out by hand.
#include "tests/schema/schemafixture.h"

using namespace kx;
using kx::test::SchemaTest;

namespace {

// Builds on SchemaTest's database. SetUp loads the shared documents, the helpers below write more
// rows, and the checks read result rows by column name.
class SummaryTest : public SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // ACME is in folder 1 as RETAIL and in folder 3 as OLD. The sales summary expects RETAIL
        // for 5001, so it must take folder 1's customer row.
        exec("INSERT INTO CUSTOMER (CUSTOMERNAME, GROUPING, KEYFOLDER) VALUES ('ACME', 'RETAIL', "
             "1)");
        exec("INSERT INTO CUSTOMER (CUSTOMERNAME, GROUPING, KEYFOLDER) VALUES ('ACME', 'OLD', 3)");
        exec(
            "INSERT INTO SUPPLIER (SUPPLIERNAME, GROUPING, KEYFOLDER) VALUES ('MILL', 'LOCAL', 1)");
        // Invoice 5001: three lines, all the percentages, shipping fee, deposit and a payment.
        header(5001, 200, 1, "2024-03-15", 6, QVariant(), 10, 5, 20, 30, 50);
        // Header 5001 has tax1 6, tax2 empty, VAT 10, discount 5, shipping 20, deposit 30 and paid
        // 50. Its three lines add up to a gross of 195.0682.
        line(5001, 10, 3, 10, 5); // 30 + 3 - 1.5            = 31.5
        line(5001, 100, 1, 0, 0); //                          = 100
        line(5001, 19.99, 3, 6, 0); // 59.97 + 3.5982           = 63.5682
        // Invoice 5002: the editor's example (gross 100 -> net 101).
        header(5002, 200, 1, "2024-04-01", 6, QVariant(), 10, 5, 20, 30, 0);
        // The line's tax and discount are empty and count as zero, so gross is 100 and net is 100
        // x 1.11 + 20 - 30 = 101.
        line(5002, 100, 1, QVariant(), QVariant());
        // Invoice 5003, archived, without lines.
        header(5003, 200, 2, "2024-04-02", 0, 0, 0, 0, 15, 5, 0);
        // Cash bill 5004: one line with tax 6 on 100.
        header(5004, 100, 1, "2024-05-20", 0, 0, 0, 0, 0, 0, QVariant());
        // Tag 100 marks a cash bill. Its paid amount is left empty, yet the summary reports it as
        // paid in full.
        line(5004, 100, 1, 6, 0);
        // Payment 6001: 100 + 6 % and 50.50.
        exec("INSERT INTO PAYHDR (KEYID, PAYNO, PAYDATE, SUPPLIERNAME, PAYTYPE, PAYMETHOD, "
             "KEYFOLDER) VALUES (6001, 'P1', '2024-06-30', 'MILL', 'Purchases', 'CHEQUE', 1)");
        // D1 is 100 plus 6 % = 106 and D2 has no tax, so payment 6001 totals 156.5.
        exec("INSERT INTO PAYDET (FKEYID, DOCNO, AMOUNT, TAX1) VALUES (6001, 'D1', 100, 6)");
        exec("INSERT INTO PAYDET (FKEYID, DOCNO, AMOUNT, TAX1) VALUES (6001, 'D2', 50.5, NULL)");
        // Payment 6002 has no supplier and no details, yet the summaries still list it.
        exec("INSERT INTO PAYHDR (KEYID, PAYNO, PAYDATE, KEYFOLDER) "
             "VALUES (6002, 'P2', '2024-07-01', 1)");
    }
    // Writes a header for customer ACME, salesperson JOE, shipped By Sea three days after the
    // invoice date. The percentages and amounts are QVariant so a case can leave any of them
    // empty.
    void header(int key,
                int tag,
                int folder,
                const char *date,
                const QVariant &tax1,
                const QVariant &tax2,
                const QVariant &vat,
                const QVariant &discount,
                const QVariant &shipping,
                const QVariant &deposit,
                const QVariant &paid)
    {
        exec("INSERT INTO INVOICEHDR (KEYID, TAG, KEYFOLDER, INVDATE, SHIPDATE, CUSTOMERNAME, "
             "SALESPERSON, SHIPVIA, TAX1, TAX2, VATTAX, DISCOUNT, SHIPPINGFEE, DEPOSIT, PAIDAMT) "
             "VALUES (?, ?, ?, ?, ?, 'ACME', 'JOE', 'By Sea', ?, ?, ?, ?, ?, ?, ?)",
             {key, tag, folder, QDate::fromString(QLatin1String(date), Qt::ISODate),
              QDate::fromString(QLatin1String(date), Qt::ISODate).addDays(3), tax1, tax2, vat,
              discount, shipping, deposit, paid});
    }
    // Price times qty is the line's gross, and tax and disc are percentages of it. For example, 10
    // x 3 with 10 and 5 gives 30 + 3 - 1.5 = 31.5.
    void line(int invoice, double price, double qty, const QVariant &tax, const QVariant &disc)
    {
        exec("INSERT INTO INVOICEDET (FKEYID, ITEMCODE, UNITPRICE, UNIT, TAX1, DISCOUNT) "
             "VALUES (?, 'IT', ?, ?, ?, ?)",
             {invoice, price, qty, tax, disc});
    }
    // The 1e-9 tolerance means a summary must return amounts already rounded to cents. A failure
    // names the row's KEYID and the column.
    static void expectFigures(const QVariantMap &r, const QList<QPair<const char *, double>> &f)
    {
        for (const auto &e : f)
            EXPECT_NEAR(r.value(e.first).toDouble(), e.second, 1e-9)
                << r.value("KEYID").toLongLong() << " " << e.first;
    }
    // Returns the first row with that KEYID. When no row has it, the result is an empty map whose
    // columns read as 0 or empty.
    QVariantMap byKey(const QList<QVariantMap> &all, qlonglong key)
    {
        for (const QVariantMap &r : all)
            if (r.value("KEYID").toLongLong() == key)
                return r;
        return {};
    }
};

TEST_F(SummaryTest, InvoiceSummaryShowsTheEditorsFigures)
{
    // The arguments are folder from, folder to and document tag. Folder 1 with tag 200 leaves out
    // 5003 (folder 2) and cash bill 5004 (tag 100).
    const QList<QVariantMap> invoices = rows("SELECT * FROM INVOICESUMMARY(1,1,200)");
    // Each percentage applies to the gross, so 5001's tax1 is 195.0682 x 0.06 = 11.704092, shown
    // as 11.70. The balance is net less the paid 50, because the deposit is already taken off the
    // net.
    EXPECT_EQ(invoices.size(), 2) << "the default folder's invoices only";
    // 195.0682 gross; net = 195.0682 x (1 + 0.06 + 0.10 - 0.05) + 20 - 30 = 206.525702
    expectFigures(byKey(invoices, 5001),
                  {{"AMOUNT", 195.07},
                   {"TAX1AMOUNT", 11.70},
                   {"TAX2AMOUNT", 0},
                   {"VATAMOUNT", 19.51},
                   {"DISCOUNTAMOUNT", 9.75},
                   {"NETAMOUNT", 206.53},
                   {"TOTALPAID", 50},
                   {"BALANCE", 156.53},
                   {"INVMONTH", 3},
                   {"INVYEAR", 2024},
                   {"SHIPMONTH", 3}});
    expectFigures(byKey(invoices, 5002),
                  {{"AMOUNT", 100}, {"NETAMOUNT", 101}, {"TOTALPAID", 0}, {"BALANCE", 101}});

    // Widening to folders 1 to 3 adds 5003, which has no lines: gross 0, and net is shipping 15
    // less deposit 5 = 10.
    const QList<QVariantMap> all = rows("SELECT * FROM INVOICESUMMARY(1,3,200)");
    EXPECT_EQ(all.size(), 3);
    expectFigures(byKey(all, 5003), {{"AMOUNT", 0}, {"NETAMOUNT", 10}, {"BALANCE", 10}});

    // Only cash bill 5004 has tag 100: its line gives 100 + 6 % = 106, all counted as paid.
    const QList<QVariantMap> cash = rows("SELECT * FROM INVOICESUMMARY(1,1,100)");
    ASSERT_EQ(cash.size(), 1);
    expectFigures(
        cash.first(),
        {{"KEYID", 5004}, {"AMOUNT", 106}, {"NETAMOUNT", 106}, {"TOTALPAID", 106}, {"BALANCE", 0}});
}

TEST_F(SummaryTest, PrintInvoiceGivesALineRowOrOneRowPerDocument)
{
    // There is one row per invoice line, or one row with a null LINEKEYID for an invoice without
    // lines.
    const QList<QVariantMap> lines
        = rows("SELECT * FROM printinvoice(1,3,200) ORDER BY KEYID, LINEKEYID");
    ASSERT_EQ(lines.size(), 5); // three lines of 5001, one of 5002, one row for 5003
    // Each line row repeats its header's net and the header's TAX1. The line's own rate comes back
    // as LINETAX1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].value("KEYID").toLongLong(), 5001);
        EXPECT_NEAR(lines[i].value("NETAMOUNT").toDouble(), 206.53, 1e-9);
        EXPECT_DOUBLE_EQ(lines[i].value("TAX1").toDouble(), 6) << "the header's tax";
    }
    expectFigures(lines[0],
                  {{"UNITPRICE", 10},
                   {"UNIT", 3},
                   {"LINETAX1", 10},
                   {"LINEDISCOUNT", 5},
                   {"LINEAMOUNT", 31.5}});
    // The third line, 59.97 + 3.5982 = 63.5682, is rounded to 63.57.
    EXPECT_NEAR(lines[2].value("LINEAMOUNT").toDouble(), 63.57, 1e-9);
    EXPECT_EQ(lines[4].value("KEYID").toLongLong(), 5003);
    EXPECT_TRUE(lines[4].value("LINEKEYID").isNull());
    // The tag filter applies here too: tag 100 gives only cash bill 5004's single line.
    EXPECT_EQ(rows("SELECT * FROM printinvoice(1,1,100)").size(), 1);
}

TEST_F(SummaryTest, PaymentSummaryAndPrintPayment)
{
    const QList<QVariantMap> pays = rows("SELECT * FROM PAYMENTSUMMARY(1,1)");
    ASSERT_EQ(pays.size(), 2);
    const QVariantMap p = byKey(pays, 6001);
    // The amount sums the details with their tax (106 + 50.5 = 156.5). Month and year come from
    // PAYDATE, and GROUPING comes from supplier MILL.
    expectFigures(p, {{"AMOUNT", 156.5}, {"PAYMONTH", 6}, {"PAYYEAR", 2024}});
    EXPECT_EQ(p.value("GROUPING").toString(), "LOCAL");
    // With no details, 6002's amount reads 0.
    EXPECT_EQ(byKey(pays, 6002).value("AMOUNT").toDouble(), 0);

    const QList<QVariantMap> lines
        = rows("SELECT * FROM printpayment(1,1) ORDER BY KEYID, LINEKEYID");
    // The query gives two detail rows for 6001 and one row with a null DOCNO for 6002, which has
    // no details.
    ASSERT_EQ(lines.size(), 3);
    // LINETOTAL is one line's amount with its tax. TOTALAMOUNT repeats the payment's whole 156.5
    // on each line.
    expectFigures(lines[0],
                  {{"AMOUNT", 100}, {"TAX1", 6}, {"LINETOTAL", 106}, {"TOTALAMOUNT", 156.5}});
    EXPECT_EQ(lines[1].value("DOCNO").toString(), "D2");
    EXPECT_EQ(lines[2].value("KEYID").toLongLong(), 6002);
    EXPECT_TRUE(lines[2].value("DOCNO").isNull());
}

// A line's percentages apply with the full stored rate, in the invoice and payment summaries
// and in the printed lines alike. The old way cut the rate to four decimals first (6.125 %
// became 6.12 %); the last case is a line large enough to overflow exact arithmetic done
// naively.
TEST_F(SummaryTest, LinePercentagesUseTheFullRate)
{
    struct Case
    {
        const char *what;
        double price;
        double qty;
        QVariant tax;
        QVariant discount;
        double amount;
    };
    // 6.125 % of 1,000 is 61.25. 0.0625 % of 1,000 is 0.625, and 999.375 rounds up to 999.38. The
    // large line is 12,345,678,912 + 1,524,148,135.759872 - 185,185,183.68 =
    // 13,684,641,864.079872.
    const Case cases[] = {
        {"6.125 % tax on 1,000.00", 1000, 1, 6.125, QVariant(), 1061.25},
        {"0.0625 % discount on 1,000.00", 1000, 1, QVariant(), 0.0625, 999.38},
        {"both on 59.97", 19.99, 3, 6.125, 2.5, 62.14}, // 59.97 + 3.6731625 - 1.49925
        {"a large line", 123456789.12, 100, 12.3456, 1.5, 13684641864.08},
    };
    int key = 7001;
    for (const Case &c : cases) {
        // All header percentages, shipping, deposit and paid are 0, so the net must equal the line
        // amount.
        header(key, 200, 1, "2024-08-01", 0, 0, 0, 0, 0, 0, 0);
        line(key, c.price, c.qty, c.tax, c.discount);
        // Filtering on KEYID picks this case out of a summary that also holds 5001, 5002 and the
        // earlier cases.
        const QVariantMap sum = row("SELECT * FROM INVOICESUMMARY(1,1,200) WHERE KEYID=?", {key});
        EXPECT_DOUBLE_EQ(sum.value("AMOUNT").toDouble(), c.amount) << c.what;
        EXPECT_DOUBLE_EQ(sum.value("NETAMOUNT").toDouble(), c.amount) << c.what;
        EXPECT_DOUBLE_EQ(
            scalar("SELECT LINEAMOUNT FROM printinvoice(1,1,200) WHERE KEYID=?", {key}).toDouble(),
            c.amount)
            << c.what;
        ++key;
    }
    // A payment detail at the same 6.125 % must give 1061.25 in both payment queries.
    exec("INSERT INTO PAYHDR (KEYID, PAYNO, PAYDATE, KEYFOLDER) VALUES (6003, 'P3', "
         "'2024-08-01', 1)");
    exec("INSERT INTO PAYDET (FKEYID, DOCNO, AMOUNT, TAX1) VALUES (6003, 'D3', 1000, 6.125)");
    EXPECT_DOUBLE_EQ(scalar("SELECT AMOUNT FROM PAYMENTSUMMARY(1,1) WHERE KEYID=6003").toDouble(),
                     1061.25);
    EXPECT_DOUBLE_EQ(scalar("SELECT LINETOTAL FROM printpayment(1,1) WHERE KEYID=6003").toDouble(),
                     1061.25);
}

TEST_F(SummaryTest, FinalAndSalesSummaries)
{
    // Folder 1 holds 5001, 5002, cash bill 5004 and payments 6001 and 6002. 5003, in folder 2, is
    // left out.
    const QList<QVariantMap> final = rows("SELECT * FROM finalsummary(1,1)");
    ASSERT_EQ(final.size(), 5);
    struct Doc
    {
        qlonglong key;
        const char *type;
        double net;
        double balance;
        int month;
    };
    // Payments show a negative net and a balance of 0, and a cash bill's balance is 0. Months come
    // from each document's date; for example, 6002's 2024-07-01 gives 7.
    const Doc docs[] = {
        {5001, "Invoice", 206.53, 156.53, 3}, {5002, "Invoice", 101, 101, 4},
        {5004, "Cash Bill", 106, 0, 5},       {6001, "Payment", -156.5, 0, 6},
        {6002, "Payment", 0, 0, 7},
    };
    for (const Doc &d : docs) {
        const QVariantMap r = byKey(final, d.key);
        EXPECT_EQ(r.value("DOCTYPE").toString(), QString::fromLatin1(d.type)) << d.key;
        expectFigures(r,
                      {{"NETAMOUNT", d.net},
                       {"BALANCE", d.balance},
                       {"DOCMONTH", d.month},
                       {"DOCYEAR", 2024},
                       {"KEYFOLDER", 1}});
    }
    // For a payment, DOCNO is its PAYNO.
    EXPECT_EQ(byKey(final, 6001).value("DOCNO").toString(), "P1");

    // Folders 1 to 3 give the four invoices and cash bills, 5001 to 5004, and no payments.
    const QList<QVariantMap> sales = rows("SELECT * FROM salessummary(1,3)");
    ASSERT_EQ(sales.size(), 4);
    const QVariantMap s = byKey(sales, 5001);
    EXPECT_EQ(s.value("DOCTYPE").toString(), "Invoice");
    EXPECT_EQ(s.value("SALESPERSON").toString(), "JOE");
    EXPECT_EQ(s.value("CUSTOMERNAME").toString(), "ACME");
    EXPECT_EQ(s.value("GROUPING").toString(), "RETAIL") << "the default-folder customer's";
    EXPECT_EQ(s.value("SHIPVIA").toString(), "By Sea");
    // SHIPDATE is the invoice date plus the three days that header adds.
    EXPECT_EQ(s.value("SHIPDATE").toDate(), QDate(2024, 3, 18));
    expectFigures(s, {{"NETAMOUNT", 206.53}, {"BALANCE", 156.53}, {"SHIPMONTH", 3}});
    EXPECT_EQ(byKey(sales, 5004).value("DOCTYPE").toString(), "Cash Bill");
}

TEST_F(SummaryTest, ReceiptsAndIssues)
{
    exec("INSERT INTO ITEM (ITEMCODE, ITEMTYPE, ITEMCATEGORY, KEYFOLDER) "
         "VALUES ('STEEL', 'RAW', 'METAL', 1)");
    // The receipt is 10 units of STEEL at 2.5, and 4 of them are then marked as issued to SHOP.
    const qlonglong key = insertReceipt("STEEL", 10, 2.5, QDate(2024, 1, 10));
    exec("UPDATE ITEMIN SET ISSUEQTY=4, INSERTCHILD='Y', LASTISSUEDQTY=4, LASTISSUEDTO='SHOP', "
         "LASTISSUEDDATE='2024-02-03' WHERE KEYID=?",
         {key});
    // Amounts are quantity times price: received 10 x 2.5 = 25, issued 4 x 2.5 = 10, leaving a
    // balance of 6 units worth 15.
    const QVariantMap r = row("SELECT * FROM ITEMINSUMMARY(1,1)");
    EXPECT_EQ(r.value("KEYID").toLongLong(), key);
    expectFigures(r,
                  {{"RECQTY", 10},
                   {"ISSUEQTY", 4},
                   {"BALANCEQTY", 6},
                   {"RECAMOUNT", 25},
                   {"ISSUEAMOUNT", 10},
                   {"BALANCEAMOUNT", 15},
                   {"RECMONTH", 1},
                   {"RECYEAR", 2024},
                   {"KEYFOLDER", 1}});
    EXPECT_EQ(r.value("ITEMTYPE").toString(), "RAW");
    EXPECT_EQ(r.value("ITEMCATEGORY").toString(), "METAL");
    EXPECT_EQ(r.value("TRANTYPE").toString(), "Inventory");
    // The issue row links to its receipt through FKEYID. Its quantity, month and recipient come
    // from the LASTISSUED columns.
    const QVariantMap i = row("SELECT * FROM ITEMOUTSUMMARY(1,1)");
    EXPECT_EQ(i.value("FKEYID").toLongLong(), key);
    expectFigures(i, {{"ISSUEQTY", 4}, {"ISSUEAMOUNT", 10}, {"ISSUEMONTH", 2}, {"UNITPRICE", 2.5}});
    EXPECT_EQ(i.value("ISSUETO").toString(), "SHOP");
    EXPECT_EQ(i.value("ITEMCATEGORY").toString(), "METAL");
    // The issue summary filters by the receipt's folder, so moving the receipt to folder 2 moves
    // its issue with it.
    exec("UPDATE ITEMIN SET KEYFOLDER=2 WHERE KEYID=?", {key});
    EXPECT_TRUE(rows("SELECT * FROM ITEMOUTSUMMARY(1,1)").isEmpty())
        << "issues follow their receipt";
    EXPECT_EQ(rows("SELECT * FROM ITEMOUTSUMMARY(2,2)").size(), 1);
}

} // namespace
