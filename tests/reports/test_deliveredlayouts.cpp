// The delivered system layouts: every built-in slot and summary title of a new database printed
// headless over sample documents, the text of each PDF checked, the invoice's totals against the
// database's own summary, and the invoice exported to the other formats and read back by readers
// that are not ours. Set KX_ARTIFACTS_DIR to keep the files for looking at them.
#include "data/fbclient.h"
#include "data/formatstring.h"
#include "data/numtoletters.h"
#include "data/schemainstaller.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/scriptfunctions.h"
#include "reports/engine/tool/storedreport.h"
#include "tests/support/exportreaders.h"
#include "tests/support/pdffiles.h"
#include "tests/support/tempdatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <memory>

using namespace kx;
using kx::test::pdfPageCountOfFile;
using kx::test::pdfText;
using kx::test::TempDatabase;

namespace {

// Draws a 240×160 picture on a transparent background: a rounded rectangle, a circle and three
// bars. It returns the picture encoded as PNG bytes held in memory, which `SetUpTestSuite` stores
// as the company logo.
QByteArray logoPng()
{
    QImage img(240, 160, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x14, 0x42, 0x7a));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 240, 160), 24, 24);
    p.setBrush(QColor(0xf0, 0xa0, 0x30));
    p.drawEllipse(QRectF(24, 36, 88, 88));
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(132, 44 + i * 30, 84, 14));
    // Painting is ended before the image is encoded, so the saved PNG holds every shape drawn
    // above.
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

// All tests of the suite share one database, built once in `SetUpTestSuite`. Each test gets its
// own temporary folder for output.
class DeliveredLayouts : public ::testing::Test
{
protected:
    // If `sample_documents.sql` cannot be opened, the assertion returns here before the logo is
    // set, and the tests then run against a database without the sample documents.
    static void SetUpTestSuite()
    {
        db = new TempDatabase;
        db->createWithSchema();
        Database conn;
        conn.attach(db->path(), TempDatabase::user(), TempDatabase::password());
        QFile f(TempDatabase::sourceDir() + QStringLiteral("/tests/reports/sample_documents.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        SchemaInstaller::runScript(conn, QString::fromUtf8(f.readAll()),
                                   QStringLiteral("sample_documents.sql"));
        Transaction tr(conn, Transaction::Mode::ReadWrite);
        tr.start();
        Statement st(conn);
        // Only the company row with `KEYID` 1 gets the logo. The HTML export test later looks for
        // that logo as an inline PNG.
        st.prepare(tr, QStringLiteral("UPDATE COMPANY SET LOGO = ? WHERE KEYID = 1"));
        st.setParam(0, logoPng());
        st.execute();
        st.close();
        tr.commit();
        conn.detach();
    }
    // Runs once after the last test of the suite, so every test sees the same sample data.
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    // When `KX_ARTIFACTS_DIR` is set and can be created, the files are written there and stay
    // after the run. Otherwise they go to `dir`, which is removed with the fixture.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString keep = qEnvironmentVariable("KX_ARTIFACTS_DIR");
        if (!keep.isEmpty() && QDir().mkpath(keep))
            outDir = keep;
        else
            outDir = dir.path();
    }

    // Prints through kxreport's command line against the sample database.
    int print(const QStringList &args)
    {
        // The connection options come first, followed by the test's own options.
        ReportCommandLine cmd;
        QString error;
        QStringList all {QStringLiteral("--database"), db->path(),
                         QStringLiteral("--user"),     TempDatabase::user(),
                         QStringLiteral("--password"), TempDatabase::password()};
        // A parse error returns 2 with the parser's message in `messages`, and the report is not
        // run.
        if (!cmd.parse(all + args, &error)) {
            messages = error;
            return 2;
        }
        // `messages` is cleared first, so after a run it holds only what this run wrote to its
        // error stream, which the assertions print on failure.
        messages.clear();
        QTextStream err(&messages);
        return runStoredReportCommand(cmd, err);
    }

