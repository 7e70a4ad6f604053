// The report catalogue in the main window over the delivered database: which titles it lists
// and how they are drawn, the layout menu's commands, import and export of layout files, and
// Print and Design started from the catalogue and from a list view.
#include "reports/reportprinting.h"
#include "reports/ui/reportcatalogue.h"
#include "reports/ui/reporthooks.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridview.h"
#include "tests/reports/printingfixture.h"
#include "tests/shell/mainwindowfixture.h"

#include "data/appglobals.h"
#include "shell/grid/gridgroupproxy.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kx;
using kx::test::DesignerRecorder;
using kx::test::PreviewRecorder;
using kx::test::rowsLayout;

namespace {

// The customer list's source with a sort by name and no conditions; tests append condition lines
// to it.
const QString kCustomerText = QStringLiteral("<*DS*>Customer|rptdsCustomerList\r\n"
                                             "<*ORDER*>|Customer Name=CUSTOMERNAME\r\n");

// Main window over the delivered database, logged in as admin. Report hooks and the printing
// actions are set on modules before the base SetUp runs, and the preview recorder keeps what each
// print would show.
class ReportCatalogueTest : public kx::test::MainWindowTest
{
protected:
    void SetUp() override
    {
        registerReportHooks(modules);
        modules.setReportActions(&printing);
        MainWindowTest::SetUp();
        logInAdmin();
        ASSERT_TRUE(files.isValid());
    }

    // Adds a title with GROUPING 'AAA', DEFAULTRPT 0 and a fixed remark. systemRpt 1 marks a
    // system title; content and filter default to empty.
    void addTitle(qint64 key,
                  const QString &name,
                  int systemRpt = 0,
                  int folder = 1,
                  const QByteArray &content = QByteArray(),
                  const QString &filter = QString())
    {
        exec(QStringLiteral("INSERT INTO RPTHEADER (KEYID, RPTNAME, GROUPING, DEFAULTRPT, "
                            "SYSTEMRPT, KEYFOLDER, SYSTEMCONTENT, RPTFILTER, REMARK) VALUES (:K, "
                            ":N, 'AAA', 0, :S, :F, :C, :T, 'About it')"),
             {key, name, systemRpt, folder, content, filter});
    }
    // Adds a layout named 'Mine' with a fixed remark under the given title.
    void addLayout(qint64 key, qint64 title, const QByteArray &content, const QString &filter)
    {
        exec(QStringLiteral("INSERT INTO RPTDETAIL (KEYID, RPTHEADERKEYID, RPTNAME, REMARK, "
                            "RPTCONTENT, RPTFILTER) VALUES (:K, :T, 'Mine', 'My remark', :C, "
                            ":F)"),
             {key, title, content, filter});
    }
    QVariant layoutValue(qint64 key, const char *column)
    {
        // The column name and key are put into the SQL text, so only fixed column names may be
        // passed.
        return scalar(QStringLiteral("SELECT %1 FROM RPTDETAIL WHERE KEYID = %2")
                          .arg(QString::fromLatin1(column))
                          .arg(key));
    }
    // Keys of a title's layouts, ordered by KEYID, read through the shared miscQry. The query is
    // closed and its statements cleared before and closed after, so it holds no earlier statement.
    QList<qint64> layoutsOf(qint64 title)
    {
        QList<qint64> keys;
        Dataset *q = dm.miscQry;
        q->close();
        q->clearStatements();
        q->setSelectSql(QStringLiteral("SELECT KEYID FROM RPTDETAIL WHERE RPTHEADERKEYID = %1 "
                                       "ORDER BY KEYID")
                            .arg(title));
        q->open();
        for (int r = 0; r < q->recordCount(); ++r)
            keys << q->valueAt(r, 0).toLongLong();
        q->close();
        return keys;
    }

