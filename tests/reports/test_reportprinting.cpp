// Print and Design of stored report layouts over the delivered database: which layout a slot
// prints, how its data source is restricted for a list view, the catalogue and the process
// templates, the refusals, and what Design lets the designer do and stores afterwards.
#include "data/fbclient.h"
#include "data/tdm.h"
#include "reports/reportdataset.h"
#include "reports/reportdatasources.h"
#include "reports/reportprinting.h"
#include "tests/reports/printingfixture.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <gtest/gtest.h>

using namespace kx;
using kx::test::DesignerRecorder;
using kx::test::PreviewRecorder;
using kx::test::rowsLayout;
using kx::test::TempDatabase;

namespace {

// This is the filter text given to title 103 in SetUp. It has a data source line and a sort by
// customer name, but no condition lines.
const QString kCustomerText = QStringLiteral("<*DS*>Customer|rptdsCustomerList\r\n"
                                             "<*ORDER*>|Customer Name=CUSTOMERNAME\r\n");

class ReportPrintingTest : public ::testing::Test
{
protected:
    // Each test gets a fresh schema, a connection and loaded report data sources. Six customers
    // are spread over folders 1 to 3 (four in folder 1). Title 103's system layout is replaced by
    // a small list with kCustomerText as its filter.
    void SetUp() override
    {
        db.createWithSchema();
        ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
        // Printing looks up report data sets by name, so they must be loaded before any print;
        // TearDown frees them.
        ASSERT_TRUE(LoadReportDataSources(dm));
        const struct
        {
            qint64 key;
            const char *name;
            const char *contact;
            int folder;
        } customers[] = {{1, "Acme Tooling", "Zed", 1},     {2, "Borneo Castings", "Yan", 1},
                         {3, "Filtered Out Ltd", "Xia", 1}, {4, "Archived Metals", "Wim", 2},
                         {5, "Binned Bearings", "Vic", 3},  {6, "Zeta Works", "Uma", 1}};
        for (const auto &c : customers)
            exec(QStringLiteral("INSERT INTO CUSTOMER (KEYID, CUSTOMERNAME, CONTACT, KEYFOLDER) "
                                "VALUES (?, ?, ?, ?)"),
                 {c.key, QString::fromLatin1(c.name), QString::fromLatin1(c.contact), c.folder});
        // The customer list's system layout: our own small list.
        exec(QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = ?, RPTFILTER = ? WHERE KEYID = "
                            "103"),
             {rowsLayout(QStringLiteral("System customers"), QStringLiteral("Customer"),
                         QStringLiteral("Customer Name")),
              kCustomerText});
        // The prompter is cleared so that messages raised during setup don't fail the tests'
        // checks that nothing was shown.
        prompter.clear();
    }

    void TearDown() override { FreeReportDataSources(dm); }

    void exec(const QString &sql, const QVariantList &args = {})
    {
        // The third argument is true only when parameters are given, so plain statements run
        // without a parameter list.
        dm.execUniDir(sql, args, !args.isEmpty());
    }
    // This uses the shared miscQry and closes it before and after, leaving it closed for other
    // users. It returns an invalid QVariant when the query yields no row.
    QVariant scalar(const QString &sql)
    {
        Dataset *q = dm.miscQry;
        q->close();
        q->clearStatements();
        q->setSelectSql(sql);
        q->open();
        const QVariant v = q->isEmpty() ? QVariant() : q->value(0);
        q->close();
        return v;
    }
    // This adds a user layout row under title `title`. The tests point RPTHEADER.DEFAULTRPT at its
    // key to make it the default.
    void addLayout(qint64 key, qint64 title, const QByteArray &content, const QString &filter)
    {
        exec(QStringLiteral("INSERT INTO RPTDETAIL (KEYID, RPTHEADERKEYID, RPTNAME, RPTCONTENT, "
                            "RPTFILTER) VALUES (?, ?, 'Mine', ?, ?)"),
             {key, title, content, filter});
    }
    QByteArray layoutContent(qint64 key)
    {
        return scalar(QStringLiteral("SELECT RPTCONTENT FROM RPTDETAIL WHERE KEYID = %1").arg(key))
            .toByteArray();
    }

    // The lines of the "MFILTER" text as printed (the blank an empty connector leaves at the end
    // of a line is not drawn).
    static QStringList memoLines(const QString &text)
    {
        QStringList lines;
        for (const QString &l : text.split(QLatin1Char('\n')))
            lines << l.trimmed();
        return lines;
    }

