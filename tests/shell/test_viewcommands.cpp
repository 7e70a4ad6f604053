// Folders and view commands of the main window over a real database.
#include "tests/shell/mainwindowfixture.h"

#include "data/datasetmodel.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/popuppanel.h"
#include "shell/tfrmrptfilters.h"
#include "shell/viewcatalogue.h"
#include "shell/wocostchart.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

using namespace kx;
using kx::test::MainWindowTest;
using kx::test::TestModule;

namespace {

// Reads every row before counting, so recordCount covers the whole result and not only the rows
// fetched so far.
QList<qint64> keysOf(Dataset *ds)
{
    QList<qint64> keys;
    ds->fetchAll();
    for (int r = 0; r < ds->recordCount(); ++r)
        keys << ds->valueAt(r, QStringLiteral("KEYID")).toLongLong();
    return keys;
}

// True only when the level exists and shows this dataset's model.
bool boundTo(GridView *level, Dataset *ds)
{
    return level && level->model() == static_cast<QAbstractItemModel *>(ds->model());
}

} // namespace

class ViewCommandsTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Logging in is skipped once the base setup has failed fatally, so the test does not go on
        // with a broken window.
        if (!HasFatalFailure())
            logInAdmin();
    }
    // Reads the folder straight from the table, so the check does not depend on the window's
    // datasets having been read again.
    int folderOf(const char *table, qint64 key)
    {
        return scalar(QStringLiteral("SELECT KEYFOLDER FROM %1 WHERE KEYID=%2")
                          .arg(QString::fromLatin1(table))
                          .arg(key))
            .toInt();
    }
    // ASSERT inside a void helper returns only from the helper. The calling test keeps running
    // after a failed locate.
    void focusRow(qint64 key) { ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), key)); }
};

TEST_F(ViewCommandsTest, FolderRulesOnTheToolBarAndMenus)
{
    // The last argument is the folder: 6001 goes to the default folder and 6002 to the archive.
    addInvoice(6001, 200, QStringLiteral("Acme"), 10, 1);
    addInvoice(6002, 200, QStringLiteral("Blue Oak"), 20, 2);
    kx::test::RecordingReports printing;
    modules.setReportActions(&printing);
    // A registered editor, even an empty one, is what makes New available for view 200.
    addModule({200}).editor = [](const EditorRequest &) {
    };

    w->navigationItemClick(200);
    EXPECT_TRUE(w->tbNew->isEnabled());
    EXPECT_EQ(keysOf(dm.dtMainHdr), QList<qint64> {6001});

    // Archive: only archived invoices, no New, targets without "Archive Folder".
    w->pmiFolderClick(ArchiveFolder);
    EXPECT_EQ(keysOf(dm.dtMainHdr), QList<qint64> {6002});
    EXPECT_FALSE(w->tbNew->isEnabled());
    EXPECT_TRUE(w->tbPrint->isEnabled() && w->tbDesign->isEnabled());
    EXPECT_EQ(w->statusText(1), QStringLiteral("Archive Folder"));
    EXPECT_EQ(w->tbFolder->text(), QStringLiteral("Archive Folder"));
    // pmSendToPopup sets the visibility of the Send To entries for the current folder before they
    // are checked.
    w->pmSendToPopup();
    EXPECT_TRUE(w->pmiSendToTarget[DefaultFolder]->isVisible());
    EXPECT_FALSE(w->pmiSendToTarget[ArchiveFolder]->isVisible());
    EXPECT_FALSE(w->pmiSendAllToTarget[ArchiveFolder]->isVisible());
    EXPECT_TRUE(w->pmiSendToTarget[RecycleBin]->isVisible());
    EXPECT_FALSE(w->pmiEmptyRecycleBin->isVisible());
    focusRow(6002);
    // The print request uses view 200's report slot, 203, with the focused key and the current
    // folder.
    w->tbPrintClick();
    ASSERT_EQ(printing.printed.size(), 1);
    EXPECT_EQ(printing.printed[0].slot, 203); // the invoice view's report title
    EXPECT_EQ(printing.printed[0].key, 6002);
    EXPECT_EQ(printing.printed[0].folder, ArchiveFolder);

    // Recycle bin: no printing, "Empty Recycle Bin" offered, detail levels without a menu.
    w->pmiFolderClick(RecycleBin);
    EXPECT_FALSE(w->tbPrint->isEnabled() || w->tbDesign->isEnabled());
    // Clicking a disabled Print records nothing: the count stays at one.
    w->tbPrintClick();
    EXPECT_EQ(printing.printed.size(), 1);
    w->pmSendToPopup();
    EXPECT_TRUE(w->pmiEmptyRecycleBin->isVisible());
    // Changing views keeps the recycle bin, so the work-order select is built with folder 3.
    w->navigationItemClick(620); // the folder stays when the view changes
    EXPECT_EQ(dm.dtMainHdr->selectSql(), QStringLiteral("SELECT * FROM WOHDRSUMMARY(3,3)"));
    w->setFocusedLevel(622);
    EXPECT_EQ(w->contextMenuOf(622), ContextMenu::None);
    EXPECT_EQ(w->contextMenuOf(620), ContextMenu::None);
    EXPECT_FALSE(w->tbSendTo->isEnabled());

    // The report titles stay editable in the archive, without the navigator bar.
    w->pmiFolderClick(ArchiveFolder);
    w->navigationItemClick(1000);
    GridView *reports = w->levelView(1000);
    ASSERT_TRUE(reports);
    EXPECT_TRUE(reports->isEditable());
    EXPECT_FALSE(reports->isNavigatorVisible());
    // Back in the default folder, the report titles get their navigator again. View 10 never has
    // one.
    w->pmiFolderClick(DefaultFolder);
    EXPECT_TRUE(reports->isEditable());
    EXPECT_TRUE(reports->isNavigatorVisible());
    w->navigationItemClick(10);
    EXPECT_FALSE(w->levelView(10)->isNavigatorVisible());
    EXPECT_TRUE(prompter.errors().isEmpty())
        << prompter.errors().join(QLatin1Char('|')).toStdString();
}