    // Levels 1000 and 1001 are the titles and layouts grids.
    GridView *titles() { return w->levelView(1000); }
    GridView *layouts() { return w->levelView(1001); }
    void focusTitle(qint64 key)
    {
        w->setFocusedLevel(1000);
        ASSERT_TRUE(titles()->locate(QStringLiteral("KEYID"), key)) << key;
    }
    // The title is focused first, so the layouts level lists that title's layouts before the key
    // is searched.
    void focusLayout(qint64 title, qint64 key)
    {
        focusTitle(title);
        w->setFocusedLevel(1001);
        ASSERT_TRUE(layouts()->locate(QStringLiteral("KEYID"), key)) << key;
    }
    // The cell of a row as the grid draws it.
    GridCellDraw drawn(GridView *view, const QString &field, qint64 key)
    {
        GridCellDraw cell;
        cell.view = view;
        cell.column = view->column(field);
        Dataset *ds = view->dataset();
        for (int r = 0; r < ds->recordCount(); ++r)
            if (ds->valueAt(r, QStringLiteral("KEYID")).toLongLong() == key)
                cell.row = r;
        EXPECT_GE(cell.row, 0) << key;
        cell.text = ds->valueAt(cell.row, field).toString();
        // Starts dark gray so a test can see whether drawCell changed the colour; the row is the
        // last one whose KEYID matches.
        cell.textColor = QColor(Qt::darkGray);
        view->drawCell(cell);
        return cell;
    }
    void runMenu(QAction *item)
    {
        // The popup handler is run first, so visibility and enabled state are worked out as on a
        // right click.
        w->pmDetailPopup();
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
        item->trigger();
    }

    ReportPrinting printing;
    PreviewRecorder preview;
    QTemporaryDir files;
};

} // namespace

TEST_F(ReportCatalogueTest, TitlesListedAndDrawn)
{
    // System titles (SYSTEMRPT 1) are never listed, in any folder; they print by key alone.
    addTitle(1000, QStringLiteral("Core at the limit"));
    addTitle(1001, QStringLiteral("First of the users"));
    addTitle(1002, QStringLiteral("Hidden archived"), 1, 2);
    // For each folder the title list is reloaded. Title 103 and system title 1002 never appear,
    // and the delivered title 301 appears only in folder 1.
    for (int folder : {1, 2, 3}) {
        SCOPED_TRACE(folder);
        w->navigationItemClick(1000);
        w->pmiFolderClick(folder);
        const QList<qint64> listed = [&] {
            QList<qint64> keys;
            for (int r = 0; r < dm.dtMainHdr->recordCount(); ++r)
                keys << dm.dtMainHdr->valueAt(r, QStringLiteral("KEYID")).toLongLong();
            return keys;
        }();
        EXPECT_FALSE(listed.contains(103)); // the customer list, SYSTEMRPT 1
        EXPECT_FALSE(listed.contains(1002));
        EXPECT_EQ(listed.contains(301), folder == 1); // a delivered summary title
    }
    w->pmiFolderClick(1);

    // Titles 1000 and 1001 differ only in key and name, so the core colour and bold come from the
    // key, with 1000 still drawn as core.
    const struct
    {
        qint64 key;
        QColor color;
        bool bold;
    } rows[] = {{301, catalogue::coreReportColor(), true},
                {1000, catalogue::coreReportColor(), true},
                {1001, QColor(Qt::black), false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.key);
        for (const char *field : {"RPTNAME", "GROUPING"}) {
            const GridCellDraw cell = drawn(titles(), QString::fromLatin1(field), r.key);
            EXPECT_EQ(cell.textColor, r.color);
            EXPECT_EQ(cell.bold, r.bold);
        }
        // The filter cell never shows the stored text.
        const GridCellDraw filter = drawn(titles(), QStringLiteral("RPTFILTER"), r.key);
        EXPECT_EQ(filter.text, QStringLiteral("<Click here to filter>"));
        EXPECT_EQ(filter.background, QColor(217, 234, 247));
        EXPECT_EQ(filter.textColor, r.color);
        EXPECT_EQ(filter.bold, r.bold);
    }

    // The mouse entering a level explains its colours in status panel 0, without a picture.
    const auto enter = [](QWidget *level) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(level, &event);
    };
    enter(layouts());
    EXPECT_EQ(w->statusText(0), QStringLiteral("Report in red is the default report."));
    enter(titles());
    EXPECT_EQ(w->statusText(0),
              QStringLiteral("Report title in Navy blue and bold is core system reports."));
    EXPECT_TRUE(w->statusIcon[0]->pixmap().isNull());

    // The footer counts the titles under the category column, and so does each group footer.
    const int listed = dm.dtMainHdr->recordCount();
    // The footer is read at the GROUPING column's index.
    const int gap = titles()->column(QStringLiteral("GROUPING"))->index();
    EXPECT_EQ(titles()->footerText(0), QStringLiteral("No Of Report: %1").arg(listed));
    titles()->groupBy(QStringLiteral("GROUPING"));
    GridGroupProxy *tree = titles()->tree();
    int counted = 0;
    for (int g = 0; g < tree->rowCount(); ++g) {
        const QModelIndex group = tree->index(g, 0);
        const int rows = tree->rowCount(group) - 1; // the last row is the group footer
        const QModelIndex footer = tree->index(rows, gap, group);
        // Each group footer counts only its own rows, and the group counts add up to the full list
        // below.
        EXPECT_EQ(footer.data().toString(), QStringLiteral("No Of Report: %1").arg(rows))
            << group.data().toString().toStdString();
        counted += rows;
    }
    EXPECT_EQ(counted, listed);
    // Ungrouping leaves the view as the later tests of this fixture expect it.
    titles()->ungroup(QStringLiteral("GROUPING"));

    // Title and layout name cells carry a print button; the remark is a memo.
    for (GridView *view : {titles(), layouts()}) {
        const GridColumn *name = view->column(QStringLiteral("RPTNAME"));
        EXPECT_EQ(name->editor(), EditorKind::Ellipsis);
        EXPECT_TRUE(name->decl().buttonAlwaysShown);
        EXPECT_EQ(view->column(QStringLiteral("REMARK"))->editor(), EditorKind::Memo);
    }
}