    // This builds a request as a list view sends it: the title slot, the focused record's key and
    // the folder. All other fields keep their defaults.
    static PrintRequest listView(int slot, qint64 key, int folder = 1)
    {
        PrintRequest r;
        r.slot = slot;
        r.key = key;
        r.folder = folder;
        return r;
    }

    TempDatabase db;
    kx::test::FakePrompter prompter;
    Tdm dm;
    ReportPrinting printing;
    PreviewRecorder preview;
};

} // namespace

// LoadReportLayout takes `slot` in and out. It replaces `slot` with the layout row's key only when
// a default user layout with content is chosen; otherwise it keeps the title key and returns the
// system layout with the title's filter.
TEST_F(ReportPrintingTest, TheLayoutOfASlot)
{
    const QByteArray mine = rowsLayout(QStringLiteral("Mine"), QStringLiteral("Customer"),
                                       QStringLiteral("Customer Name"));
    addLayout(7001, 103, QByteArray(), QStringLiteral("<*DS*>empty"));
    addLayout(7002, 103, mine, QStringLiteral("<*DS*>mine"));
    const struct
    {
        const char *what;
        qint64 defaultRpt;
        qint64 slot; // the slot after loading
        int source;
        QString filter;
    } cases[] = {
        {"no default layout", 0, 103, SystemLayout, kCustomerText},
        {"a default without content", 7001, 103, SystemLayout, kCustomerText},
        {"a default that was deleted", 7999, 103, SystemLayout, kCustomerText},
        {"a default with content", 7002, 7002, UserLayout, QStringLiteral("<*DS*>mine")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("UPDATE RPTHEADER SET DEFAULTRPT = ? WHERE KEYID = 103"),
             {c.defaultRpt});
        // The slot is reset on every pass because the previous case may have rewritten it to 7002.
        qint64 slot = 103;
        int source = 0;
        QByteArray content;
        QString filter;
        ASSERT_TRUE(LoadReportLayout(dm, slot, source, content, filter));
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(filter, c.filter);
        EXPECT_FALSE(content.isEmpty());
    }

    // No such title: everything stays as the caller set it.
    qint64 slot = 424242;
    int source = 0;
    QByteArray content("keep");
    QString filter(QStringLiteral("keep"));
    ASSERT_TRUE(LoadReportLayout(dm, slot, source, content, filter));
    EXPECT_EQ(slot, 424242);
    EXPECT_EQ(source, NoLayout);
    EXPECT_EQ(content, QByteArray("keep"));
    EXPECT_EQ(filter, QStringLiteral("keep"));
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(ReportPrintingTest, AListViewPrintsTheFocusedRowOfItsHiddenTitle)
{
    // Title 103 is a system title (SYSTEMRPT 1), never listed in the catalogue, printed by key.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SYSTEMRPT FROM RPTHEADER WHERE KEYID = 103")).toInt(),
              1);
    // Key 2 restricts the system list to one customer, Borneo Castings. A request that is not a
    // list prints no condition lines in MFILTER.
    printing.print(nullptr, listView(103, 2));
    ASSERT_EQ(preview.shown.size(), 1) << prompter.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(preview.shown[0].title, QStringLiteral("System customers"));
    EXPECT_EQ(preview.shown[0].rows, QStringList {QStringLiteral("Borneo Castings")});
    EXPECT_TRUE(preview.shown[0].filterMemo.isEmpty()); // no condition lines for one document

    // A default user layout prints with its own filter text, not the title's.
    addLayout(7002, 103,
              rowsLayout(QStringLiteral("My customers"), QStringLiteral("Customer"),
                         QStringLiteral("Contact Person")),
              QStringLiteral("<*DS*>Customer|rptdsCustomerList\r\n<*ORDER*>|Contact=CONTACT\r\n"));
    exec(QStringLiteral("UPDATE RPTHEADER SET DEFAULTRPT = 7002 WHERE KEYID = 103"));
    // With the default user layout, its own `<*ORDER*>` line drives the sort ("order by CONTACT").
    // The focused key 1 is added as " and KEYID=1 ", so only Zed, the contact of customer 1, is
    // printed.
    printing.print(nullptr, listView(103, 1));
    ASSERT_EQ(preview.shown.size(), 2);
    EXPECT_EQ(preview.shown[1].title, QStringLiteral("My customers"));
    EXPECT_EQ(preview.shown[1].rows, QStringList {QStringLiteral("Zed")});
    const QString sql = FindReportDataSet(dm, QStringLiteral("Customer"))->dataset()->selectSql();
    EXPECT_TRUE(sql.endsWith(QLatin1String(" order by CONTACT"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QLatin1String(" and KEYID=1 "))) << sql.toStdString();

    // The default layout deleted: the title keeps the key, Print falls back to the system
    // layout.
    exec(QStringLiteral("DELETE FROM RPTDETAIL WHERE KEYID = 7002"));
    // DEFAULTRPT still holds 7002, but no row exists, so Print uses the system layout. Key 1 then
    // prints Acme Tooling.
    printing.print(nullptr, listView(103, 1));
    ASSERT_EQ(preview.shown.size(), 3);
    EXPECT_EQ(preview.shown[2].title, QStringLiteral("System customers"));
    EXPECT_EQ(preview.shown[2].rows, QStringList {QStringLiteral("Acme Tooling")});
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('|')).toStdString();
}

