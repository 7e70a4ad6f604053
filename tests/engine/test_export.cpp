// Output: PDF and JPEG files of the sample invoice, and the command-line export over JSON data,
// SQL data sets on a real database and a stored report handed in by the program.
#include "data/fbclient.h"
#include "reports/engine/exporters.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/scriptfunctions.h"
#include "reports/engine/tool/jsondata.h"
#include "reports/engine/tool/reportcommand.h"
#include "tests/support/pdffiles.h"
#include "tests/support/tempdatabase.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kx;
using kx::test::pdfPageCount;
using kx::test::pdfText;

namespace {

// Builds the path of a sample file in the tool's samples folder under the source tree, so the
// tests read the same invoice layout and data wherever they are built.
QString sample(const QString &name)
{
    return test::TempDatabase::sourceDir() + QStringLiteral("/reports/engine/tool/samples/") + name;
}

// A missing or unreadable file gives an empty array instead of an error, so the checks on its
// content fail rather than the helper.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every test starts with a fresh player in a new temporary folder, loaded with the sample invoice
// layout and its JSON data sets.
class Export : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary folder cannot be created, the test stops here, because every output
        // path below is inside it.
        ASSERT_TRUE(dir.isValid());
        sources = loadJsonDataSets(readAll(sample(QStringLiteral("invoice.json"))));
        player.loadFromBytes(readAll(sample(QStringLiteral("invoice.fr3"))));
        // The player gets raw pointers only; the fixture's vector owns the data sets.
        for (const auto &s : sources)
            player.addDataSource(s.get());
        // A fixed run time makes the printed line "Printed 06 May 2024 09:30" predictable.
        player.setRunDateTime(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // This object lives as long as the fixture, next to the player that prints the invoice's total
    // in words.
    NumToLettersFunction numToLetters;
    QTemporaryDir dir;
    // Declared before the player, so the player is destroyed first, while the data sets it points
    // at still exist.
    std::vector<std::unique_ptr<MemoryDataSource>> sources;
    ReportPlayer player;
};

} // namespace