    // Opens its own connection and read-only transaction for each call. It reads only the first
    // row into a map keyed by column alias and returns an empty map when no row comes back, which
    // callers check with `isEmpty`.
    QVariantMap summaryRow(const QString &sql)
    {
        Database conn;
        conn.attach(db->path(), TempDatabase::user(), TempDatabase::password());
        Transaction tr(conn, Transaction::Mode::ReadOnly);
        tr.start();
        Statement q(conn);
        q.prepare(tr, sql);
        q.open();
        QVariantMap row;
        if (q.fetch()) {
            for (int i = 0; i < q.columns().size(); ++i)
                row.insert(q.columns().at(i).alias, q.value(i));
        }
        q.close();
        tr.commit();
        conn.detach();
        return row;
    }

    QString out(const QString &name) const { return QDir(outDir).filePath(name); }

    static TempDatabase *db;
    NumToLettersFunction numToLetters;
    QTemporaryDir dir;
    QString outDir;
    QString messages;
};

TempDatabase *DeliveredLayouts::db = nullptr;

// Formats with thousands separators and two decimals, so 5395.7 becomes "5,395.70", the text the
// cases and the totals checks expect.
QString money(const QVariant &v)
{
    return formatFloat(QStringLiteral("#,##0.00"), v.toDouble());
}

} // namespace

