// Stored reports printed to files: the slot's layout (default user layout before the system
// layout), the filter-and-order text rewriting for a list or one document, and the errors.
#include "data/fbclient.h"
#include "data/tdm.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/tool/storedreport.h"
#include "tests/support/pdffiles.h"
#include "tests/support/tempdatabase.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kx;
using kx::test::pdfPageCountOfFile;
using kx::test::pdfText;
using kx::test::TempDatabase;

namespace {

// A list layout over the customer list data set: a title line, the "MFILTER" text that takes
// the filter descriptions, and one 100 mm band per customer (two fit on an A4 page).
QByteArray customerLayout(const QString &title)
{
    // The page header is 20 mm and holds the title and the MFILTER text. The MasterData band is
    // bound to the "Customer" data set and prints the customer name once per record.
    ReportDocument doc;
    ReportPage *page = doc.addPage();
    ReportBand *header = page->addBand(BandType::PageHeader, QStringLiteral("Head"), 20);
    header->add<TextObject>(QStringLiteral("Title"), QRectF(0, 0, 150, 6))->text = title;
    header->add<TextObject>(QStringLiteral("MFILTER"), QRectF(0, 8, 150, 10));
    ReportBand *rows = page->addBand(BandType::MasterData, QStringLiteral("Rows"), 100);
    rows->dataSet = QStringLiteral("Customer");
    rows->add<TextObject>(QStringLiteral("Name"), QRectF(0, 0, 150, 6))->text
        = QStringLiteral("[Customer.\"Customer Name\"]");
    return doc.saveToBytes();
}

// This text has one condition, KEYID <> 3, with no sort line and no connector. It is the system
// layout's filter for title 103.
const QString kListText = QStringLiteral("<*DS*>Customer|rptdsCustomerList\r\n"
                                         "rptdsCustomerList|Key|KEYID|<>|3|\r\n");

class StoredReportTest : public ::testing::Test
{
protected:
    // The Tdm here lives only for the setup inserts and is closed at the end of SetUp. The command
    // line in `run` opens its own connection. Four customers are in folder 1 and one in folder 2.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.createWithSchema();
        Tdm dm;
        ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
        const char *customers[][3] = {{"1", "Acme Tooling", "1"},
                                      {"2", "Borneo Castings", "1"},
                                      {"3", "Filtered Out Ltd", "1"},
                                      {"4", "Cendana Works", "1"},
                                      {"5", "Archived Metals", "2"}};
        for (const auto &c : customers)
            exec(dm,
                 QStringLiteral("INSERT INTO CUSTOMER (KEYID, CUSTOMERNAME, KEYFOLDER) "
                                "VALUES (?, ?, ?)"),
                 {QString::fromLatin1(c[0]).toLongLong(), QString::fromLatin1(c[1]),
                  QString::fromLatin1(c[2]).toInt()});
        exec(dm,
             QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = ?, RPTFILTER = ? "
                            "WHERE KEYID = 103"),
             {customerLayout(QStringLiteral("System customer list")), kListText});
    }

    // Each statement runs in its own write transaction, with parameters bound by position, and is
    // committed before returning.
    static void exec(Tdm &dm, const QString &sql, const QVariantList &args)
    {
        Statement st(dm.MainDB);
        TransactionScope scope(dm.trWrite);
        st.prepare(dm.trWrite, sql);
        for (int i = 0; i < args.size(); ++i)
            st.setParam(i, args[i]);
        st.execute();
        st.close();
        scope.commit();
    }

    // Runs kxreport's command line against the test database; messages land in `messages`.
    int run(const QStringList &args)
    {
        ReportCommandLine cmd;
        QString error;
        QStringList all {QStringLiteral("--database"), db.path(),
                         QStringLiteral("--user"),     TempDatabase::user(),
                         QStringLiteral("--password"), TempDatabase::password()};
        all += args;
        if (!cmd.parse(all, &error)) {
            messages = error;
            return 2;
        }
        messages.clear();
        QTextStream err(&messages);
        return runStoredReportCommand(cmd, err);
    }

    // Output files live in the temporary directory and are removed with it.
    QString out(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    TempDatabase db;
    QString messages;
};

} // namespace