TEST_F(ReportCatalogueTest, WhatEachFolderOffers)
{
    addTitle(5001, QStringLiteral("Mine"));
    addLayout(7001, 5001, QByteArray(), QString());
    // The title moves to the archive folder after its layout was added.
    exec(QStringLiteral("UPDATE RPTHEADER SET KEYFOLDER = 2 WHERE KEYID = 5001"));
    w->navigationItemClick(1000);

    // The layout menu: six commands in this order, all offered on the layouts level.
    w->setFocusedLevel(1001);
    w->pmDetailPopup();
    QStringList offered;
    // Hidden and disabled actions and separators are not counted.
    for (QAction *a : w->pmDetail->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator())
            offered << a->text();
    EXPECT_EQ(offered,
              (QStringList {QStringLiteral("Create New From System Report"),
                            QStringLiteral("Create New From Selected Title"),
                            QStringLiteral("Delete Selected Title"),
                            QStringLiteral("Set As Default Report"),
                            QStringLiteral("Import Report Structure From..."),
                            QStringLiteral("Export Report Structure To...")}));

    // Folder 1 allows everything. Folder 2 keeps editing and printing but hides the navigator.
    // Folder 3 disables editing, Print, Design and the layout menu.
    const struct
    {
        int folder;
        bool titlesEditable, navigator, print, layoutMenu;
    } folders[] = {
        {1, true, true, true, true},
        {2, true, false, true, true},
        {3, false, false, false, false},
    };
    for (const auto &f : folders) {
        SCOPED_TRACE(f.folder);
        w->pmiFolderClick(f.folder);
        w->setFocusedLevel(1000);
        EXPECT_EQ(titles()->isEditable(), f.titlesEditable);
        EXPECT_EQ(titles()->isNavigatorVisible(), f.navigator);
        EXPECT_EQ(w->tbPrint->isEnabled(), f.print);
        // Design follows Print in each folder.
        EXPECT_EQ(w->tbDesign->isEnabled(), f.print);
        w->setFocusedLevel(1001);
        EXPECT_EQ(w->contextMenuOf(1001) == ContextMenu::DetailRows, f.layoutMenu);
    }
    // The archived title and its layout are edited in place in the archive.
    w->pmiFolderClick(2);
    focusLayout(5001, 7001);
    EXPECT_TRUE(layouts()->isEditable());
}