// Customer 900 is refused for the recycle bin but may still be archived. An ordinary row moves
// without any prompt.
TEST_F(ViewCommandsTest, SendToMovesTheFocusedRowButNeverAProtectedOne)
{
    addCustomer(5001, QStringLiteral("Acme"));
    addCustomer(900, QStringLiteral("Protected"));
    w->navigationItemClick(10);
    focusRow(5001);
    w->pmiSendToClick(ArchiveFolder);
    EXPECT_EQ(folderOf("CUSTOMER", 5001), ArchiveFolder);
    // The list is read again after the move, so 5001 drops out of the default folder's rows.
    EXPECT_EQ(keysOf(dm.dtMainHdr), QList<qint64> {900}); // read again: the row left the list
    EXPECT_TRUE(prompter.shown.isEmpty());

    focusRow(900);
    w->pmiSendToClick(RecycleBin);
    EXPECT_EQ(prompter.errors(),
              QStringList {QStringLiteral("Core System Report cannot be sent to Recycle Bin.")});
    EXPECT_EQ(folderOf("CUSTOMER", 900), DefaultFolder);
    w->pmiSendToClick(ArchiveFolder); // archiving a protected row is fine
    EXPECT_EQ(folderOf("CUSTOMER", 900), ArchiveFolder);

    // In the archive the moved rows are listed.
    w->pmiFolderClick(ArchiveFolder);
    QList<qint64> archived = keysOf(dm.dtMainHdr);
    std::sort(archived.begin(), archived.end());
    EXPECT_EQ(archived, (QList<qint64> {900, 5001}));
}

TEST_F(ViewCommandsTest, SendAllToStopsAtAProtectedRowAndIgnoresTheGridFilter)
{
    addCustomer(5001, QStringLiteral("Acme"));
    addCustomer(5002, QStringLiteral("Blue Oak"));
    addCustomer(900, QStringLiteral("Protected"));
    addCustomer(5003, QStringLiteral("Cedar"));
    w->navigationItemClick(10);
    // Rows are moved in dataset order and the run stops at the first protected row. If the order
    // were 5001, 5002, 900, 5003, then protectedAt would be 2, the first two rows would go to the
    // bin, and 900 and 5003 would stay.
    const QList<qint64> order = keysOf(dm.dtMainHdr); // the dataset's order decides
    const int protectedAt = int(order.indexOf(900));
    // At least one row must come before 900, so that moving some rows and stopping can both be
    // seen.
    ASSERT_GT(protectedAt, 0);

    w->pmiSendAllToClick(RecycleBin);
    EXPECT_EQ(prompter.errors(),
              QStringList {QStringLiteral("Core System Report cannot be sent to Recycle Bin.")});
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(folderOf("CUSTOMER", order[i]), i < protectedAt ? RecycleBin : DefaultFolder)
            << order[i];

    // A filter on the grid does not narrow "Send All To".
    GridView *view = w->levelView(10);
    // The grid now shows only Cedar, yet Send All To still moves every row still listed in the
    // default folder, 900 included, because archiving it is allowed.
    view->setFilterText(QStringLiteral("CUSTOMERNAME"), QStringLiteral("Cedar"));
    EXPECT_EQ(view->rowCount(), 1);
    w->pmiSendAllToClick(ArchiveFolder);
    for (int i = protectedAt; i < order.size(); ++i)
        EXPECT_EQ(folderOf("CUSTOMER", order[i]), ArchiveFolder) << order[i];
}

