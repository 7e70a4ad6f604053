// The view catalogue's statements, the tool-bar and menu rules, the editor registry: plain
// logic without windows or a database.
#include "shell/editorregistry.h"
#include "shell/viewcatalogue.h"
#include "shell/viewrules.h"
#include "shell/wocostchart.h"

#include <gtest/gtest.h>

using namespace kx;

TEST(ViewCatalogue, FormatSqlFillsTemplatesInOrder)
{
    EXPECT_EQ(formatSql(QStringLiteral("UPDATE %s SET %s WHERE %s"),
                        {QStringLiteral("T"), QStringLiteral("A=:A"), QStringLiteral("K=1")}),
              QStringLiteral("UPDATE T SET A=:A WHERE K=1"));
    EXPECT_EQ(formatSql(QStringLiteral("f(%d,%d) 100%% %s"), {2, 3, QStringLiteral("x")}),
              QStringLiteral("f(2,3) 100% x"));
}

TEST(ViewCatalogue, StatementsOfTheViews)
{
    struct Case
    {
        int tag;
        int folder;
        const char *select;
        const char *update;
        const char *del;
        const char *refresh;
    };
    const Case cases[] = {
        {10, 2, "SELECT * FROM CUSTOMER WHERE KEYFOLDER=2",
         "UPDATE CUSTOMER SET KEYFOLDER=:KEYFOLDER WHERE KEYID=:OLD_KEYID",
         "DELETE FROM CUSTOMER WHERE KEYFOLDER=3", ""},
        {70, 1, "SELECT * FROM USERMAIN WHERE KEYFOLDER=1",
         "UPDATE USERMAIN SET KEYFOLDER=:KEYFOLDER WHERE KEYID=:OLD_KEYID",
         "DELETE FROM USERMAIN WHERE KEYFOLDER=3", ""},
        {100, 3, "SELECT * FROM INVOICESUMMARY(3,3,100)",
         "UPDATE INVOICEHDR SET KEYFOLDER=:KEYFOLDER WHERE KEYID=:OLD_KEYID",
         "DELETE FROM INVOICEHDR WHERE KEYFOLDER=3 AND TAG=100", ""},
        {200, 1, "SELECT * FROM INVOICESUMMARY(1,1,200)",
         "UPDATE INVOICEHDR SET KEYFOLDER=:KEYFOLDER WHERE KEYID=:OLD_KEYID",
         "DELETE FROM INVOICEHDR WHERE KEYFOLDER=3 AND TAG=200", ""},
        {300, 2, "SELECT * FROM PAYMENTSUMMARY(2,2)",
         "UPDATE PAYHDR SET KEYFOLDER=:KEYFOLDER WHERE KEYID=:OLD_KEYID",
         "DELETE FROM PAYHDR WHERE KEYFOLDER=3", ""},
        {400, 1, "SELECT * FROM ITEMINSUMMARY(1,1)",
         "UPDATE ITEMIN SET KEYFOLDER=:KEYFOLDER,ITEMCODE=:ITEMCODE,RECDATE=:RECDATE,"
         "DESCRIPTION1=:DESCRIPTION1,UNITPRICE=:UNITPRICE, UOM=:UOM ,RECFROM=:RECFROM,"
         "RECQTY=:RECQTY,ISSUEQTY=:ISSUEQTY,INSERTCHILD= 'Y',  LASTISSUEDTO=:LASTISSUEDTO,"
         "LASTISSUEDQTY=:LASTISSUEDQTY,LASTISSUEDDATE=:LASTISSUEDDATE  WHERE KEYID=:OLD_KEYID",
         "DELETE FROM ITEMIN WHERE KEYFOLDER=3",
         "SELECT * FROM  ITEMINSUMMARY(1,1) where KEYID=:OLD_KEYID"},
        {600, 1, "SELECT * FROM PROCESSTEMPLATE WHERE KEYFOLDER=1 ORDER BY TEMPLATENO,PROCESSSQN",
         "UPDATE PROCESSTEMPLATE SET KEYFOLDER=:KEYFOLDER WHERE KEYID=:OLD_KEYID",
         "DELETE FROM PROCESSTEMPLATE WHERE KEYFOLDER=3", ""},
        {620, 2, "SELECT * FROM WOHDRSUMMARY(2,2)",
         "UPDATE WORKORDERHDR SET KEYFOLDER=:KEYFOLDER WHERE KEYID=:OLD_KEYID",
         "DELETE FROM WORKORDERHDR WHERE KEYFOLDER=3", ""},
        {640, 2, "SELECT * FROM WOHDRTRANSUMMARY(2,2)",
         "UPDATE WORKORDERDET SET KEYFOLDER=:KEYFOLDER WHERE KEYID=:OLD_KEYID",
         "DELETE FROM WORKORDERDET WHERE KEYFOLDER=3",
         "SELECT * FROM  WOHDRTRANSUMMARY(2,2) where KEYID=:OLD_KEYID"},
        {1000, 2, "SELECT * FROM  RPTHEADER where KEYFOLDER=2 and SYSTEMRPT<>1 order by grouping",
         "UPDATE RPTHEADER SET KEYFOLDER=:KEYFOLDER,RPTNAME = :RPTNAME,DEFAULTRPT = :DEFAULTRPT,"
         "GROUPING = :GROUPING, SYSTEMRPT = :SYSTEMRPT,SYSTEMCONTENT = :SYSTEMCONTENT,"
         "REMARK=:REMARK,RPTFILTER=:RPTFILTER  WHERE KEYID=:OLD_KEYID",
         "DELETE FROM RPTHEADER WHERE KEYFOLDER=3",
         "SELECT * FROM  RPTHEADER where KEYID=:OLD_KEYID"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        const ViewDecl *v = findView(c.tag);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->selectSql(c.folder), QString::fromLatin1(c.select));
        EXPECT_EQ(v->updateSql(), QString::fromLatin1(c.update));
        EXPECT_EQ(v->deleteSql(), QString::fromLatin1(c.del));
        EXPECT_EQ(v->refreshSql(c.folder), QString::fromLatin1(c.refresh));
        EXPECT_EQ(v->insertSql.isEmpty(), c.tag != 1000);
    }
    EXPECT_EQ(findView(1000)->insertSql,
              QStringLiteral("INSERT INTO RPTHEADER(KEYID,RPTNAME,DEFAULTRPT,GROUPING,KEYFOLDER,"
                             "SYSTEMRPT)  VALUES(:KEYID,'Untitled',0,'NEW',1,0)"));
    EXPECT_EQ(findView(99), nullptr);
    EXPECT_EQ(findView(500), nullptr);
}