TEST_F(ReportCatalogueTest, LayoutCommandsCopyChooseTheDefaultAndDelete)
{
    w->navigationItemClick(1000);
    // The copy checks below need title 301 to have system content.
    const QVariant system301
        = scalar(QStringLiteral("SELECT SYSTEMCONTENT FROM RPTHEADER WHERE KEYID = 301"));
    ASSERT_FALSE(system301.toByteArray().isEmpty());

    // A copy of the system layout, named "Untitled", focused under its title.
    focusTitle(301);
    w->setFocusedLevel(1001);
    // The copy is named "Untitled" and takes the title's system content, filter and remark; focus
    // moves to the copy under title 301.
    runMenu(w->pmiCreateFromSystem);
    QList<qint64> copies = layoutsOf(301);
    ASSERT_EQ(copies.size(), 1);
    const qint64 first = copies[0];
    EXPECT_EQ(layoutValue(first, "RPTNAME").toString(), QStringLiteral("Untitled"));
    EXPECT_EQ(layoutValue(first, "RPTCONTENT"), system301);
    EXPECT_EQ(layoutValue(first, "RPTFILTER"),
              scalar(QStringLiteral("SELECT RPTFILTER FROM RPTHEADER WHERE KEYID = 301")));
    EXPECT_EQ(layoutValue(first, "REMARK"),
              scalar(QStringLiteral("SELECT REMARK FROM RPTHEADER WHERE KEYID = 301")));
    EXPECT_EQ(dm.dtMainHdr->value(QStringLiteral("KEYID")).toLongLong(), 301);
    EXPECT_EQ(dm.dtRptDetail->value(QStringLiteral("KEYID")).toLongLong(), first);

    // A copy of the focused layout.
    exec(QStringLiteral("UPDATE RPTDETAIL SET RPTFILTER = 'mine' WHERE KEYID = :K"), {first});
    // Refresh so the datasets see the direct database update.
    w->tbRefreshClick();
    focusLayout(301, first);
    runMenu(w->pmiCreateFromSelected);
    copies = layoutsOf(301);
    ASSERT_EQ(copies.size(), 2);
    const qint64 second = copies[1];
    EXPECT_EQ(layoutValue(second, "RPTCONTENT"), system301);
    EXPECT_EQ(layoutValue(second, "RPTFILTER").toString(), QStringLiteral("mine"));
    EXPECT_EQ(dm.dtRptDetail->value(QStringLiteral("KEYID")).toLongLong(), second);

    // The default layout is drawn red, the others black.
    runMenu(w->pmiSetDefault);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT DEFAULTRPT FROM RPTHEADER WHERE KEYID = 301")).toLongLong(),
        second);
    EXPECT_EQ(drawn(layouts(), QStringLiteral("RPTNAME"), second).textColor,
              catalogue::defaultLayoutColor());
    EXPECT_EQ(drawn(layouts(), QStringLiteral("RPTNAME"), first).textColor, QColor(Qt::black));
    EXPECT_EQ(drawn(layouts(), QStringLiteral("RPTFILTER"), first).text,
              QStringLiteral("<Click here to filter>"));

    // Deleted, at once: the title keeps its key, nothing is red, Print falls back to the
    // system layout.
    exec(QStringLiteral("UPDATE RPTDETAIL SET RPTCONTENT = :C WHERE KEYID = :K"),
         {rowsLayout(QStringLiteral("The default"), QStringLiteral("Customer"),
                     QStringLiteral("Customer Name")),
          second});
    w->tbRefreshClick();
    focusTitle(301);
    w->tbPrintClick();
    ASSERT_EQ(preview.shown.size(), 1);
    EXPECT_EQ(preview.shown[0].title, QStringLiteral("The default"));
    focusLayout(301, second);
    // DEFAULTRPT still holds the deleted key, yet nothing is red and Print no longer shows "The
    // default".
    runMenu(w->pmiDeleteTitle);
    EXPECT_EQ(layoutsOf(301), QList<qint64> {first});
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT DEFAULTRPT FROM RPTHEADER WHERE KEYID = 301")).toLongLong(),
        second);
    EXPECT_EQ(drawn(layouts(), QStringLiteral("RPTNAME"), first).textColor, QColor(Qt::black));
    focusTitle(301);
    w->tbPrintClick();
    ASSERT_EQ(preview.shown.size(), 2);
    EXPECT_NE(preview.shown[1].title, QStringLiteral("The default"));
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('|')).toStdString();

    // A title without a system layout gives an empty copy, which cannot be copied again and
    // which Print refuses.
    addTitle(5001, QStringLiteral("Mine"));
    w->tbRefreshClick();
    focusTitle(5001);
    w->setFocusedLevel(1001);
    runMenu(w->pmiCreateFromSystem);
    ASSERT_EQ(layoutsOf(5001).size(), 1);
    EXPECT_TRUE(layoutValue(layoutsOf(5001)[0], "RPTCONTENT").toByteArray().isEmpty());
    // Copying an empty layout is refused with one error and adds no row.
    runMenu(w->pmiCreateFromSelected);
    EXPECT_EQ(prompter.shown,
              QStringList {QStringLiteral("error: No report content found for this copy "
                                          "operation. Please an existing title to copy.")});
    EXPECT_EQ(layoutsOf(5001).size(), 1);
    prompter.clear();
    // Printing the empty layout is refused, and no preview is added (still 2).
    w->tbPrintClick();
    EXPECT_EQ(prompter.shown,
              QStringList {QStringLiteral("error: Report Content is empty. Printing aborted.")});
    EXPECT_EQ(preview.shown.size(), 2);
}

