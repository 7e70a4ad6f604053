// The view catalogue's statements, the tool-bar and menu rules, the module registry: plain
// logic without windows or a database.
#include "shell/viewcatalogue.h"
#include "shell/viewmodule.h"
#include "shell/viewrules.h"
#include "shell/wocostchart.h"

#include <QSet>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <functional>

using namespace kx;

// formatSql walks the template and fills each %s or %d with the next argument in the list, while
// %% gives a literal percent sign and takes no argument.
TEST(ViewCatalogue, FormatSqlFillsTemplatesInOrder)
{
    EXPECT_EQ(formatSql(QStringLiteral("UPDATE %s SET %s WHERE %s"),
                        {QStringLiteral("T"), QStringLiteral("A=:A"), QStringLiteral("K=1")}),
              QStringLiteral("UPDATE T SET A=:A WHERE K=1"));
    // The %% between the two kinds of placeholder uses up no argument, so "x" still lands in the
    // %s: 2 and 3 fill the two %d, and the output is "f(2,3) 100% x".
    EXPECT_EQ(formatSql(QStringLiteral("f(%d,%d) 100%% %s"), {2, 3, QStringLiteral("x")}),
              QStringLiteral("f(2,3) 100% x"));
}

// A table of built-in views: for each one the select and refresh statements are built for the
// given folder, and the update, delete and insert statements are checked as they are stored.
TEST(ViewCatalogue, StatementsOfTheViews)
{
    struct Case
    {
        // Catalogue tag that is looked up with findView.
        int tag;
        // Folder passed to selectSql and refreshSql. The delete statements below do not depend on
        // it.
        int folder;
        const char *select;
        const char *update;
        // Expected delete statement. It always targets folder 3, whatever folder the case uses.
        const char *del;
        // An empty string marks a view that has no refresh statement.
        const char *refresh;
    };
    // Tag 100 with folder 3 gives INVOICESUMMARY(3,3,100): the folder appears twice and then the
    // tag. Tags 100 and 200 share INVOICEHDR, so only their delete statements add a TAG condition,
    // which keeps one kind of invoice from removing the other's rows.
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
        // Each failure inside the loop is labelled with the view tag it came from.
        SCOPED_TRACE(c.tag);
        const ViewDecl *v = findView(c.tag);
        // ASSERT returns from the whole test body. A missing view therefore stops the remaining
        // cases as well, not just this one.
        ASSERT_TRUE(v);
        EXPECT_EQ(v->selectSql(c.folder), QString::fromLatin1(c.select));
        EXPECT_EQ(v->updateSql(), QString::fromLatin1(c.update));
        EXPECT_EQ(v->deleteSql(), QString::fromLatin1(c.del));
        EXPECT_EQ(v->refreshSql(c.folder), QString::fromLatin1(c.refresh));
        // Of the listed views, only 1000 has an insert statement. Every other view here has an
        // empty one.
        EXPECT_EQ(v->insertSql.isEmpty(), c.tag != 1000);
    }
    // Each new report title starts as 'Untitled', with grouping 'NEW', in folder 1. The
    // report-view New test in the other file relies on these values.
    EXPECT_EQ(findView(1000)->insertSql,
              QStringLiteral("INSERT INTO RPTHEADER(KEYID,RPTNAME,DEFAULTRPT,GROUPING,KEYFOLDER,"
                             "SYSTEMRPT)  VALUES(:KEYID,'Untitled',0,'NEW',1,0)"));
    // 500 lies between the catalogue's 400 and 600 but is no view, so the lookup needs an exact
    // tag.
    EXPECT_EQ(findView(99), nullptr);
    EXPECT_EQ(findView(500), nullptr);
}