TEST_F(ViewCommandsTest, EmptyRecycleBinRemovesOnlyThatDocumentKind)
{
    // Tags 100 and 200 share INVOICEHDR, and all three bin rows sit in folder 3. Only the tag-100
    // rows should go.
    addInvoice(6001, 200, QStringLiteral("Acme"), 10, RecycleBin);
    addInvoice(6101, 100, QStringLiteral("Acme"), 5, RecycleBin);
    addInvoice(6102, 100, QStringLiteral("Blue Oak"), 7, RecycleBin);
    addInvoice(6103, 100, QStringLiteral("Cedar"), 9, DefaultFolder);
    w->pmiFolderClick(RecycleBin);
    w->navigationItemClick(100);
    EXPECT_EQ(dm.dtMainHdr->recordCount(), 2);
    w->pmiEmptyRecycleBinClick();
    EXPECT_TRUE(prompter.shown.isEmpty()); // no question
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM INVOICEHDR WHERE TAG=100 AND "
                                    "KEYFOLDER=3"))
                  .toInt(),
              0);
    // View 100's delete statement carries TAG=100, so the tag-200 invoice in the same bin
    // survives.
    EXPECT_EQ(folderOf("INVOICEHDR", 6001), RecycleBin); // the invoice stays
    EXPECT_EQ(folderOf("INVOICEHDR", 6103), DefaultFolder);
    // The main dataset is read again after emptying, and the window stays on view 100.
    EXPECT_EQ(dm.dtMainHdr->recordCount(), 0);
    EXPECT_EQ(w->currentViewTag(), 100);
}

TEST_F(ViewCommandsTest, RefreshWithADetailFocusedReadsTheWholeViewInItsFolder)
{
    addWorkOrder(7101);
    exec(QStringLiteral("UPDATE WORKORDERHDR SET KEYFOLDER=2"));
    w->pmiFolderClick(ArchiveFolder);
    w->navigationItemClick(620);
    w->setFocusedLevel(622);
    // With a detail focused in the archive, New and Send To are off but the column chooser is on,
    // matching the rules table for folder 2 and level 622.
    EXPECT_FALSE(w->tbNew->isEnabled());
    EXPECT_FALSE(w->tbSendTo->isEnabled());
    EXPECT_TRUE(w->tbColumns->isEnabled());
    addWorkOrder(7102);
    exec(QStringLiteral("UPDATE WORKORDERHDR SET KEYFOLDER=2"));
    w->tbRefreshClick();
    EXPECT_EQ(w->currentViewTag(), 620);
    EXPECT_EQ(w->currentFolder(), ArchiveFolder);
    EXPECT_EQ(dm.dtMainHdr->recordCount(), 2);
    // Each work order brings two flow rows, so the refresh reads both headers and four flow rows.
    EXPECT_EQ(dm.dtCoreDet->recordCount(), 4); // the flow of both work orders

    // From the cost chart (a level without a tag) too; it is no table: no column chooser.
    w->setFocusedLevel(0);
    EXPECT_FALSE(w->tbColumns->isEnabled());
    w->tbRefreshClick();
    EXPECT_EQ(w->currentViewTag(), 620);
    EXPECT_TRUE(prompter.errors().isEmpty())
        << prompter.errors().join(QLatin1Char('|')).toStdString();
}

// New in the report view runs the catalogue's insert statement, then the dataset is read again
// with the new title in it.
TEST_F(ViewCommandsTest, NewInTheReportViewAddsAnUntitledTitle)
{
    w->navigationItemClick(1000);
    const int before = dm.dtMainHdr->recordCount();
    w->tbNewClick();
    EXPECT_TRUE(prompter.errors().isEmpty())
        << prompter.errors().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dm.dtMainHdr->recordCount(), before + 1);
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("RPTNAME"), QStringLiteral("Untitled")));
    EXPECT_EQ(dm.dtMainHdr->value(QStringLiteral("GROUPING")).toString(), QStringLiteral("NEW"));
    EXPECT_EQ(dm.dtMainHdr->value(QStringLiteral("KEYFOLDER")).toInt(), DefaultFolder);
    // The test expects the new title's key to be greater than 1300.
    EXPECT_GT(dm.dtMainHdr->value(QStringLiteral("KEYID")).toLongLong(), 1300);
}