// A catalogue request has folder 0 and key 0, so all three folders are read. KEYID <> 3 drops
// Filtered Out Ltd, and CUSTOMERNAME < 'G' drops Zeta Works. The remaining four come out in name
// order, including Archived Metals from folder 2 and Binned Bearings from folder 3.
TEST_F(ReportPrintingTest, TheCataloguePrintsEveryFolderThroughItsFiltersAndDescribesThem)
{
    // A layout of the catalogue: folder 0 and key 0 read all three folders; the conditions
    // narrow them and are listed in the "MFILTER" text.
    PrintRequest r;
    r.slot = 5001;
    r.list = true;
    r.row = PrintRequest::Row::UserLayout;
    r.content = rowsLayout(QStringLiteral("Catalogue"), QStringLiteral("Customer"),
                           QStringLiteral("Customer Name"));
    r.filterText = QStringLiteral("<*DS*>Customer|rptdsCustomerList\r\n"
                                  "<*ORDER*>|Customer Name=CUSTOMERNAME\r\n"
                                  "rptdsCustomerList|Key|KEYID|<>|3|AND\r\n"
                                  "rptdsCustomerList|Customer Name|CUSTOMERNAME|<|'G'|\r\n");
    printing.print(nullptr, r);
    ASSERT_EQ(preview.shown.size(), 1) << prompter.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(preview.shown[0].rows,
              (QStringList {QStringLiteral("Acme Tooling"), QStringLiteral("Archived Metals"),
                            QStringLiteral("Binned Bearings"), QStringLiteral("Borneo Castings")}));
    // Each condition becomes a numbered line: caption, operator, value, then the connector if
    // there is one.
    EXPECT_EQ(memoLines(preview.shown[0].filterMemo),
              (QStringList {QStringLiteral("1. Key <> 3 AND"),
                            QStringLiteral("2. Customer Name < 'G'")}));
}