TEST(ViewCatalogue, LevelsAndTheirMasters)
{
    QList<int> tags;
    for (const ViewDecl &v : viewCatalogue())
        tags << v.tag;
    // viewCatalogue keeps the views in ascending tag order.
    EXPECT_EQ(tags,
              (QList<int> {10, 20, 30, 40, 50, 60, 70, 100, 200, 300, 400, 600, 620, 640, 1000}));
    // Pairs of (level, expected parent). 643 sits under 642, which sits under 640. A top view such
    // as 620 has parent 0.
    const QList<QPair<int, int>> parents
        = {{65, 60},   {420, 400}, {622, 620},   {624, 620}, {642, 640},
           {643, 642}, {644, 640}, {1001, 1000}, {620, 0}};
    for (const auto &[level, parent] : parents)
        EXPECT_EQ(parentLevelTag(level), parent) << level;
    // masterViewTag climbs to the top view, not just one step up: 643 gives 640, not its parent
    // 642. An unknown tag such as 77 gives 0.
    EXPECT_EQ(masterViewTag(643), 640);
    EXPECT_EQ(masterViewTag(1001), 1000);
    EXPECT_EQ(masterViewTag(77), 0);
    const ViewDetail *child = findDetail(643);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->dataset, QStringLiteral("dtCoreDet2"));
    EXPECT_EQ(child->masterSource, QStringLiteral("dsCoreDet"));
    // The detail select is stored with its %d placeholders still unfilled.
    EXPECT_EQ(findDetail(420)->select,
              QStringLiteral("SELECT * FROM ITEMOUTSUMMARY(%d,%d) order by fkeyid "));
    EXPECT_EQ(findDetail(1001)->detailKey, QStringLiteral("RPTHEADERKEYID"));
    // Every level has its columns; the work-order view carries the chart with its six costs.
    const ViewDecl *wo = findView(620);
    // ASSERT stops the test if there are fewer than three details, which guards the [2] index
    // below.
    ASSERT_EQ(wo->details.size(), 3u);
    EXPECT_TRUE(wo->details[2].chart);
    EXPECT_EQ(wo->details[2].detailKey, QStringLiteral("KEYID"));
    // This loop checks only the top-level views' columns.
    for (const ViewDecl &v : viewCatalogue())
        EXPECT_FALSE(v.columns.isEmpty()) << v.name.toStdString();
    // displayFormats maps a field name to its format string. value() returns an empty string for a
    // field that has no entry, which would fail the comparison.
    EXPECT_EQ(findView(10)->displayFormats.value(QStringLiteral("TERMS")),
              QStringLiteral("Net ##0 days;;C.O.D"));
    EXPECT_EQ(findView(200)->displayFormats.value(QStringLiteral("VATTAX")),
              QStringLiteral("#0.00%"));
}

// The column chooser and the group rows show a column's caption: a hidden column never shows
// a bare field name there (only UOM, which is its own caption).
TEST(ViewCatalogue, HiddenColumnsHaveReadableCaptions)
{
    // Collects "level.field" for each hidden column that has no caption.
    QStringList bare;
    // A std::function is used rather than an auto lambda because the lambda calls itself for
    // nested details.
    std::function<void(const QString &, const QList<ViewColumn> &, const std::vector<ViewDetail> &)>
        check = [&](const QString &level, const QList<ViewColumn> &columns,
                    const std::vector<ViewDetail> &details) {
            for (const ViewColumn &c : columns)
                if (c.visibility == ColumnVisibility::Hidden && c.caption.isEmpty()
                    && c.field != QLatin1String("UOM"))
                    bare << level + QLatin1Char('.') + c.field;
            // Recurses into each detail's own columns and sub-details, so levels at any depth are
            // checked.
            for (const ViewDetail &d : details)
                check(d.name, d.columns, d.details);
        };
    for (const ViewDecl &v : viewCatalogue())
        check(v.name, v.columns, v.details);
    EXPECT_TRUE(bare.isEmpty()) << bare.join(QLatin1Char(' ')).toStdString();

    // Searches only the top-level columns of the view. An unknown field returns an empty caption,
    // so the check fails instead of crashing.
    const auto caption = [](int tag, const char *field) {
        for (const ViewColumn &c : findView(tag)->columns)
            if (c.field == QLatin1String(field))
                return c.caption;
        return QString();
    };
    EXPECT_EQ(caption(20, "ITEMCATEGORY"), QStringLiteral("Item Category"));
    EXPECT_EQ(caption(20, "DESCRIPTION2"), QStringLiteral("Description 2"));
    EXPECT_EQ(caption(20, "MINSTKQTY"), QStringLiteral("Min Stock Qty"));
    // Captions belong to a view, not to a field name: the same DESCRIPTION2 reads differently in
    // view 20 and view 620.
    EXPECT_EQ(caption(620, "DESCRIPTION2"), QStringLiteral("Description Line 1")); // its own
}