TEST_F(ReportCatalogueTest, ImportAcceptsOnlyOurLayoutsAndExportWritesTheContentAsItIs)
{
    addTitle(5001, QStringLiteral("Mine"));
    addLayout(7001, 5001, QByteArray(), QStringLiteral("my filter"));
    w->navigationItemClick(1000);
    focusLayout(5001, 7001);

    // Export of an empty layout: an empty file, and the message naming it.
    const QString emptyFile = files.filePath(QStringLiteral("empty.fr3"));
    prompter.files.enqueue(emptyFile);
    runMenu(w->pmiExportLayout);
    EXPECT_EQ(prompter.shown,
              (QStringList {QStringLiteral("save: Export Report Structure To"),
                            QStringLiteral("information: Selected report structure has been "
                                           "exported to ")
                                + QDir::toNativeSeparators(emptyFile)}));
    EXPECT_TRUE(prompter.lastFilter.endsWith(QLatin1String("|*.fr3")));
    // The save dialog suggests the title's name plus ".fr3".
    EXPECT_EQ(prompter.lastLocation, QStringLiteral("Mine.fr3"));
    QFile empty(emptyFile);
    ASSERT_TRUE(empty.exists());
    EXPECT_EQ(empty.size(), 0);

    // Anything that is not one of our layouts is refused and changes nothing.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Three contents that are not our layouts: each import shows one error and leaves RPTCONTENT
    // empty.
    for (const QByteArray &foreign :
         {QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"3\"></TfrxReport>"),
          QByteArray("\x1f\x8b garbage", 11), QByteArray("plain text")}) {
        prompter.clear();
        prompter.files.enqueue(write(QStringLiteral("foreign.fr3"), foreign));
        runMenu(w->pmiImportLayout);
        ASSERT_EQ(prompter.errors().size(), 1);
        EXPECT_TRUE(prompter.errors()[0].contains(QLatin1String("is not a report layout")))
            << prompter.errors()[0].toStdString();
        EXPECT_TRUE(layoutValue(7001, "RPTCONTENT").toByteArray().isEmpty());
    }
    // The open dialog names our layout files and starts in the application folder.
    EXPECT_TRUE(prompter.lastFilter.endsWith(QLatin1String("|*.fr3")));
    // The open dialog suggests the application folder plus the title's name and ".fr3".
    EXPECT_EQ(prompter.lastLocation, applicationFolder() + QStringLiteral("Mine.fr3"));

    // A file that cannot be read, or written: the system's error, the layout unchanged.
    prompter.clear();
    // A missing file gives one error.
    prompter.files.enqueue(files.filePath(QStringLiteral("missing.fr3")));
    runMenu(w->pmiImportLayout);
    EXPECT_EQ(prompter.errors().size(), 1);
    prompter.clear();
    // An unwritable path gives one error and no export message.
    prompter.files.enqueue(files.filePath(QStringLiteral("no/such/folder/out.fr3")));
    runMenu(w->pmiExportLayout);
    EXPECT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.informations().isEmpty());
    EXPECT_TRUE(layoutValue(7001, "RPTCONTENT").toByteArray().isEmpty());

    // One of ours (here written plain, as the engine stores nothing): stored byte for byte;
    // name and filter text stay.
    ReportDocument doc;
    doc.loadFromBytes(rowsLayout(QStringLiteral("Imported"), QStringLiteral("Customer"),
                                 QStringLiteral("Customer Name")));
    // Saved plain (false), as the comment above says.
    const QByteArray ours = doc.saveToBytes(false);
    prompter.clear();
    prompter.files.enqueue(write(QStringLiteral("ours.fr3"), ours));
    runMenu(w->pmiImportLayout);
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
    // The import replaces only the content, byte for byte.
    EXPECT_EQ(layoutValue(7001, "RPTCONTENT").toByteArray(), ours);
    EXPECT_EQ(layoutValue(7001, "RPTNAME").toString(), QStringLiteral("Mine"));
    EXPECT_EQ(layoutValue(7001, "RPTFILTER").toString(), QStringLiteral("my filter"));

    // Exported again as it is; a name typed without the extension gets it.
    prompter.files.enqueue(files.filePath(QStringLiteral("again")));
    runMenu(w->pmiExportLayout);
    QFile again(files.filePath(QStringLiteral("again.fr3")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), ours);
}