// Exporting to "pdf" returns the list of written files, which for a PDF is the one path it was
// given.
TEST_F(Export, SampleInvoiceToPdf)
{
    const QStringList written
        = player.exportTo(QStringLiteral("pdf"), path(QStringLiteral("inv.pdf")));
    ASSERT_EQ(written, QStringList {path(QStringLiteral("inv.pdf"))});
    const QByteArray pdf = readAll(written.first());
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    // The file's page count and the player's prepared page count must agree: the invoice runs to
    // two pages.
    EXPECT_EQ(pdfPageCount(pdf), 2);
    EXPECT_EQ(player.pages().pageCount(), 2);

    const QString text = pdfText(written.first());
    // pdfText comes back empty when pdftotext is missing; the test then skips the text checks
    // instead of failing them.
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // These cover the invoice number, both page footers with the total page count, the total
    // 28,028.46 and the same total in words, the payment terms and the fixed run time.
    for (const char *expected : {"INVOICE", "INV-2024-0117", "Page 1 of 2", "Page 2 of 2",
                                 "Twenty Eight Thousand Twenty Eight and Cents 46/100 Only",
                                 "28,028.46", "Net 30 days", "Printed 06 May 2024 09:30"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
}

// The PDF writer's text reads back as the pages hold it: kerned Latin text, accents and signs,
// other scripts shaped by Qt (also from a fallback font), every font style; a picture shown on
// every page is stored once.
TEST(PdfWriter, TextReadsBackAsWrittenAndAPictureIsStoredOnce)
{
    // The five lines match the kinds named in the comment above; only the last one gets the font
    // styles.
    const QStringList texts
        = {QStringLiteral("AVATAR Tea Table, Wyoming 1,111.11 VAT-0042"),
           QStringLiteral("Caf\u00e9 d\u00e9j\u00e0 vu \u2013 na\u00efve fa\u00e7ade \u20ac12.50"),
           QStringLiteral("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac "
                          "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430"),
           QStringLiteral("\u10e5\u10d0\u10e0\u10d7\u10e3\u10da\u10d8 1"),
           QStringLiteral("Bold italic underlined")};
    PageDocument doc;
    doc.title = QStringLiteral("Texts");
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(QColor(20, 66, 122));
    // Both pages hold the same items, so every text must be read back exactly twice.
    for (int p = 0; p < 2; ++p) {
        PreparedPage page;
        page.size = QSizeF(210, 297);
        for (int i = 0; i < texts.size(); ++i) {
            PageItem item;
            item.objectName = QStringLiteral("T%1").arg(i);
            // Rows are 12 apart and 10 high, so no two texts overlap: row 0 is at 40, row 4 at 88.
            item.rect = QRectF(20, 40 + 12 * i, 150, 10);
            item.lines = {texts.at(i)};
            item.lineHeight = 5;
            item.padding = 0.5;
            item.font.size = 11;
            // Only the last row, index 4, is bold, italic and underlined.
            item.font.bold = item.font.italic = item.font.underline = i == texts.size() - 1;
            // Odd rows are right-aligned and even rows left-aligned, so both alignments are
            // checked.
            item.alignment = (i % 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            page.items.push_back(item);
        }
        // The picture is identical on both pages, so the single image object in the file has to
        // come from matching content.
        PageItem picture;
        picture.kind = PageItem::Kind::Image;
        picture.rect = QRectF(20, 10, 40, 30);
        picture.image = logo.copy(); // a picture decoded anew for every page
        page.items.push_back(picture);
        doc.pages.append(page);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texts.pdf"));
    // write returns the files it wrote, here just the one path.
    ASSERT_EQ(PdfExporter().write(doc, file), QStringList {file});
    const QByteArray pdf = readAll(file);
    EXPECT_EQ(pdfPageCount(pdf), 2);
    // Two pages each show the picture, but the file stores a single image object.
    EXPECT_EQ(pdf.count("/Subtype /Image"), 1);
    const QString text = pdfText(file);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    for (const QString &t : texts)
        EXPECT_EQ(text.count(t), 2) << qPrintable(t) << "\n" << qPrintable(text);
}

// A JPEG export writes one numbered file per page instead of the path it was given.
TEST_F(Export, SampleInvoiceToJpegPages)
{
    const QStringList written
        = player.exportTo(QStringLiteral("jpg"), path(QStringLiteral("inv.jpg")));
    // With two pages, "_01" and "_02" go before the extension.
    ASSERT_EQ(
        written,
        QStringList({path(QStringLiteral("inv_01.jpg")), path(QStringLiteral("inv_02.jpg"))}));
    for (const QString &file : written) {
        QImage image(file);
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        // 210 mm / 25.4 × 150 = 1240.2 gives 1240 pixels, and 297 mm gives 1753.9, so 1754.
        EXPECT_EQ(image.size(), QSize(1240, 1754)); // A4 at 150 dpi
        // The table's frame lines cross the middle of the page: dark pixels there.
        int dark = 0;
        // Row 900 is about halfway down the 1754 rows; a pixel counts as dark when its gray value
        // is under 128.
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, 900)) < 128;
        EXPECT_GT(dark, 4) << file.toStdString();
    }
    // 120 pages need three digits, so the eighth name (index 7) is "_008", and the ".jpeg"
    // extension is kept.
    EXPECT_EQ(JpegExporter::fileNames(QStringLiteral("/x/report.jpeg"), 120).at(7),
              QStringLiteral("/x/report_008.jpeg"));
    // A single page keeps the given name with no number.
    EXPECT_EQ(JpegExporter::fileNames(QStringLiteral("/x/report.jpg"), 1),
              QStringList {QStringLiteral("/x/report.jpg")});
}

// A folder that does not exist makes both exporters throw ReportError, and an unknown format
// throws too.
TEST_F(Export, FailuresAreReported)
{
    EXPECT_THROW(player.exportTo(QStringLiteral("pdf"), QStringLiteral("/nonexistent/dir/a.pdf")),
                 ReportError);
    EXPECT_THROW(player.exportTo(QStringLiteral("jpeg"), QStringLiteral("/nonexistent/dir/a.jpg")),
                 ReportError);
    // Uses try/catch instead of EXPECT_THROW so the message can be checked as well; ADD_FAILURE
    // marks the test failed if nothing was thrown.
    try {
        player.exportTo(QStringLiteral("docx"), path(QStringLiteral("a.docx")));
        ADD_FAILURE();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("There is no export to docx."));
    }
}

TEST(ReportCommand, ParsesAndRefusesOptions)
{
    ReportCommandLine ok;
    QString error;
    ASSERT_TRUE(
        ok.parse({QStringLiteral("--layout"), QStringLiteral("a.fr3"), QStringLiteral("--sql"),
                  QStringLiteral("Orders=select * from orders"), QStringLiteral("--database"),
                  QStringLiteral("/tmp/x.fdb"), QStringLiteral("--out"), QStringLiteral("r.PDF")},
                 &error))
        << error.toStdString();
    // The format comes from the extension of --out, in lower case: "r.PDF" gives "pdf".
    EXPECT_EQ(ok.format, QStringLiteral("pdf"));
    // --sql values are kept unchanged as "name=statement" strings.
    EXPECT_EQ(ok.sql, QStringList {QStringLiteral("Orders=select * from orders")});

    // Each bad argument list is paired with the exact message that parse must report.
    const struct
    {
        QStringList args;
        const char *error;
    } cases[] = {
        {{QStringLiteral("--layout"), QStringLiteral("a.fr3")}, "--out is missing."},
        {{QStringLiteral("--out"), QStringLiteral("a.pdf")},
         "--layout or --export-report is missing."},
        {{QStringLiteral("--layout"), QStringLiteral("a"), QStringLiteral("--out"),
          QStringLiteral("a.doc")},
         "Unknown format \"doc\"."},
        {{QStringLiteral("--layout")}, "--layout needs a value."},
        {{QStringLiteral("--export-report"), QStringLiteral("x")},
         "--export-report needs a number, not \"x\"."},
        {{QStringLiteral("--verbose")}, "Unknown option --verbose."},
        {{QStringLiteral("--layout"), QStringLiteral("a"), QStringLiteral("--sql"),
          QStringLiteral("A=select 1"), QStringLiteral("--out"), QStringLiteral("a.pdf")},
         "--sql needs --database."},
    };
    // A new command line for each case, so no option carries over from the one before.
    for (const auto &c : cases) {
        ReportCommandLine cmd;
        QString message;
        EXPECT_FALSE(cmd.parse(c.args, &message)) << c.error;
        EXPECT_EQ(message, QString::fromUtf8(c.error));
    }
}

// --export-report names a slot and --key a record; the report itself has to come from a provider.
TEST(ReportCommand, StoredReportComesFromTheProgram)
{
    NumToLettersFunction numToLetters;
    QTemporaryDir dir;
    ReportCommandLine cmd;
    QString error;
    ASSERT_TRUE(cmd.parse({QStringLiteral("--export-report"), QStringLiteral("203"),
                           QStringLiteral("--key"), QStringLiteral("7"), QStringLiteral("--out"),
                           dir.filePath(QStringLiteral("i.pdf"))},
                          &error));
    QString log;
    QTextStream err(&log);
    // With no provider, the run fails with exit code 1 and says the report is printed by the
    // program itself.
    EXPECT_EQ(runReportCommand(cmd, err), 1);
    EXPECT_TRUE(log.contains(QLatin1String("printed by the program itself")));

    auto sources = loadJsonDataSets(readAll(sample(QStringLiteral("invoice.json"))));
    int askedSlot = 0, askedKey = 0;
    // The provider records the slot and key it is asked for and returns the sample invoice;
    // sources owns the data sets, so it must outlive every run that uses them.
    const StoredReportProvider provider = [&](int slot, int key) {
        askedSlot = slot;
        askedKey = key;
        StoredReport r;
        r.layout = readAll(sample(QStringLiteral("invoice.fr3")));
        for (const auto &s : sources)
            r.sources.append(s.get());
        return r;
    };
    log.clear();
    // With the provider the run succeeds, the provider receives 203 and 7 from --export-report and
    // --key, and the PDF has the invoice's two pages.
    EXPECT_EQ(runReportCommand(cmd, err, provider), 0) << log.toStdString();
    EXPECT_EQ(askedSlot, 203);
    EXPECT_EQ(askedKey, 7);
    EXPECT_EQ(pdfPageCount(readAll(dir.filePath(QStringLiteral("i.pdf")))), 2);

    log.clear();
    // A provider that returns an empty stored report ends the run with exit code 1 and this one
    // line.
    EXPECT_EQ(runReportCommand(cmd, err, [](int, int) { return StoredReport(); }), 1);
    EXPECT_EQ(log.trimmed(), QStringLiteral("Report Content is empty. Printing aborted."));
}

TEST(ReportCommand, SqlDataSetsOnADatabase)
{
    // Builds a real database file with orders and their lines for the SQL options to read.
    test::TempDatabase tdb;
    tdb.createEmpty();
    {
        Database db;
        db.attach(tdb.path(), test::TempDatabase::user(), test::TempDatabase::password());
        Transaction tr(db, Transaction::Mode::ReadWrite);
        db.executeImmediate(
            tr, QStringLiteral("create table orders (keyid integer, orderno varchar(10))"));
        db.executeImmediate(
            tr,
            QStringLiteral(
                "create table lines (fkeyid integer, item varchar(20), amount numeric(15,2))"));
        tr.commit();
        // Order o gets o lines worth o*10+l each: order 1 has 11, order 2 has 21 and 22, order 3
        // has 31, 32 and 33.
        for (int o = 1; o <= 3; ++o) {
            db.executeImmediate(tr,
                                QStringLiteral("insert into orders values (%1, 'SO%1')").arg(o));
            for (int l = 1; l <= o; ++l)
                db.executeImmediate(tr,
                                    QStringLiteral("insert into lines values (%1, 'Item %2', %3)")
                                        .arg(o)
                                        .arg(l)
                                        .arg(o * 10 + l));
        }
        tr.commit();
        // The connection is closed before the command runs, and the command attaches with its own
        // --database, --user and --password.
        db.detach();
    }
    // The layout is built in code: a master band over Orders, a detail band over Lines, and a
    // summary that adds up AMOUNT over band D.
    ReportDocument doc;
    ReportPage *page = doc.addPage();
    ReportBand *m = page->addBand(BandType::MasterData, QStringLiteral("M"), 6);
    m->dataSet = QStringLiteral("Orders");
    m->add<TextObject>(QStringLiteral("O"), QRectF(0, 0, 60, 6))->text
        = QStringLiteral("[Orders.\"Order No\"]");
    ReportBand *d = page->addBand(BandType::DetailData, QStringLiteral("D"), 6);
    d->dataSet = QStringLiteral("Lines");
    d->add<TextObject>(QStringLiteral("L"), QRectF(0, 0, 60, 6))->text
        = QStringLiteral("[Lines.\"ITEM\"] [Lines.\"AMOUNT\"]");
    page->addBand(BandType::ReportSummary, QStringLiteral("S"), 6)
        ->add<TextObject>(QStringLiteral("T"), QRectF(0, 0, 60, 6))
        ->text
        = QStringLiteral("Total [SUM(Lines.\"AMOUNT\", D)]");
    // Saved to a file because the command reads its layout only from the --layout path.
    QTemporaryDir dir;
    QFile layout(dir.filePath(QStringLiteral("l.fr3")));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    layout.write(doc.saveToBytes());
    layout.close();

    ReportCommandLine cmd;
    QString error;
    // --fields gives ORDERNO the alias "Order No" used by the layout, and --master Lines=Orders
    // lets the Lines statement's :KEYID take the current order's KEYID, as the output below shows.
    ASSERT_TRUE(cmd.parse(
        {QStringLiteral("--layout"), layout.fileName(), QStringLiteral("--database"), tdb.path(),
         QStringLiteral("--user"), test::TempDatabase::user(), QStringLiteral("--password"),
         test::TempDatabase::password(), QStringLiteral("--sql"),
         QStringLiteral("Orders=select keyid, orderno from orders order by keyid"),
         QStringLiteral("--fields"), QStringLiteral("Orders=-KEYID=KEYID;ORDERNO=Order No"),
         QStringLiteral("--sql"),
         QStringLiteral("Lines=select item, amount from lines where fkeyid = :KEYID order by item"),
         QStringLiteral("--master"), QStringLiteral("Lines=Orders"), QStringLiteral("--out"),
         dir.filePath(QStringLiteral("o.pdf"))},
        &error))
        << error.toStdString();
    QString log;
    QTextStream err(&log);
    ASSERT_EQ(runReportCommand(cmd, err), 0) << log.toStdString();
    const QString text = pdfText(dir.filePath(QStringLiteral("o.pdf")));
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // simplified joins the whole report into one line: each order is followed by its own lines,
    // then the total 11+21+22+31+32+33 = 150.
    QString flat = text.simplified();
    EXPECT_TRUE(
        flat.contains(QLatin1String("SO1 Item 1 11 SO2 Item 1 21 Item 2 22 SO3 Item 1 31 Item 2 32 "
                                    "Item 3 33 Total 150")))
        << flat.toStdString();

    // A statement the database refuses: its own message, exit code 1.
    cmd.sql[0] = QStringLiteral("Orders=select nothing from nowhere");
    log.clear();
    EXPECT_EQ(runReportCommand(cmd, err), 1);
    // The log carries the database's own message, which names the missing table in upper case.
    EXPECT_TRUE(log.contains(QLatin1String("NOWHERE"))) << log.toStdString();
}