// viewRules(folder, focus) turns the folder and the focused level into the tool-bar switches, the
// editing flags and the context menu. Each row of the table is one combination.
TEST(ViewRules, ToolBarAndEditingByFolderAndLevel)
{
    struct Case
    {
        int folder;
        // 0 stands for the work-order cost chart, which has no catalogue tag.
        int tag; // focused level
        // sendTo, columns, newDoc, print, focusedEditable, insertDelete and navigator are the
        // expected ViewRules values, in that order.
        bool sendTo, columns, newDoc, print, focusedEditable, insertDelete, navigator;
        ContextMenu menu;
    };
    // Builds a FocusedLevel from the catalogue. For 643, masterViewTag gives 640, which differs
    // from 643, so the level is a detail and its masterTag is parentLevelTag(643) = 642. For 620
    // both tags are equal, so it is a top view with itself as master.
    const auto focus = [](int tag) {
        FocusedLevel f;
        f.tag = tag;
        f.detail = masterViewTag(tag) != tag;
        f.masterTag = f.detail ? parentLevelTag(tag) : tag;
        // The chart level cannot be derived by the rule above, so it is described by hand: a
        // detail that is no table, under 620.
        if (tag == 0) {
            f.detail = true;
            f.table = false;
            f.masterTag = 620;
        }
        return f;
    };
    // In the table, folder 2 turns off New and focused editing, except on the report view 1000 and
    // its detail 1001. Folder 3 also turns off Print and the detail menus. Insert and delete on
    // details appear only in folder 1, and the navigator only on 1000 in folder 1.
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
        // Design is always enabled together with Print, so it is checked against the same expected
        // value.
        EXPECT_EQ(r.design, c.print);
        EXPECT_EQ(r.focusedEditable, c.focusedEditable);
        EXPECT_EQ(r.detailInsertDelete, c.insertDelete);
        EXPECT_EQ(r.navigatorOnFocused, c.navigator);
        EXPECT_EQ(r.focusedMenu, c.menu);
        // Whenever a detail has focus, the master view loses its menu and navigator and follows
        // the focused level's editability.
        if (focus(c.tag).detail) {
            EXPECT_EQ(r.masterMenu, ContextMenu::None); // the master loses its menu
            EXPECT_FALSE(r.navigatorOnMaster);
            EXPECT_EQ(r.masterEditable, r.focusedEditable);
        }
    }
    // Popup columns of view 400 can be edited only in the default folder.
    EXPECT_TRUE(viewRules(1, focus(400)).popupColumnsEditable);
    EXPECT_FALSE(viewRules(2, focus(400)).popupColumnsEditable);
}