TEST(ViewCatalogue, LevelsAndTheirMasters)
{
    QList<int> tags;
    for (const ViewDecl &v : viewCatalogue())
        tags << v.tag;
    EXPECT_EQ(tags,
              (QList<int> {10, 20, 30, 40, 50, 60, 70, 100, 200, 300, 400, 600, 620, 640, 1000}));
    const QList<QPair<int, int>> parents
        = {{65, 60},   {420, 400}, {622, 620},   {624, 620}, {642, 640},
           {643, 642}, {644, 640}, {1001, 1000}, {620, 0}};
    for (const auto &[level, parent] : parents)
        EXPECT_EQ(parentLevelTag(level), parent) << level;
    EXPECT_EQ(masterViewTag(643), 640);
    EXPECT_EQ(masterViewTag(1001), 1000);
    EXPECT_EQ(masterViewTag(77), 0);
    const ViewDetail *child = findDetail(643);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->dataset, QStringLiteral("dtCoreDet2"));
    EXPECT_EQ(child->masterSource, QStringLiteral("dsCoreDet"));
    EXPECT_EQ(findDetail(420)->select,
              QStringLiteral("SELECT * FROM ITEMOUTSUMMARY(%d,%d) order by fkeyid "));
    EXPECT_EQ(findDetail(1001)->detailKey, QStringLiteral("RPTHEADERKEYID"));
    // Every level has its columns; the work-order view carries the chart with its six costs.
    const ViewDecl *wo = findView(620);
    ASSERT_EQ(wo->details.size(), 3u);
    EXPECT_TRUE(wo->details[2].chart);
    EXPECT_EQ(wo->details[2].detailKey, QStringLiteral("KEYID"));
    for (const ViewDecl &v : viewCatalogue())
        EXPECT_FALSE(v.columns.isEmpty()) << v.name.toStdString();
    EXPECT_EQ(findView(10)->displayFormats.value(QStringLiteral("TERMS")),
              QStringLiteral("Net ##0 days;;C.O.D"));
    EXPECT_EQ(findView(200)->displayFormats.value(QStringLiteral("VATTAX")),
              QStringLiteral("#0.00%"));
}