TEST_F(ViewCommandsTest, NewAndDoubleClickOpenTheRegisteredEditor)
{
    addCustomer(5001, QStringLiteral("Acme"));
    addInvoice(6001, 200, QStringLiteral("Acme"), 10);
    exec(QStringLiteral("INSERT INTO PROCESSTEMPLATE (TEMPLATENO, PROCESSSQN, PROCESSID) VALUES "
                        "('T-7', 1, 'CUT')"));
    QList<EditorRequest> requests;
    // Opening an existing customer (locate set) inserts 5002, standing in for a save made in the
    // editor, so the refresh after the editor closes lists two rows.
    const auto opener = [&](const EditorRequest &r) {
        requests << r;
        if (r.viewTag == 10 && r.locate) // the editor saves a new customer
            addCustomer(5002, QStringLiteral("Saved In Editor"));
    };
    addModule({10, 200, 600}).editor = opener;
    // With the option ticked, each request carries rememberLayout.
    w->cbAutoLyt->setChecked(true);

    w->navigationItemClick(10);
    focusRow(5001);
    w->rowDoubleClick();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].documentKey, 5001);
    EXPECT_TRUE(requests[0].locate);
    EXPECT_EQ(requests[0].navigationItem.caption, QStringLiteral("My Customer"));
    EXPECT_EQ(requests[0].navigationItem.tag, 10);
    EXPECT_EQ(requests[0].viewName, QStringLiteral("tvCustomer"));
    EXPECT_EQ(requests[0].view, w->levelView(10));
    EXPECT_EQ(requests[0].owner, w.get());
    EXPECT_TRUE(requests[0].rememberLayout);
    // Refreshed after the editor closed; the list editor's dataset is closed.
    EXPECT_EQ(dm.dtMainHdr->recordCount(), 2);
    EXPECT_FALSE(dm.dtStdList->isActive());

    // New sends documentKey -1, which isNew reports.
    w->tbNewClick();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[1].isNew());
    EXPECT_EQ(requests[1].documentKey, -1);

    w->navigationItemClick(200);
    focusRow(6001);
    w->rowDoubleClick();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[2].documentKey, 6001);
    EXPECT_EQ(requests[2].navigationItem.caption, QStringLiteral("Invoice"));
    // Only the customer view's requests ask to locate the row.
    EXPECT_FALSE(requests[2].locate);

    w->navigationItemClick(600);
    dm.dtMainHdr->first();
    w->rowDoubleClick();
    ASSERT_EQ(requests.size(), 4);
    // In the template view, the request carries the focused row's template number. New leaves it
    // empty.
    EXPECT_EQ(requests[3].templateNo, QStringLiteral("T-7"));
    w->tbNewClick();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_TRUE(requests[4].templateNo.isEmpty());

    // No opener for work orders yet: nothing happens. Archive and recycle bin open nothing.
    w->navigationItemClick(620);
    w->tbNewClick();
    for (int folder : {ArchiveFolder, RecycleBin}) {
        exec(QStringLiteral("UPDATE CUSTOMER SET KEYFOLDER=%1").arg(folder));
        w->pmiFolderClick(folder);
        w->navigationItemClick(10);
        dm.dtMainHdr->first();
        w->rowDoubleClick();
        w->tbNewClick();
    }
    EXPECT_EQ(requests.size(), 5);
    EXPECT_TRUE(prompter.errors().isEmpty())
        << prompter.errors().join(QLatin1Char('|')).toStdString();
}