TEST_F(DeliveredLayouts, EverySlotPrintsItsDocumentOrList)
{
    // A `key` of 0 passes no `--key`. `expected` holds texts that must appear in the simplified
    // PDF text, and `absent` holds texts that must not.
    const struct
    {
        int slot;
        qint64 key; // 0: the list of the default folder
        int pages;
        QStringList expected;
        QStringList absent;
    } cases[] = {
        {103,
         0,
         1,
         {"Customer List", "Fabrion Precision Parts Sdn Bhd", "Northern Motor Works Bhd",
          "Taman Industri Ringan", "Harbor Furniture Co", "Customers: 2", "Page 1 of 1"},
         {"Archived Metals"}},
        {105,
         0,
         1,
         {"Item List", "BRK-1020", "EN8 steel, zinc plated", "Steel bar 40 mm, EN8", "86.00",
          "Items: 4", "1. Folder = 1"},
         {}},
        {105, 1000012, 1, {"SHF-3310", "Items: 1"}, {"BRK-1020"}},
        {107, 0, 1, {"Sales Person List", "Lim Wei Jie", "Nur Aisyah", "Sales persons: 2"}, {}},
        {109,
         0,
         1,
         {"Supplier List", "Penang Steel Trading", "Prai Industrial Estate", "Suppliers: 2"},
         {}},
        {111, 0, 1, {"Payment Type List", "Raw material purchase", "Payment types: 2"}, {}},
        {120,
         0,
         1,
         {"Process List", "CNC-TURN", "CNC turning and facing", "STL-BAR40", "2.5 KG per unit",
          "Processes: 2"},
         {}},
        {122, 0, 1, {"User List", "ADMIN", "OPER1", "Ravi Kumar", "Users: 2"}, {}},
        {201,
         1000111,
         1,
         {"CASH BILL", "CB-000231", "Walk-in customer", "190.80", "11.45", "202.25",
          "Two Hundred Two and Cents 25/100 Only"},
         {"INV-2024"}},
        {205,
         1000201,
         1,
         {"PAYMENT VOUCHER", "PV-2024-045", "Penang Steel Trading", "PBB 448812", "5,215.20",
          "5,395.70", "Five Thousand Three Hundred Ninety Five and Cents 70/100 Only",
          "Prepared by", "Remark: Invoices of April."},
         {"PV-2024-046"}},
        {210,
         0,
         1,
         {"Process Templates", "Template BRACKET", "Template SHAFT-32", "25.75", "9.50",
          "Steps listed: 3"},
         {}},
        {220,
         1000401,
         1,
         {"JOB TRAVELLER", "WO 5012", "Status: IN PROCESS", "Process flow",
          "CNC turning and facing", "2,850.00", "3,090.00", "Materials", "STL-BAR40", "1,230.00",
          "4,320.00", "Sign-off"},
         {}},
        {1164,
         0,
         1,
         {"Item Receiving", "STL-BAR40", "Penang Steel Trading", "OAK-BOARD", "1,200", "300",
          "900"},
         {}},
        {1300,
         0,
         1,
         {"Work Order Transactions", "WO 5012", "Sqn 1 SAW", "Sqn 2 CNC-TURN", "Scrap", "Material",
          "1,230.00", "Transactions: 2"},
         {}},
        {301,
         0,
         1,
         {"Invoice Summary", "INV-2024-0117", "INV-2024-0118", "3,566.57", "3,276.40", "5,257.30",
          "Invoices: 2", "1. Folder = 1"},
         {}},
        {302, 0, 1, {"Cash Bill Summary", "CB-000231", "202.25", "Cash bills: 1"}, {}},
        {303,
         0,
         1,
         {"Sales Summary", "Sales person: Lim Wei Jie", "Sales person: Nur Aisyah", "2,183.15",
          "Grand total", "5,459.55"},
         {}},
        {304,
         0,
         1,
         {"Payment Summary", "PV-2024-045", "PV-2024-046", "9,055.17", "Payments: 2"},
         {}},
        {305,
         0,
         1,
         {"Final Report Summary", "Cash Bill", "Invoice", "Payment", "-9,055.17",
          "Money in less money out", "-3,595.62", "4,257.30"},
         {}},
        {306, 0, 1, {"Item Received Summary", "STL-BAR40", "Timber Yard Kulim", "Receipts:"}, {}},
        {307, 0, 1, {"Item Issued Summary", "Maintenance", "WO 5012", "Issues: 2"}, {}},
        {308,
         0,
         1,
         {"Work Order Summary", "5012", "IN PROCESS", "Drive shaft 32 mm", "3,090.00", "1,230.00",
          "Work orders: 1", "1. Folder = 1"},
         {}},
        {309, 0, 1, {"Work Order Transactions", "Sqn 2 CNC-TURN", "Transactions: 2"}, {}},
    };
    for (const auto &c : cases) {
        // The key is part of the name, so the two cases for slot 105 write "slot105.pdf" and
        // "slot105_1000012.pdf" and do not overwrite each other.
        const QString pdf = out(QStringLiteral("slot%1%2.pdf")
                                    .arg(c.slot)
                                    .arg(c.key ? QStringLiteral("_%1").arg(c.key) : QString()));
        QStringList args {QStringLiteral("--slot"), QString::number(c.slot),
                          QStringLiteral("--out"), pdf};
        if (c.key)
            args << QStringLiteral("--key") << QString::number(c.key);
        // The first slot that fails to print stops the whole test and shows the command's
        // messages.
        ASSERT_EQ(print(args), 0) << c.slot << ": " << qPrintable(messages);
        EXPECT_EQ(pdfPageCountOfFile(pdf), c.pages) << c.slot;
        // `simplified` turns line breaks and runs of spaces into single spaces, so expected
        // phrases that wrap in the PDF still match.
        const QString text = pdfText(pdf).simplified();
        // An empty text is taken to mean `pdftotext` is missing. Skipping leaves the test at once,
        // so the remaining slots and the cost check after the loop do not run.
        if (text.isEmpty())
            GTEST_SKIP() << "pdftotext is not installed";
        for (const QString &e : c.expected)
            EXPECT_TRUE(text.contains(e)) << c.slot << ": " << qPrintable(e) << "\n"
                                          << qPrintable(text);
        for (const QString &a : c.absent)
            EXPECT_FALSE(text.contains(a)) << c.slot << ": " << qPrintable(a);
    }
    // The transactions' cost as the database keeps it.
    const QVariantMap cost = summaryRow(
        QStringLiteral("SELECT SUM(TOTOUTCOST + TOTMATCOST) AS COST FROM WORKORDERDET"));
    // Reads "slot1300.pdf" as the loop wrote it. It checks that the printed cost line equals the
    // database's own sum, formatted by `money`.
    EXPECT_TRUE(
        pdfText(out(QStringLiteral("slot1300.pdf")))
            .simplified()
            .contains(QStringLiteral("Process and material cost ") + money(cost.value("COST"))));
}