TEST_F(StoredReportTest, SystemLayoutPrintsTheFilteredFolderList)
{
    const QString pdf = out(QStringLiteral("customers.pdf"));
    // The default folder is 1. KEYID <> 3 leaves Acme, Borneo and Cendana: three 100 mm bands at
    // two per page gives 2 pages.
    ASSERT_EQ(run({"--slot", "103", "--out", pdf}), 0) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("written: ") + pdf));
    EXPECT_EQ(pdfPageCountOfFile(pdf), 2); // three customers, two to a page
    const QString text = pdfText(pdf);
    // Text checks need pdftotext; without it pdfText returns empty and the rest of the test is
    // skipped.
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    for (const char *name : {"System customer list", "Acme Tooling", "Borneo Castings",
                             "Cendana Works", "1. Key <> 3"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(text.contains(QLatin1String("Filtered Out Ltd"))); // the filter condition
    EXPECT_FALSE(text.contains(QLatin1String("Archived Metals"))); // folder 2

    // Folder 2 instead of the default folder; JPEG pages.
    const QString jpg = out(QStringLiteral("archive.jpg"));
    // Folder 2 holds only Archived Metals. The JPEG output is checked only for existing.
    ASSERT_EQ(run({"--slot", "103", "--folder", "2", "--format", "jpeg", "--out", jpg}), 0)
        << messages.toStdString();
    EXPECT_TRUE(QFile::exists(jpg));
}

TEST_F(StoredReportTest, DocumentKeyPrintsOneDocument)
{
    // Document mode ignores the filter conditions: key 3 is printed although the list hides it.
    const QString pdf = out(QStringLiteral("one.pdf"));
    // Key 3 is printed despite the condition that hides it from the list. One band gives one page,
    // and no filter memo is printed.
    ASSERT_EQ(run({"--slot", "103", "--key", "3", "--out", pdf}), 0) << messages.toStdString();
    EXPECT_EQ(pdfPageCountOfFile(pdf), 1);
    const QString text = pdfText(pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(QLatin1String("Filtered Out Ltd")));
    EXPECT_FALSE(text.contains(QLatin1String("Acme Tooling")));
    EXPECT_FALSE(text.contains(QLatin1String("1. Key"))); // no filter memo for one document
}

TEST_F(StoredReportTest, DefaultUserLayoutWinsOverTheSystemLayout)
{
    {
        Tdm dm;
        ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
        // A default that names no layout row: the system layout.
        exec(dm, QStringLiteral("UPDATE RPTHEADER SET DEFAULTRPT = 900001 WHERE KEYID = 103"), {});
        StoredLayout layout = loadStoredLayout(dm, 103);
        EXPECT_EQ(layout.source, StoredLayout::SystemLayout);
        EXPECT_EQ(layout.key, 103);
        EXPECT_EQ(layout.filterText, kListText);

        // With row 900001 present, the user layout wins and its key is reported. An unknown title
        // yields None.
        exec(dm,
             QStringLiteral("INSERT INTO RPTDETAIL (KEYID, RPTHEADERKEYID, RPTNAME, RPTCONTENT, "
                            "RPTFILTER) VALUES (900001, 103, 'Mine', ?, ?)"),
             {customerLayout(QStringLiteral("My customer list")),
              QStringLiteral("<*DS*>Customer|rptdsCustomerList\r\n")});
        layout = loadStoredLayout(dm, 103);
        EXPECT_EQ(layout.source, StoredLayout::UserLayout);
        EXPECT_EQ(layout.key, 900001);
        EXPECT_EQ(loadStoredLayout(dm, 424242).source, StoredLayout::None);
    }
    const QString pdf = out(QStringLiteral("mine.pdf"));
    ASSERT_EQ(run({"--slot", "103", "--out", pdf}), 0) << messages.toStdString();
    // The user layout's filter has no condition, so all four folder-1 customers print: 2 pages,
    // including Filtered Out Ltd.
    EXPECT_EQ(pdfPageCountOfFile(pdf), 2); // the user layout's text has no filter: four customers
    const QString text = pdfText(pdf);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_TRUE(text.contains(QLatin1String("My customer list")));
    EXPECT_TRUE(text.contains(QLatin1String("Filtered Out Ltd")));
    EXPECT_FALSE(text.contains(QLatin1String("System customer list")));
}

TEST_F(StoredReportTest, MissingSlotOrLayoutFailsWithAMessage)
{
    {
        Tdm dm;
        ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
        exec(dm, QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = NULL WHERE KEYID = 105"), {});
    }
    const QString pdf = out(QStringLiteral("none.pdf"));
    // Title 424242 doesn't exist and title 105 has no content, so both run and return 1. A
    // non-numeric slot fails parsing and returns 2. In no case is a PDF written.
    const struct
    {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{"--slot", "424242", "--out", pdf}, 1, "There is no report title 424242."},
        {{"--slot", "105", "--out", pdf}, 1, "Report Content is empty. Printing aborted."},
        {{"--slot", "x", "--out", pdf}, 2, "--slot needs a number, not \"x\"."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.message;
        EXPECT_TRUE(messages.contains(QLatin1String(c.message))) << messages.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }

    ReportCommandLine cmd;
    QString error;
    // Called directly, without the connection options `run` adds, parsing fails because --database
    // is required with --slot.
    EXPECT_FALSE(cmd.parse({"--slot", "103", "--out", pdf}, &error));
    EXPECT_EQ(error, QStringLiteral("--slot needs --database."));
}