TEST_F(ViewCommandsTest, DeleteSelectedTitleAndTheMasterReadAgain)
{
    addWorkOrder(7101);
    addTransaction(7101, 7201);
    w->navigationItemClick(640);
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 7201));
    // Transaction 7201 starts with an output quantity of 18.
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTQTY")).toDouble(), 18);
    w->setFocusedLevel(642);
    EXPECT_EQ(w->contextMenuOf(642), ContextMenu::WorkOrderTransaction);
    w->pmWOTranPopup();
    EXPECT_TRUE(w->pmiWODelete->isVisible());
    EXPECT_FALSE(w->pmiStartProcess->isVisible()); // the output is "Complete"
    EXPECT_FALSE(w->pmiCloseProcess->isVisible());
    // Deleting removes the output rows, and the master is read again: TOTOUTQTY drops to 0.
    w->pmiWODeleteClick();
    EXPECT_TRUE(prompter.errors().isEmpty())
        << prompter.errors().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDETOUT")).toInt(), 0);
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTQTY")).toDouble(), 0);

    // Work-order flow under view 620: the detail-row menu offers only the delete entry.
    w->navigationItemClick(620);
    w->setFocusedLevel(622);
    EXPECT_EQ(w->contextMenuOf(622), ContextMenu::DetailRows);
    w->pmDetailPopup();
    EXPECT_TRUE(w->pmiDeleteTitle->isVisible());
    EXPECT_FALSE(w->pmiCreateFromSystem->isVisible());
    EXPECT_FALSE(w->pmiExportLayout->isVisible());
    w->pmiDeleteTitleClick();
    // One of the two flow rows of work order 7101 is left after deleting the focused one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCESSFLOW")).toInt(), 1);

    // The report view's details get all six entries: its module fills the five report commands.
    TestModule &reportsModule = addModule({1000});
    QStringList ran;
    // Each command's name matches an existing menu action, which lets the module fill that action.
    for (const char *name : {"pmiCreateFromSystem", "pmiCreateFromSelected", "pmiSetDefault",
                             "pmiImportLayout", "pmiExportLayout"})
        reportsModule.viewCommands
            << ViewCommand {ContextMenu::DetailRows,
                            QString::fromLatin1(name),
                            QString(),
                            {},
                            {},
                            [&ran, name](Tfrmfabrikxmain &, const QString &) {
                                // The lambda captures name by value, so each action records its
                                // own name.
                                ran << QString::fromLatin1(name);
                            }};
    w->navigationItemClick(1000);
    w->setFocusedLevel(1001);
    w->pmDetailPopup();
    for (QAction *a : {w->pmiCreateFromSystem, w->pmiCreateFromSelected, w->pmiDeleteTitle,
                       w->pmiSetDefault, w->pmiImportLayout, w->pmiExportLayout})
        EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
    // Triggering one entry runs only its own command.
    w->pmiSetDefault->trigger();
    EXPECT_EQ(ran, QStringList {QStringLiteral("pmiSetDefault")});
}

TEST_F(ViewCommandsTest, LayoutsFollowTheFocusWhileTheOptionIsTicked)
{
    const QString customerFile = applicationFolder() + QStringLiteral("tvCustomer.lyt");
    w->navigationItemClick(10);
    GridView *customers = w->levelView(10);
    // TERMS is hidden while the option is off. Leaving the view then writes no file.
    customers->setColumnVisible(customers->column(QStringLiteral("TERMS")), false);
    w->navigationItemClick(20);
    EXPECT_FALSE(QFileInfo::exists(customerFile)); // option off: nothing written

    w->cbAutoLyt->setChecked(true);
    w->navigationItemClick(10);
    GridColumn *contact = customers->column(QStringLiteral("CONTACT"));
    // With the option on, leaving view 10 saves its layout. That layout includes the earlier
    // hidden TERMS as well as CONTACT moved to the front.
    customers->moveColumn(contact, 0);
    w->navigationItemClick(20);
    ASSERT_TRUE(QFileInfo::exists(customerFile));
    // Resets the grid to its designed columns, so the load on return is what hides TERMS again.
    customers->restoreDesignedLayout();
    EXPECT_TRUE(
        customers->visibleColumnNames().join(QLatin1Char(',')).contains(QLatin1String("TERMS")));
    w->navigationItemClick(10); // loaded again: "Terms" stays hidden, "Contact" comes first
    EXPECT_FALSE(
        customers->visibleColumnNames().join(QLatin1Char(',')).contains(QLatin1String("TERMS")));
    EXPECT_EQ(customers->visibleColumnNames().value(0), contact->name());

    // A detail level's layout is neither stored nor loaded on focus changes; the focused level
    // is stored when the window closes.
    const QString flowFile = applicationFolder() + QStringLiteral("tvWOProcessFlow.lyt");
    w->navigationItemClick(620);
    w->setFocusedLevel(622);
    w->setFocusedLevel(620);
    EXPECT_FALSE(QFileInfo::exists(flowFile));
    w->setFocusedLevel(622);
    // Destroying the window stores the focused detail level's layout, which focus changes never
    // did.
    w.reset();
    EXPECT_TRUE(QFileInfo::exists(flowFile));
}