// The printed invoice shows the figures INVOICESUMMARY computes; a long invoice runs over two
// pages with its totals once, at the end.
TEST_F(DeliveredLayouts, InvoiceTotalsAreTheSummaryFigures)
{
    for (const qint64 key : {1000101, 1000102}) {
        const QVariantMap s = summaryRow(
            QStringLiteral("SELECT AMOUNT, TAX1AMOUNT, TAX2AMOUNT, VATAMOUNT, DISCOUNTAMOUNT, "
                           "NETAMOUNT, BALANCE, PAIDAMT FROM INVOICESUMMARY(1, 3, 200) "
                           "WHERE KEYID = %1")
                .arg(key));
        // Stops the test when the invoice is missing from the summary, since the checks below
        // would then look for empty figures.
        ASSERT_FALSE(s.isEmpty());
        const QString pdf = out(QStringLiteral("invoice_%1.pdf").arg(key));
        ASSERT_EQ(print({"--slot", "203", "--key", QString::number(key), "--out", pdf}), 0)
            << qPrintable(messages);
        const QString text = pdfText(pdf).simplified();
        if (text.isEmpty())
            GTEST_SKIP() << "pdftotext is not installed";
        // Each summary column, formatted by `money`, must appear somewhere in the invoice text.
        for (const char *column : {"AMOUNT", "TAX1AMOUNT", "TAX2AMOUNT", "VATAMOUNT",
                                   "DISCOUNTAMOUNT", "NETAMOUNT", "PAIDAMT", "BALANCE"})
            EXPECT_TRUE(text.contains(money(s.value(QLatin1String(column)))))
                << key << " " << column << " " << qPrintable(money(s.value(column)));
        EXPECT_TRUE(text.contains(NumToLetters(s.value("NETAMOUNT").toDouble()))) << key;
        // "NET AMOUNT" appearing exactly once shows that the totals print once, even when the
        // invoice runs over two pages.
        EXPECT_EQ(text.count(QStringLiteral("NET AMOUNT")), 1) << key;
        const int pages = key == 1000102 ? 2 : 1;
        EXPECT_EQ(pdfPageCountOfFile(pdf), pages);
        // Both placeholders take the same number, so two pages gives "Page 2 of 2".
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages))) << key;
    }
}