TEST_F(ReportCatalogueTest, PrintAndDesignFromTheCatalogue)
{
    // Customers in folders 1, 2 and 3.
    addCustomer(1, QStringLiteral("Acme Tooling"));
    addCustomer(2, QStringLiteral("Borneo Castings"), 2);
    addCustomer(3, QStringLiteral("Cendana Works"), 3);
    // Adds the condition Key <> 2, which leaves out Borneo Castings.
    const QString filter = kCustomerText + QStringLiteral("rptdsCustomerList|Key|KEYID|<>|2|\r\n");
    addTitle(5001, QStringLiteral("Every customer"), 0, 1,
             rowsLayout(QStringLiteral("Every customer"), QStringLiteral("Customer"),
                        QStringLiteral("Customer Name")),
             filter);
    addLayout(7001, 5001,
              rowsLayout(QStringLiteral("My layout"), QStringLiteral("Customer"),
                         QStringLiteral("Contact Person")),
              kCustomerText);
    w->navigationItemClick(1000);

    // The button of the title cell prints the title over every folder with its filters.
    focusTitle(5001);
    // Printing from the title cell uses every folder: Cendana Works in folder 3 is printed, Borneo
    // Castings is left out by the condition, and the memo describes the condition.
    titles()->clickCellButton(titles()->column(QStringLiteral("RPTNAME")),
                              dm.dtMainHdr->currentRow());
    ASSERT_EQ(preview.shown.size(), 1) << prompter.shown.join('|').toStdString();
    EXPECT_EQ(preview.shown[0].title, QStringLiteral("Every customer"));
    EXPECT_EQ(preview.shown[0].rows,
              (QStringList {QStringLiteral("Acme Tooling"), QStringLiteral("Cendana Works")}));
    EXPECT_EQ(preview.shown[0].filterMemo.trimmed(), QStringLiteral("1. Key <> 2"));

    // The layout's button prints the layout, default or not.
    focusLayout(5001, 7001);
    // The layout's filter has no conditions, so all three customers print.
    layouts()->clickCellButton(layouts()->column(QStringLiteral("RPTNAME")),
                               dm.dtRptDetail->currentRow());
    ASSERT_EQ(preview.shown.size(), 2);
    EXPECT_EQ(preview.shown[1].title, QStringLiteral("My layout"));
    EXPECT_EQ(preview.shown[1].rows.size(), 3);

    // Design of the layout stores what the designer saved into its row.
    DesignerRecorder designer;
    designer.save = rowsLayout(QStringLiteral("Redesigned"), QStringLiteral("Customer"),
                               QStringLiteral("Customer Name"));
    w->tbDesignClick();
    EXPECT_EQ(designer.opened, 1);
    // Designing a layout bans only a new report and loading from a file, and the save goes to both
    // the table and the dataset row.
    EXPECT_EQ(designer.bans, DesignerBans(DesignerBan::NewReport) | DesignerBan::LoadFromFile);
    EXPECT_EQ(layoutValue(7001, "RPTCONTENT").toByteArray(), designer.save);
    EXPECT_EQ(dm.dtRptDetail->value(QStringLiteral("RPTCONTENT")).toByteArray(), designer.save);

    // Design of the title works on its system layout, preview only, and stores it when a
    // designer saves in spite of that (the catalogue is where system layouts change).
    focusTitle(5001);
    designer.save = rowsLayout(QStringLiteral("New system"), QStringLiteral("Customer"),
                               QStringLiteral("Customer Name"));
    w->tbDesignClick();
    // Designing a title allows only preview; without saveDespiteBan nothing is stored.
    EXPECT_EQ(designer.bans, allDesignerBans() & ~DesignerBans(DesignerBan::Preview));
    EXPECT_NE(scalar(QStringLiteral("SELECT SYSTEMCONTENT FROM RPTHEADER WHERE KEYID = 5001"))
                  .toByteArray(),
              designer.save);
    // A save despite the ban is stored into the title's SYSTEMCONTENT here in the catalogue.
    designer.saveDespiteBan = true;
    w->tbDesignClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SYSTEMCONTENT FROM RPTHEADER WHERE KEYID = 5001"))
                  .toByteArray(),
              designer.save);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
}