TEST_F(ViewCommandsTest, CostChartOfTheFocusedWorkOrder)
{
    addWorkOrder(7101);
    addTransaction(7101, 7201);
    w->navigationItemClick(620);
    GridLevel *level = w->cxCoreFunction->level(QStringLiteral("tvWOCostChart"));
    ASSERT_TRUE(level);
    auto *chart = qobject_cast<WoCostChart *>(static_cast<GridWidgetLevel *>(level)->widget());
    ASSERT_TRUE(chart);
    w->levelView(620)->setFocusedRow(0);
    const QString woNo = dm.dtMainHdr->value(QStringLiteral("WORKORDERNO")).toString();
    EXPECT_EQ(chart->categories(), QStringList {woNo});
    // Est process cost: 20 x (12.5 x 2 + 20 x 1.5); est material: 20 x 8.75 x 3.
    const QStringList captions = chart->captions();
    ASSERT_EQ(captions.size(), 6);
    EXPECT_EQ(captions[0], QStringLiteral("$1,100.00"));
    EXPECT_EQ(captions[1], QStringLiteral("$525.00"));
}

namespace {

// A panel that records its load and store steps.
class RecordingPanel : public QWidget, public PopupPanel
{
public:
    // The object name lets a module find the panel. Each step is logged with the row's KEYID.
    explicit RecordingPanel(const QString &name) { setObjectName(name); }
    QWidget *widget() override { return this; }
    void load(Dataset &rows) override { steps << QStringLiteral("load %1").arg(key(rows)); }
    bool store(Dataset &rows) override
    {
        steps << QStringLiteral("store %1").arg(key(rows));
        // Returning true accepts the store, so the popup closes.
        return true;
    }
    void cancelled(Dataset &rows) override { steps << QStringLiteral("cancel %1").arg(key(rows)); }
    static qint64 key(Dataset &rows) { return rows.value(QStringLiteral("KEYID")).toLongLong(); }
    QStringList steps;
};

} // namespace

TEST_F(ViewCommandsTest, PopupPanelsAreAttachedToTheirColumns)
{
    // The popup form takes the panels as its children once they are attached.
    Tfrmrptfilters form;
    auto *issue = new RecordingPanel(QStringLiteral("pnlIssue"));
    auto *endProcess = new RecordingPanel(QStringLiteral("pnlEndProcess"));
    w->setPopupForm(&form);
    QStringList created;
    const auto recordCreated = [&](Tfrmfabrikxmain &, GridView &top) {
        created << top.name();
    };
    TestModule &receipts = addModule({400});
    // Panels are matched to columns by the column's field, such as ISSUEQTY here, or by its name,
    // such as tvWOTransEndProcess below.
    receipts.panels = {{400, QStringLiteral("ISSUEQTY"), issue}};
    receipts.onGridCreated = recordCreated;
    TestModule &transactions = addModule({640});
    transactions.panels = {{640, QStringLiteral("tvWOTransEndProcess"), endProcess}};
    transactions.onGridCreated = recordCreated;
    w->navigationItemClick(400);
    w->navigationItemClick(640);
    // Opening 400 a second time does not call onGridCreated again, so each grid is reported once.
    w->navigationItemClick(400);
    EXPECT_EQ(created, (QStringList {QStringLiteral("tvItemIn"), QStringLiteral("tvWOTrans")}));
    EXPECT_EQ(w->levelView(400)->column(QStringLiteral("ISSUEQTY"))->popupPanel(), issue);
    EXPECT_EQ(issue->parent(), &form);
    EXPECT_EQ(w->levelView(640)->column(QStringLiteral("tvWOTransEndProcess"))->popupPanel(),
              endProcess);
    EXPECT_EQ(w->levelView(640)->column(QStringLiteral("tvWOTransMatReceiving"))->popupPanel(),
              nullptr);
    // The popup form is cleared before the local form goes out of scope.
    w->setPopupForm(nullptr);
}