TEST_F(ReportPrintingTest, TheProcessTemplateListAppliesItsFiltersTheFolderAndTheKey)
{
    const struct
    {
        qint64 key;
        const char *templ;
        int sqn;
        const char *process;
        int folder;
    } steps[] = {{11, "T-CHAIR", 1, "CUT", 1},
                 {12, "T-CHAIR", 2, "SAND", 1},
                 {13, "T-TABLE", 1, "CUT", 1},
                 {14, "T-OLD", 1, "CUT", 2}};
    for (const auto &s : steps)
        exec(
            QStringLiteral("INSERT INTO PROCESSTEMPLATE (KEYID, TEMPLATENO, PROCESSSQN, "
                           "PROCESSID, KEYFOLDER) VALUES (?, ?, ?, ?, ?)"),
            {s.key, QString::fromLatin1(s.templ), s.sqn, QString::fromLatin1(s.process), s.folder});
    // Title 210 lists process templates sorted by template number then sequence. Its single
    // condition keeps CUT steps only.
    exec(QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = ?, RPTFILTER = ? WHERE KEYID = 210"),
         {rowsLayout(QStringLiteral("Templates"), QStringLiteral("Process Template"),
                     QStringLiteral("Process ID")),
          QStringLiteral("<*DS*>Process Template|rptdsTemplateList\r\n"
                         "<*ORDER*>|Template No=TEMPLATENO|Sqn=PROCESSSQN\r\n"
                         "rptdsTemplateList|Process ID|PROCESSID|=|'CUT'|\r\n")});
    // Traced cases: with key 0 in folder 1, steps 11 and 13 are CUT, giving two rows. Key 13 gives
    // one row. Key 12 is a SAND step and fails the condition, giving none. Key 14 in folder 2
    // gives one row. Because each request sets `list`, the condition line is printed even with a
    // key.
    const struct
    {
        qint64 key;
        int folder;
        QStringList rows;
    } cases[] = {
        {0, 1, {QStringLiteral("CUT"), QStringLiteral("CUT")}}, // T-CHAIR 1, T-TABLE 1
        {13, 1, {QStringLiteral("CUT")}},
        {12, 1, {}}, // the focused step is no cutting step
        {14, 2, {QStringLiteral("CUT")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        PrintRequest r = listView(210, c.key, c.folder);
        r.list = true;
        preview.shown.clear();
        printing.print(nullptr, r);
        ASSERT_EQ(preview.shown.size(), 1) << prompter.shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(preview.shown[0].rows, c.rows);
        EXPECT_EQ(memoLines(preview.shown[0].filterMemo),
                  QStringList {QStringLiteral("1. Process ID = 'CUT'")});
    }
}

TEST_F(ReportPrintingTest, PrintRefusesWhatItCannotPrint)
{
    // Title 105 loses its layout and title 107 sorts by a field its data source lacks, giving the
    // two refusals below.
    exec(QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = NULL WHERE KEYID = 105"));
    exec(QStringLiteral("UPDATE RPTHEADER SET RPTFILTER = ? WHERE KEYID = 107"),
         {QStringLiteral("<*DS*>Sales Person|rptdsSP\r\n<*ORDER*>|Nothing=NOSUCHFIELD\r\n")});
    const QString empty = QStringLiteral("error: Report Content is empty. Printing aborted.");
    const QString openFailed = QStringLiteral("error: Data source open failed, please check if "
                                              "filters set correctly. Printing aborted.");
    // No content is set, so the request carries an empty layout and Print must refuse it rather
    // than fall back.
    PrintRequest emptyCopy; // a copy of an empty system layout, printed from the catalogue
    emptyCopy.slot = 5001;
    emptyCopy.list = true;
    emptyCopy.row = PrintRequest::Row::UserLayout;
    emptyCopy.filterText = kCustomerText;
    PrintRequest fromEditor = listView(107, 1, 0); // an editor: folder 0, one document
    const struct
    {
        const char *what;
        PrintRequest request;
        QString message;
    } cases[] = {
        {"a title without a layout", listView(105, 1), empty},
        {"no such title", listView(424242, 1), empty},
        {"an empty layout of the catalogue", emptyCopy, empty},
        {"a sort column the data source does not have", listView(107, 1), openFailed},
        {"the same from an editor", fromEditor, openFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        printing.print(nullptr, c.request);
        // Each refusal shows exactly one message, and no case reaches the preview.
        EXPECT_EQ(prompter.shown, QStringList {c.message});
    }
    EXPECT_TRUE(preview.shown.isEmpty());
}

TEST_F(ReportPrintingTest, DesignFromAListViewKeepsSystemLayoutsReadOnly)
{
    DesignerRecorder designer;
    const QByteArray system
        = scalar(QStringLiteral("SELECT SYSTEMCONTENT FROM RPTHEADER WHERE KEYID = 103"))
              .toByteArray();
    const QByteArray changed = rowsLayout(QStringLiteral("Changed"), QStringLiteral("Customer"),
                                          QStringLiteral("Customer Name"));
    designer.save = changed;

    // The designer offers preview only, so it cannot save: nothing stored, nothing said.
    EXPECT_TRUE(printing.design(nullptr, listView(103, 1)));
    EXPECT_EQ(designer.opened, 1);
    EXPECT_EQ(designer.bans, allDesignerBans() & ~DesignerBans(DesignerBan::Preview));
    EXPECT_FALSE(designer.openedEmpty);
    EXPECT_TRUE(prompter.shown.isEmpty());

    // A designer that saves anyway is refused; the caller shows the status text.
    designer.saveDespiteBan = true;
    // A save made despite the ban makes design return false with the read-only message.
    // SYSTEMCONTENT keeps its old bytes, and the save buffer is left empty.
    EXPECT_FALSE(printing.design(nullptr, listView(103, 1)));
    EXPECT_EQ(prompter.shown,
              QStringList {QStringLiteral("error: System report structure can be viewed only. "
                                          "Report saving aborted.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT SYSTEMCONTENT FROM RPTHEADER WHERE KEYID = 103"))
                  .toByteArray(),
              system);
    EXPECT_TRUE(DesignerSaveBuffer().isEmpty());
}

TEST_F(ReportPrintingTest, DesignOfTheDefaultUserLayoutSavesItIntoItsRow)
{
    DesignerRecorder designer;
    addLayout(7002, 103,
              rowsLayout(QStringLiteral("Mine"), QStringLiteral("Customer"),
                         QStringLiteral("Customer Name")),
              kCustomerText);
    exec(QStringLiteral("UPDATE RPTHEADER SET DEFAULTRPT = 7002 WHERE KEYID = 103"));
    const QByteArray changed = rowsLayout(QStringLiteral("Changed"), QStringLiteral("Customer"),
                                          QStringLiteral("Contact Person"));
    designer.save = changed;
    EXPECT_TRUE(printing.design(nullptr, listView(103, 1)));
    // A default user layout bars only a new report and loading from a file, so the designer's save
    // is accepted and written into row 7002.
    EXPECT_EQ(designer.bans, DesignerBans(DesignerBan::NewReport) | DesignerBan::LoadFromFile);
    EXPECT_TRUE(designer.saveAccepted);
    EXPECT_EQ(layoutContent(7002), changed);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('|')).toStdString();

    // Removed (by another workstation) while it was being designed: nothing is stored.
    designer.whileOpen = [&] {
        exec(QStringLiteral("DELETE FROM RPTDETAIL WHERE KEYID = 7002"));
    };
    EXPECT_TRUE(printing.design(nullptr, listView(103, 1)));
    EXPECT_EQ(prompter.shown,
              QStringList {QStringLiteral("error: Report has just been removed. Current modified "
                                          "report could not be saved.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RPTDETAIL")).toInt(), 0);
    EXPECT_TRUE(DesignerSaveBuffer().isEmpty());
}

TEST_F(ReportPrintingTest, DesignWithoutContent)
{
    DesignerRecorder designer;
    designer.save = rowsLayout(QStringLiteral("New"), QStringLiteral("Customer"),
                               QStringLiteral("Customer Name"));
    exec(QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = NULL WHERE KEYID = 105"));
    const QString none
        = QStringLiteral("error: No report content available. Report customization aborted.");

    // From a list view, and for a user's own title from the catalogue: no designer.
    QByteArray stored;
    PrintRequest userTitle;
    userTitle.slot = 5001;
    userTitle.list = true;
    // A catalogue title row (SystemLayout row) with systemRpt 0 is a user's own title. Its
    // designed bytes go to the storeDesign callback instead of the database.
    userTitle.row = PrintRequest::Row::SystemLayout;
    userTitle.systemRpt = 0;
    userTitle.storeDesign = [&](const QByteArray &b) {
        stored = b;
    };
    // Neither request has content. Each returns true with the "no report content" message, and the
    // designer is never opened.
    for (const PrintRequest &r : {listView(105, 1), userTitle}) {
        prompter.clear();
        EXPECT_TRUE(printing.design(nullptr, r));
        EXPECT_EQ(prompter.shown, QStringList {none});
    }
    EXPECT_EQ(designer.opened, 0);

    // A system title of the catalogue gets a system layout from scratch; a layout of the
    // catalogue without content too. Only loading a file is barred.
    PrintRequest systemTitle = userTitle;
    systemTitle.systemRpt = 2;
    PrintRequest emptyLayout = userTitle;
    emptyLayout.row = PrintRequest::Row::UserLayout;
    for (const PrintRequest &r : {systemTitle, emptyLayout}) {
        prompter.clear();
        stored.clear();
        EXPECT_TRUE(printing.design(nullptr, r));
        EXPECT_TRUE(designer.openedEmpty);
        EXPECT_EQ(designer.bans, DesignerBans(DesignerBan::LoadFromFile));
        EXPECT_EQ(stored, designer.save);
        EXPECT_TRUE(prompter.shown.isEmpty());
    }
    // Both openings come from the second loop; the first loop opened none.
    EXPECT_EQ(designer.opened, 2);
}