TEST_F(ReportCatalogueTest, PrintAndDesignFromAListView)
{
    addCustomer(1, QStringLiteral("Acme Tooling"));
    addCustomer(2, QStringLiteral("Borneo Castings"));
    // Gives the customer list's system title 103 a layout and a filter with no conditions.
    exec(QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = :C, RPTFILTER = :F WHERE KEYID = "
                        "103"),
         {rowsLayout(QStringLiteral("Customers"), QStringLiteral("Customer"),
                     QStringLiteral("Customer Name")),
          kCustomerText});
    w->navigationItemClick(10);
    // Print from the list prints only the focused customer.
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 2));
    w->tbPrintClick();
    ASSERT_EQ(preview.shown.size(), 1) << prompter.shown.join('|').toStdString();
    EXPECT_EQ(preview.shown[0].rows, QStringList {QStringLiteral("Borneo Castings")});

    // The customer list's layout is a system layout: looked at, never stored.
    const QByteArray before
        = scalar(QStringLiteral("SELECT SYSTEMCONTENT FROM RPTHEADER WHERE KEYID = 103"))
              .toByteArray();
    DesignerRecorder designer;
    designer.save = rowsLayout(QStringLiteral("Changed"), QStringLiteral("Customer"),
                               QStringLiteral("Customer Name"));
    // A known status text shows that designing without a save leaves it untouched.
    w->statusPanel[0]->setText(QStringLiteral("before"));
    w->tbDesignClick();
    EXPECT_EQ(designer.bans, allDesignerBans() & ~DesignerBans(DesignerBan::Preview));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(w->statusText(0), QStringLiteral("before"));

    // From a list view, a save despite the ban is refused with an error and a status message, and
    // SYSTEMCONTENT stays as before, unlike in the catalogue.
    designer.saveDespiteBan = true;
    w->tbDesignClick();
    EXPECT_EQ(prompter.shown,
              QStringList {QStringLiteral("error: System report structure can be viewed only. "
                                          "Report saving aborted.")});
    EXPECT_EQ(w->statusText(0), QStringLiteral("System report cannot be saved."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SYSTEMCONTENT FROM RPTHEADER WHERE KEYID = 103"))
                  .toByteArray(),
              before);
}