TEST(ViewRules, ToolBarAndEditingByFolderAndLevel)
{
    struct Case
    {
        int folder;
        int tag; // focused level
        bool sendTo, columns, newDoc, print, focusedEditable, insertDelete, navigator;
        ContextMenu menu;
    };
    const auto focus = [](int tag) {
        FocusedLevel f;
        f.tag = tag;
        f.detail = masterViewTag(tag) != tag;
        f.masterTag = f.detail ? parentLevelTag(tag) : tag;
        if (tag == 0) {
            f.detail = true;
            f.table = false;
            f.masterTag = 620;
        }
        return f;
    };
    const Case cases[] = {
        {1, 10, true, true, true, true, true, false, false, ContextMenu::SendTo},
        {2, 200, true, true, false, true, false, false, false, ContextMenu::SendTo},
        {3, 200, true, true, false, false, false, false, false, ContextMenu::SendTo},
        {1, 1000, true, true, true, true, true, false, true, ContextMenu::SendTo},
        {2, 1000, true, true, false, true, true, false, false, ContextMenu::SendTo},
        {1, 622, false, true, false, true, true, true, false, ContextMenu::DetailRows},
        {2, 622, false, true, false, true, false, false, false, ContextMenu::DetailRows},
        {3, 622, false, true, false, false, false, false, false, ContextMenu::None},
        {2, 1001, false, true, false, true, true, false, false, ContextMenu::DetailRows},
        {1, 642, false, true, false, true, true, true, false, ContextMenu::WorkOrderTransaction},
        {2, 643, false, true, false, true, false, false, false, ContextMenu::WorkOrderTransaction},
        {3, 644, false, true, false, false, false, false, false, ContextMenu::None},
        {1, 0, false, false, false, true, true, true, false, ContextMenu::DetailRows},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("folder %1 level %2").arg(c.folder).arg(c.tag).toStdString());
        const ViewRules r = viewRules(c.folder, focus(c.tag));
        EXPECT_EQ(r.sendTo, c.sendTo);
        EXPECT_EQ(r.columns, c.columns);
        EXPECT_EQ(r.newDocument, c.newDoc);
        EXPECT_EQ(r.print, c.print);
        EXPECT_EQ(r.design, c.print);
        EXPECT_EQ(r.focusedEditable, c.focusedEditable);
        EXPECT_EQ(r.detailInsertDelete, c.insertDelete);
        EXPECT_EQ(r.navigatorOnFocused, c.navigator);
        EXPECT_EQ(r.focusedMenu, c.menu);
        if (focus(c.tag).detail) {
            EXPECT_EQ(r.masterMenu, ContextMenu::None); // the master loses its menu
            EXPECT_FALSE(r.navigatorOnMaster);
            EXPECT_EQ(r.masterEditable, r.focusedEditable);
        }
    }
    EXPECT_TRUE(viewRules(1, focus(400)).issueColumnEditable);
    EXPECT_FALSE(viewRules(2, focus(400)).issueColumnEditable);
}