TEST_F(ViewCommandsTest, AModuleBringsANewViewWithItsEditorCommandPanelAndSlot)
{
    addInvoice(6001, 200, QStringLiteral("Acme"), 10);
    addInvoice(6002, 200, QStringLiteral("Blue Oak"), 20);
    constexpr int kTag = 700, kLines = 710;

    // A view the catalogue does not know: its declaration comes with the module.
    ViewDecl view;
    view.tag = kTag;
    view.caption = QStringLiteral("Scrap Notes");
    view.name = QStringLiteral("tvScrapNote");
    // The %d in the template is filled with the folder, as with the catalogue's own views.
    view.selectTemplate = QStringLiteral("SELECT * FROM INVOICEHDR WHERE KEYFOLDER=%d");
    view.table = QStringLiteral("INVOICEHDR");
    view.reportSlot = 4242;
    const auto column = [](const char *field, ColumnVisibility visibility, EditorKind editor) {
        ViewColumn c;
        c.field = QString::fromLatin1(field);
        c.visibility = visibility;
        c.editor = editor;
        return c;
    };
    view.columns = {column("KEYID", ColumnVisibility::Never, EditorKind::Text),
                    column("CUSTOMERNAME", ColumnVisibility::Shown, EditorKind::Text),
                    column("PAIDAMT", ColumnVisibility::Shown, EditorKind::Popup)};
    ViewDetail lines;
    lines.tag = kLines;
    lines.caption = QStringLiteral("Lines");
    lines.name = QStringLiteral("tvScrapLines");
    lines.dataset = QStringLiteral("dtCoreDet");
    lines.select = QStringLiteral("SELECT * FROM INVOICEDET ORDER BY FKEYID");
    lines.columns = {column("ITEMCODE", ColumnVisibility::Shown, EditorKind::Text),
                     column("FKEYID", ColumnVisibility::Never, EditorKind::Text)};
    view.details.push_back(lines);

    auto module = std::make_unique<TestModule>(QList<ViewTag> {ViewTag {kTag}});
    module->ownViews = {view}; // read when the module is added
    // add returns the base module type, so the reference is cast back to TestModule to set its
    // members.
    TestModule &scrap = static_cast<TestModule &>(modules.add(std::move(module)));
    QList<EditorRequest> requests;
    scrap.editor = [&](const EditorRequest &r) {
        requests << r;
    };
    RecordingPanel panel(QStringLiteral("pnlScrap"));
    scrap.panels = {{kTag, QStringLiteral("PAIDAMT"), &panel}};
    QStringList checked;
    // The fields are: menu, action object name, text, a visibility test that is true only while
    // level 710 has focus, an unused slot, and the action.
    scrap.viewCommands = {{ContextMenu::DetailRows,
                           QStringLiteral("pmiCheckLine"),
                           QStringLiteral("Check Line"),
                           [](const ViewState &s) { return s.focus.tag == kLines; },
                           {},
                           [&](Tfrmfabrikxmain &, const QString &) {
                               checked
                                   << dm.dtCoreDet->value(QStringLiteral("ITEMCODE")).toString();
                           }}};
    kx::test::RecordingReports reports;
    modules.setReportActions(&reports);

    ASSERT_TRUE(w->ShowView(kTag));
    EXPECT_TRUE(prompter.errors().isEmpty())
        << prompter.errors().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(keysOf(dm.dtMainHdr), (QList<qint64> {6001, 6002}));

    // Editor: New and double-click.
    EXPECT_TRUE(w->tbNew->isEnabled());
    w->tbNewClick();
    focusRow(6002);
    w->rowDoubleClick();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].isNew());
    EXPECT_EQ(requests[0].viewTag, kTag);
    EXPECT_EQ(requests[1].documentKey, 6002);
    EXPECT_EQ(requests[1].viewName, QStringLiteral("tvScrapNote"));
    EXPECT_EQ(requests[1].reports, &reports);

    // Popup panel: loads from the cell's row, stores on OK, nothing but cancel otherwise.
    GridView *top = w->levelView(kTag);
    GridColumn *paid = top->column(QStringLiteral("PAIDAMT"));
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->popupPanel(), &panel);
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 6001));
    // Opening the popup loads from 6001's row. OK stores it and closes the popup. Cancel only
    // reports the cancel.
    top->openPopup(paid, dm.dtMainHdr->currentRow());
    ASSERT_NE(GridPopup::active(), nullptr);
    panel.requestClose(PopupResult::Ok);
    EXPECT_EQ(GridPopup::active(), nullptr);
    top->openPopup(paid, dm.dtMainHdr->currentRow());
    panel.requestClose(PopupResult::Cancel);
    EXPECT_EQ(panel.steps,
              (QStringList {QStringLiteral("load 6001"), QStringLiteral("store 6001"),
                            QStringLiteral("load 6001"), QStringLiteral("cancel 6001")}));

    // Menu command on its detail level; the report items no module fills stay hidden.
    w->setFocusedLevel(kLines);
    EXPECT_EQ(w->contextMenuOf(kLines), ContextMenu::DetailRows);
    w->pmDetailPopup();
    // The module's action is found by its object name among the detail menu's children.
    auto *check = w->pmDetail->findChild<QAction *>(QStringLiteral("pmiCheckLine"));
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isVisible());
    EXPECT_EQ(check->text(), QStringLiteral("Check Line"));
    EXPECT_FALSE(w->pmiCreateFromSystem->isVisible());
    EXPECT_TRUE(w->pmiDeleteTitle->isVisible());
    check->trigger();
    // The command reads the item code of the current row in dtCoreDet.
    EXPECT_EQ(checked, QStringList {QStringLiteral("BOLT-10")});
    w->pmDetailPopup(); // made again, not added twice
    // Building the menu again replaces the module's action rather than adding a second copy.
    EXPECT_EQ(w->pmDetail->findChildren<QAction *>(QStringLiteral("pmiCheckLine")).size(), 1);

    // Print slot of the view.
    w->setFocusedLevel(kTag);
    focusRow(6002);
    EXPECT_TRUE(w->tbPrint->isEnabled());
    w->tbPrintClick();
    ASSERT_EQ(reports.printed.size(), 1);
    // Printing uses the module view's own slot, 4242, with the focused key.
    EXPECT_EQ(reports.printed[0].slot, 4242);
    EXPECT_EQ(reports.printed[0].key, 6002);
    EXPECT_EQ(reports.printed[0].folder, DefaultFolder);
}