TEST(ViewRules, SendToMenu)
{
    // targetVisible is indexed by folder. The folder being shown never offers itself as a target.
    const SendToMenu archive = sendToMenu(ArchiveFolder);
    EXPECT_TRUE(archive.targetVisible[DefaultFolder]);
    EXPECT_FALSE(archive.targetVisible[ArchiveFolder]);
    EXPECT_TRUE(archive.targetVisible[RecycleBin]);
    EXPECT_FALSE(archive.emptyRecycleBin);
    EXPECT_TRUE(archive.sendToEnabled && archive.sendAllEnabled && archive.sendToIcon);

    // "Empty Recycle Bin" is offered only while the recycle bin itself is shown, as these two
    // cases check.
    const SendToMenu bin = sendToMenu(RecycleBin);
    EXPECT_TRUE(bin.emptyRecycleBin);
    EXPECT_FALSE(bin.targetVisible[RecycleBin]);

    EXPECT_EQ(folderCaption(ArchiveFolder), QStringLiteral("Archive Folder"));
    EXPECT_EQ(folderHint(RecycleBin),
              QStringLiteral("Display all documents or transactions for Recycle Bin"));
}

TEST(ViewRules, DetailMenuItems)
{
    DetailMenuItems none;
    // With true, the delete-title entry is both shown and enabled.
    const DetailMenuItems ofView = detailMenuItems(true, none);
    EXPECT_TRUE(ofView.deleteTitle && ofView.deleteTitleEnabled);
    // A master that is no view (finished processes above their child runs) keeps what the last
    // configuration left.
    DetailMenuItems disabled = ofView;
    disabled.deleteTitleEnabled = false;
    // With false, the previous state comes back unchanged, including the enabled flag that was
    // switched off.
    const DetailMenuItems kept = detailMenuItems(false, disabled);
    EXPECT_TRUE(kept.deleteTitle);
    EXPECT_FALSE(kept.deleteTitleEnabled);
}

namespace {

// A minimal ViewModule: fixed tags, an editor flag, and the views listed in ownViews.
class TagModule : public ViewModule
{
public:
    explicit TagModule(QList<ViewTag> tags, bool editor = false)
        : m_tags(std::move(tags))
        , m_editor(editor)
    { }
    QList<ViewTag> tags() const override { return m_tags; }
    bool hasEditor() const override { return m_editor; }
    std::vector<ViewDecl> views() const override { return ownViews; }
    // Public so that a test can fill it before the module is added to a registry.
    std::vector<ViewDecl> ownViews;

private:
    QList<ViewTag> m_tags;
    bool m_editor;
};

} // namespace

TEST(ViewModuleRegistry, ModulesByTagWithTheShellsDefaults)
{
    ViewModuleRegistry reg;
    EXPECT_FALSE(reg.hasModule(620));
    // module() still returns a module for an unregistered tag. It is a default module with no
    // editor.
    EXPECT_FALSE(reg.module(620).hasEditor()); // the defaults: nothing to open
    EXPECT_TRUE(reg.hasModule(tagNumber(ViewTag::ChangePassword))); // the shell's own window

    // add<T>(args) constructs the module in the registry and returns a reference to it.
    TagModule &orders = reg.add<TagModule>(QList<ViewTag> {ViewTag::WorkOrders}, true);
    EXPECT_EQ(&reg.module(620), &orders);
    // Detail level 622 resolves to the module of its view, 620.
    EXPECT_EQ(&reg.module(622), &orders); // a detail level follows its view
    EXPECT_EQ(&reg.module(0), &reg.module(1)); // the cost chart has no module of its own
    EXPECT_TRUE(reg.module(620).hasEditor());

    // A later module takes the tag over; the earlier one keeps its other tags.
    TagModule &both = reg.add<TagModule>(QList<ViewTag> {ViewTag::Customers, ViewTag::Items});
    TagModule &items = reg.add<TagModule>(QList<ViewTag> {ViewTag::Items});
    EXPECT_EQ(&reg.module(10), &both);
    EXPECT_EQ(&reg.module(20), &items);
    // The registry started with one module. The module that lost tag 20 is still listed, so three
    // additions make four.
    EXPECT_EQ(reg.modules().size(), 4);

    // A module's own view joins the catalogue, with its detail levels.
    auto own = std::make_unique<TagModule>(QList<ViewTag> {ViewTag {700}});
    ViewDecl v;
    v.tag = 700;
    v.name = QStringLiteral("tvOwn");
    ViewDetail d;
    d.tag = 710;
    v.details.push_back(d);
    own->ownViews = {v};
    // The registry takes ownership. The module's views are read here, so ownViews has to be set
    // first.
    reg.add(std::move(own));
    ASSERT_NE(reg.findView(700), nullptr);
    EXPECT_EQ(reg.findView(700)->name, QStringLiteral("tvOwn"));
    // The module's detail level 710 resolves to its view 700, both as master and as parent.
    EXPECT_EQ(reg.masterViewTag(710), 700);
    EXPECT_EQ(reg.parentLevelTag(710), 700);
    EXPECT_EQ(findView(700), nullptr); // the built-in catalogue stays as it is
    // For a built-in view, the registry hands back the very same catalogue entry.
    EXPECT_EQ(reg.findView(620), findView(620));
    EXPECT_EQ(reg.chartViewTag(), 620);
}