TEST(ViewRules, SendToMenu)
{
    const SendToMenu archive = sendToMenu(ArchiveFolder, 10, QString());
    EXPECT_TRUE(archive.targetVisible[DefaultFolder]);
    EXPECT_FALSE(archive.targetVisible[ArchiveFolder]);
    EXPECT_TRUE(archive.targetVisible[RecycleBin]);
    EXPECT_FALSE(archive.emptyRecycleBin);
    EXPECT_TRUE(archive.sendToEnabled && archive.sendAllEnabled && archive.sendToIcon);

    const SendToMenu bin = sendToMenu(RecycleBin, 200, QString());
    EXPECT_TRUE(bin.emptyRecycleBin);
    EXPECT_FALSE(bin.targetVisible[RecycleBin]);

    // Receipts that production made stay where they are.
    const SendToMenu produced = sendToMenu(DefaultFolder, 400, QStringLiteral("Production"));
    EXPECT_FALSE(produced.sendToEnabled || produced.sendAllEnabled);
    EXPECT_FALSE(produced.sendToIcon || produced.sendAllIcon);
    EXPECT_TRUE(sendToMenu(DefaultFolder, 400, QStringLiteral("Inventory")).sendToEnabled);

    EXPECT_EQ(folderCaption(ArchiveFolder), QStringLiteral("Archive Folder"));
    EXPECT_EQ(folderHint(RecycleBin),
              QStringLiteral("Display all documents or transactions for Recycle Bin"));
}

TEST(ViewRules, DetailMenuItems)
{
    DetailMenuItems none;
    const DetailMenuItems report = detailMenuItems(1000, QString(), none);
    EXPECT_TRUE(report.createFromSystem && report.createFromSelected && report.deleteTitle
                && report.setDefault && report.importLayout && report.exportLayout
                && report.deleteTitleEnabled);
    for (int master : {60, 620, 640}) {
        const DetailMenuItems m = detailMenuItems(master, QString(), report);
        EXPECT_TRUE(m.deleteTitle && m.deleteTitleEnabled) << master;
        EXPECT_FALSE(m.createFromSystem || m.setDefault || m.exportLayout) << master;
    }
    EXPECT_FALSE(detailMenuItems(400, QStringLiteral("Production"), none).deleteTitleEnabled);
    EXPECT_TRUE(detailMenuItems(400, QStringLiteral("Inventory"), none).deleteTitleEnabled);
    // A master outside the table keeps what the last configuration left.
    const DetailMenuItems kept = detailMenuItems(642, QString(), report);
    EXPECT_TRUE(kept.createFromSystem && kept.exportLayout);
}

TEST(EditorRegistry, OpensTheRegisteredOpenerOnly)
{
    EditorRegistry &reg = editorRegistry();
    reg.clear();
    QList<EditorRequest> seen;
    reg.registerOpener(620, [&](const EditorRequest &r) { seen << r; });
    EditorRequest r;
    r.documentKey = 4711;
    r.navigationItem = {QStringLiteral("Work Order"), 620};
    EXPECT_TRUE(reg.open(620, r));
    EXPECT_FALSE(reg.open(600, r));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].documentKey, 4711);
    EXPECT_FALSE(seen[0].isNew());
    reg.unregisterOpener(620);
    EXPECT_FALSE(reg.hasOpener(620));
    EditorRequest fresh;
    EXPECT_TRUE(fresh.isNew());
    fresh.templateNo = QStringLiteral("T-1");
    EXPECT_FALSE(fresh.isNew());
}

TEST(WoCostChart, CaptionsAndSeries)
{
    EXPECT_EQ(WoCostChart::valueCaption(1234.5), QStringLiteral("$1,234.50"));
    EXPECT_EQ(WoCostChart::valueCaption(0), QStringLiteral("$0.00"));
    EXPECT_EQ(WoCostChart::seriesCaptions().size(), 6);
    EXPECT_EQ(WoCostChart::seriesFields().first(), QStringLiteral("ESTPROCOST"));
    EXPECT_EQ(WoCostChart::seriesFields().last(), QStringLiteral("WOCOST"));
}