TEST_F(ViewCommandsTest, CommandsWithoutAModuleAreDisabledOrHidden)
{
    addWorkOrder(7101);
    addTransaction(7101, 7201);
    // With no module for 620, New, Print and Design are all off.
    w->navigationItemClick(620); // no editor, no printing installed
    EXPECT_FALSE(w->tbNew->isEnabled());
    EXPECT_FALSE(w->tbPrint->isEnabled());
    EXPECT_FALSE(w->tbDesign->isEnabled());
    w->navigationItemClick(640);
    w->setFocusedLevel(642);
    w->pmWOTranPopup();
    EXPECT_TRUE(w->pmiWODelete->isVisible());
    EXPECT_FALSE(w->pmiStartProcess->isVisible());
    EXPECT_FALSE(w->pmiCloseProcess->isVisible());
    // The Finalize submenu is hidden through its menu action.
    EXPECT_FALSE(w->pmiFinalize->menuAction()->isVisible());
    w->navigationItemClick(1000);
    w->setFocusedLevel(1001);
    w->pmDetailPopup();
    EXPECT_TRUE(w->pmiDeleteTitle->isVisible());
    // The five report commands stay hidden when no module fills them. Only Delete Title remains.
    for (QAction *a : {w->pmiCreateFromSystem, w->pmiCreateFromSelected, w->pmiSetDefault,
                       w->pmiImportLayout, w->pmiExportLayout})
        EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
}

TEST_F(ViewCommandsTest, AWindowAboveTheViewNeverSharesItsCursor)
{
    addWorkOrder(7101);
    w->navigationItemClick(620);
    GridView *flow = w->levelView(622);
    ASSERT_TRUE(boundTo(flow, dm.dtCoreDet));
    // The window holds dtCoreDet while the view shows it.
    EXPECT_EQ(dm.dtCoreDet->user(), w.get());

    // An editor over the view takes the details it works on (as the work-order editor does):
    // the view's level lets go of them while the editor is open, the list stays.
    bool checked = false;
    addModule({620}).editor = [&](const EditorRequest &) {
        QObject editor;
        editor.setObjectName(QStringLiteral("frmEditor"));
        // An ASSERT failing inside the lambda returns only from the lambda. checked then stays
        // false, and the check after tbNewClick fails.
        ASSERT_TRUE(dm.dtCoreDet->claim(&editor));
        // While the editor holds dtCoreDet, the flow level shows no model. Other levels stay bound
        // to their own datasets.
        EXPECT_EQ(flow->model(), nullptr);
        EXPECT_TRUE(boundTo(w->levelView(620), dm.dtMainHdr));
        EXPECT_TRUE(boundTo(w->levelView(624), dm.dtCoreDet1));
        // A third window cannot take what the editor holds: reported, refused.
        QObject third;
        // A second claim is refused, and the editor keeps dtCoreDet.
        EXPECT_FALSE(dm.dtCoreDet->claim(&third));
        EXPECT_EQ(dm.dtCoreDet->user(), &editor);
        dm.dtCoreDet->release(&editor);
        checked = true;
    };
    w->tbNewClick();
    EXPECT_TRUE(checked);
    // Shown again once the editor has closed.
    EXPECT_TRUE(boundTo(flow, dm.dtCoreDet));
    EXPECT_EQ(dm.dtCoreDet->user(), w.get());
}