// The invoice in the other formats, each read back by a reader that is not ours.
TEST_F(DeliveredLayouts, InvoiceExportsReadBack)
{
    // One summary row serves as the expected figures for every format below.
    const QVariantMap s = summaryRow(QStringLiteral(
        "SELECT AMOUNT, NETAMOUNT, BALANCE FROM INVOICESUMMARY(1, 3, 200) WHERE KEYID = 1000101"));
    const QStringList key {"--slot", "203", "--key", "1000101"};

    const QString xlsx = out(QStringLiteral("invoice.xlsx"));
    ASSERT_EQ(print(key + QStringList {"--format", "xls", "--out", xlsx}), 0)
        << qPrintable(messages);
    // Each cell comes back as an object with row, column, value, type and format. An empty result
    // records a non-fatal failure, and the test goes on to the other formats.
    const QJsonArray cells = test::workbookCells(xlsx);
    if (cells.isEmpty()) {
        ADD_FAILURE() << "python3-openpyxl is not installed or read nothing";
    } else {
        // The value right of a label, in the same row.
        auto rightOf = [&](const QString &label) {
            int row = -1, column = -1;
            for (const QJsonValue &v : cells) {
                const QJsonObject c = v.toObject();
                if (c.value("value").toString() == label) {
                    row = c.value("row").toInt();
                    column = c.value("column").toInt();
                }
            }
            QJsonObject best;
            for (const QJsonValue &v : cells) {
                const QJsonObject c = v.toObject();
                if (c.value("row").toInt() == row && c.value("column").toInt() > column
                    && (best.isEmpty() || c.value("column").toInt() < best.value("column").toInt()))
                    best = c;
            }
            return best;
        };
        const struct
        {
            const char *label;
            const char *column;
        } totals[]
            = {{"Gross Amount", "AMOUNT"}, {"NET AMOUNT", "NETAMOUNT"}, {"Balance Due", "BALANCE"}};
        for (const auto &t : totals) {
            const QJsonObject c = rightOf(QLatin1String(t.label));
            ASSERT_FALSE(c.isEmpty()) << t.label;
            // Type float and the "#,##0.00" format show the totals are exported as formatted
            // numbers, not as text.
            EXPECT_EQ(c.value("type").toString(), QStringLiteral("float")) << t.label;
            EXPECT_EQ(c.value("format").toString(), QStringLiteral("#,##0.00")) << t.label;
            // The value is read back as text and compared as a double, so "5395.7" and 5395.70
            // count as equal.
            EXPECT_DOUBLE_EQ(c.value("value").toString().toDouble(),
                             s.value(QLatin1String(t.column)).toDouble())
                << t.label;
        }
        const QJsonObject date = rightOf(QStringLiteral("Invoice Date"));
        EXPECT_EQ(date.value("type").toString(), QStringLiteral("datetime"));
        // The date must come out as a real date-time value with its own display format.
        EXPECT_EQ(date.value("value").toString(), QStringLiteral("2024-05-06 00:00:00"));
        EXPECT_EQ(date.value("format").toString(), QStringLiteral("dd mmm yyyy"));
        const QJsonObject qty = rightOf(QStringLiteral("Steel bar 40 mm, EN8, cut to length"));
        EXPECT_EQ(qty.value("type").toString(), QStringLiteral("float"));
        // The first cell right of the item description is expected to hold the quantity 125.5.
        EXPECT_EQ(qty.value("value").toString(), QStringLiteral("125.5"));
    }

    const QString rtf = out(QStringLiteral("invoice.rtf"));
    ASSERT_EQ(print(key + QStringList {"--out", rtf}), 0) << qPrintable(messages);
    const QString text = test::rtfText(rtf).simplified();
    if (text.isEmpty()) {
        ADD_FAILURE() << "unrtf is not installed or read nothing";
    } else {
        for (const QString &t :
             {QStringLiteral("INV-2024-0117"), QStringLiteral("NET AMOUNT"),
              money(s.value("NETAMOUNT")), QStringLiteral("Northern Motor Works - Plant 2"),
              NumToLetters(s.value("NETAMOUNT").toDouble())})
            EXPECT_TRUE(text.contains(t)) << qPrintable(t) << "\n" << qPrintable(text);
    }

    const QString html = out(QStringLiteral("invoice.html"));
    ASSERT_EQ(print(key + QStringList {"--out", html}), 0) << qPrintable(messages);
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(h.readAll());
    // The logo is embedded in the page as base64 data, so the HTML needs no separate image file.
    EXPECT_TRUE(page.contains(QStringLiteral("src=\"data:image/png;base64,"))); // the logo
    // The angle brackets make the net amount match the whole text of an element, not a piece of a
    // longer number.
    EXPECT_TRUE(
        page.contains(QStringLiteral(">") + money(s.value("NETAMOUNT")) + QStringLiteral("<")));
    const QString png = out(QStringLiteral("invoice_html.png"));
    if (!test::htmlScreenshot(html, png)) {
        ADD_FAILURE() << "no headless browser took a screenshot";
    } else {
        const QImage shot(png);
        ASSERT_FALSE(shot.isNull());
        // A width over 800 pixels shows the browser rendered a full page.
        EXPECT_GT(shot.width(), 800);
    }
}