TEST(ViewModuleRegistry, DefaultPrintRequestFromTheCatalogue)
{
    ViewState s;
    s.folder = ArchiveFolder;
    s.reportSlot = findView(200)->reportSlot;
    // The default printRequest copies the view state: slot 203 comes from view 200's reportSlot,
    // the folder is copied, and the key is 0 because there is no focused row.
    const PrintRequest r = TagModule({ViewTag::Invoices}).printRequest(s);
    EXPECT_EQ(r.slot, 203);
    EXPECT_EQ(r.folder, ArchiveFolder);
    EXPECT_EQ(r.key, 0); // no rows
    EXPECT_EQ(findView(1000)->reportSlot, 0); // the catalogue prints its focused title
    EXPECT_EQ(findView(640)->reportSlot, 1300);
}

TEST(WoCostChart, CaptionsAndSeries)
{
    // Costs are shown in dollars, with thousands separators and two decimals.
    EXPECT_EQ(WoCostChart::valueCaption(1234.5), QStringLiteral("$1,234.50"));
    EXPECT_EQ(WoCostChart::valueCaption(0), QStringLiteral("$0.00"));
    EXPECT_EQ(WoCostChart::seriesCaptions().size(), 6);
    EXPECT_EQ(WoCostChart::seriesFields().first(), QStringLiteral("ESTPROCOST"));
    EXPECT_EQ(WoCostChart::seriesFields().last(), QStringLiteral("WOCOST"));
}

// The cost axis: an empty chart shows no made-up scale; otherwise every tick has a label of its
// own (small costs get cents instead of the same whole number several times).
TEST(WoCostChart, CostAxisLabelsAreEmptyOrDistinct)
{
    // A chart built with a null parent still has its value axis, but the axis shows no labels and
    // no title.
    WoCostChart empty(nullptr);
    ASSERT_TRUE(empty.valueAxis());
    EXPECT_FALSE(empty.valueAxis()->labelsVisible());
    EXPECT_FALSE(empty.valueAxis()->isTitleVisible());
    EXPECT_TRUE(WoCostChart::axisLabels(empty.valueAxis()).isEmpty());

    // Maximum values from zero up to about 1e5 cover both the cents scale and the whole-number
    // scale.
    for (double max : {0.0, 0.6, 3.0, 7.25, 1350.0, 98765.4}) {
        SCOPED_TRACE(max);
        QValueAxis axis;
        WoCostChart::scaleValueAxis(&axis, max);
        const QStringList labels = WoCostChart::axisLabels(&axis);
        // A zero maximum gives no labels at all, just like the empty chart.
        if (max == 0) {
            EXPECT_TRUE(labels.isEmpty());
            continue;
        }
        ASSERT_GE(labels.size(), 2);
        // Building a set from the labels and comparing sizes shows there are no duplicate labels.
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
            << labels.join(u' ').toStdString();
        // The axis range must reach the largest value.
        EXPECT_GE(axis.max(), max);
    }
}
