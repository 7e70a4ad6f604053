// Production in the main window over a real database: the "Require Material" cells of the
// process view and the panel that adds a material under a process, the template view, and the
// work-order view checked against figures worked out by hand.
#include "tests/production/productionfixture.h"
#include "tests/production/workorderfixture.h"

#include "data/dataset.h"
#include "documents/dbcontrols.h"
#include "masters/tfrmstdlist.h"
#include "production/numberedit.h"
#include "production/procmatpanel.h"
#include "production/tfrmproctemplate.h"
#include "shell/grid/grid.h"
#include "shell/wocostchart.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridview.h"
#include "tests/masters/uitestsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

using namespace kx;
using kx::test::addChairTemplate;
using kx::test::applyTemplate;
using kx::test::choose;
using kx::test::whenModal;

namespace {

// Process view tests. Process 3001 (CUT) starts with one material (CLOTH-RED) and 3002 (SEW) with
// none.
class ProcMatTest : public kx::test::ProductionWindowTest
{
protected:
    void SetUp() override
    {
        ProductionWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        rows.process(3001, QStringLiteral("CUT"), 12.5, QStringLiteral("Hours"), 2);
        rows.process(3002, QStringLiteral("SEW"), 0.4, QStringLiteral("Minutes"), 35);
        rows.material(3001, QStringLiteral("CUT"), QStringLiteral("CLOTH-RED"), 4.25, 2);
        // View 60 lists processes; level 65 holds the materials of the focused process.
        ASSERT_TRUE(w->ShowView(60));
        processes = w->levelView(60);
        materials = w->levelView(65);
        ASSERT_TRUE(processes && materials);
        column = processes->column(QStringLiteral("tvProcessReqMat"));
        ASSERT_TRUE(column);
        // The "Require Material" column must carry a ProcMatPanel popup, or every test here is
        // meaningless.
        panel = qobject_cast<ProcMatPanel *>(column->popupPanel());
        ASSERT_TRUE(panel) << "the Require Material cells have no panel";
    }

    // Opens the panel on the process, lets fill() type into it and closes it with result.
    void
    addThroughPanel(qint64 processKey, PopupResult result, const std::function<void()> &fill = {})
    {
        // Locating moves the current row, and its index tells the view which row to open the cell
        // on.
        ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), processKey));
        processes->openPopup(column, dm.dtMainHdr->currentRow());
        ASSERT_NE(GridPopup::active(), nullptr) << "the cell did not open";
        // An empty code and zero quantity on each opening show that values from an earlier opening
        // do not carry over.
        EXPECT_TRUE(panel->edItemCode->text().isEmpty()); // emptied on every opening
        EXPECT_DOUBLE_EQ(panel->ceMatQty->value(), 0);
        if (fill)
            fill();
        // closeWith ends the popup with result; only Ok with an item code adds a row, as the next
        // test shows.
        GridPopup::closeWith(panel, result);
        EXPECT_EQ(GridPopup::active(), nullptr);
    }
    // Types every field except the second description, which only the picker fills.
    void type(const QString &code, double qty, double rate)
    {
        panel->edItemCode->setText(code);
        panel->edDesc->setText(code + QStringLiteral(" desc"));
        panel->edUOM->setText(QStringLiteral("PCS"));
        panel->ceMatQty->setValue(qty);
        panel->ceRate->setValue(rate);
    }
    // Counts the process's material rows by key, whatever their item.
    int materialRows(qint64 processKey)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM PROCESSMATRELATION WHERE FKEYID=%1")
                         .arg(processKey));
    }

    GridView *processes = nullptr;
    GridView *materials = nullptr;
    GridColumn *column = nullptr;
    ProcMatPanel *panel = nullptr;
};

TEST_F(ProcMatTest, RequireMaterialCellsAreDrawnAsClickableCells)
{
    // drawCell rewrites the cell it is given; text "anything" shows that the column replaces
    // whatever it holds.
    GridCellDraw cell;
    cell.view = processes;
    cell.column = column;
    cell.row = 0;
    cell.text = QStringLiteral("anything");
    processes->drawCell(cell);
    EXPECT_EQ(cell.background, QColor(0xD9, 0xEA, 0xF7));
    EXPECT_EQ(cell.text, QStringLiteral("<Click here>"));
    EXPECT_TRUE(cell.bold);

    // Another column of the same row keeps its text, stays not bold and gets no background.
    GridCellDraw other;
    other.view = processes;
    other.column = processes->column(QStringLiteral("PROCESSID"));
    other.row = 0;
    other.text = QStringLiteral("CUT");
    processes->drawCell(other);
    EXPECT_EQ(other.text, QStringLiteral("CUT"));
    EXPECT_FALSE(other.bold);
    EXPECT_FALSE(other.background.isValid());
}

TEST_F(ProcMatTest, ThePanelAddsOnlyOnOkWithAnItemCode)
{
    struct Case
    {
        const char *what;
        PopupResult result;
        const char *code;
        double qty;
        int rowsAfter; // material rows of SEW afterwards
    };
    // The cases run in order on the same process and are not reset between them, so rowsAfter is
    // cumulative: cancel 0, empty code 0, quantity 0 stored as 1, the same item again 2.
    const Case cases[] = {
        {"cancel", PopupResult::Cancel, "BOLT-10", 3, 0},
        {"ok without item code", PopupResult::Ok, "", 3, 0},
        {"quantity 0 is stored", PopupResult::Ok, "BOLT-10", 0, 1},
        {"the same item again is a second row", PopupResult::Ok, "BOLT-10", 2.5, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses rate 0.125, which the row check below relies on.
        addThroughPanel(3002, c.result, [&] { type(QString::fromLatin1(c.code), c.qty, 0.125); });
        EXPECT_EQ(materialRows(3002), c.rowsAfter);
        // The detail under the focused process shows the new row at once.
        EXPECT_EQ(materials->rowCount(), c.rowsAfter);
    }
    // Neither cancelling nor an empty code shows any message.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('|')).toStdString();
    // The two stored rows hold the typed fields: UOM PCS, the description "BOLT-10 desc" and rate
    // 0.125.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROCESSMATRELATION WHERE FKEYID=3002 "
                                   "AND PROCESSID='SEW' AND ITEMCODE='BOLT-10' AND UOM='PCS' AND "
                                   "DESCRIPTION1='BOLT-10 desc' AND RATE=0.125")),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROCESSMATRELATION WHERE FKEYID=3002 "
                                   "AND MATQTY=0")),
              1);
    // The count is 1: CUT keeps only its seeded CLOTH-RED.
    EXPECT_EQ(materialRows(3001), 1); // the other process keeps its own
}

TEST_F(ProcMatTest, ItemPickerFillsTheFieldsAndAnEmptyPriceIsZero)
{
    // An item with no buying price, to see what rate the picker puts in.
    rows.item(4001, QStringLiteral("THREAD-W"), QVariant()); // no buying price
    addThroughPanel(3001, PopupResult::Ok, [&] {
        // A non-zero rate set first shows that the picker overwrites it.
        panel->ceRate->setValue(9);
        whenModal<TfrmStdList>([&](TfrmStdList *f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Item"));
            ASSERT_TRUE(
                dm.dtStdList->locate(QStringLiteral("ITEMCODE"), QStringLiteral("THREAD-W")));
            f->btnOKClick();
        });
        // The list opens modally inside this call, so the handler above runs while it waits.
        panel->edItemCodeButton->click();
        EXPECT_EQ(panel->edItemCode->text(), QStringLiteral("THREAD-W"));
        EXPECT_EQ(panel->edDesc->text(), QStringLiteral("THREAD-W line 1"));
        EXPECT_EQ(panel->edDesc1->text(), QStringLiteral("THREAD-W line 2"));
        EXPECT_EQ(panel->edUOM->text(), QStringLiteral("PCS"));
        EXPECT_DOUBLE_EQ(panel->ceRate->value(), 0);
        // The rate is shown with four decimals.
        EXPECT_EQ(panel->ceRate->text(), QStringLiteral("0.0000"));
        // The picker closes the list's dataset once it has filled the panel.
        EXPECT_FALSE(dm.dtStdList->isActive());
        // The quantity is set after the pick and is stored when addThroughPanel closes the panel
        // with Ok.
        panel->ceMatQty->setValue(1.5);
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROCESSMATRELATION WHERE FKEYID=3001 "
                                   "AND ITEMCODE='THREAD-W' AND RATE=0 AND MATQTY=1.5 AND "
                                   "DESCRIPTION2='THREAD-W line 2'")),
              1);
}

TEST_F(ProcMatTest, ARefusedRowStaysPendingAndBlocksTheNextUntilDropped)
{
    // An item code longer than the column: the database refuses the row.
    addThroughPanel(3001, PopupResult::Ok, [&] { type(QString(50, QLatin1Char('X')), 1, 1); });
    // The 50-character code makes the database refuse the row: one error is shown and the row is
    // left in edit.
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(dm.dtCoreDet->isEditing());
    prompter.clear();
    // While the refused row is pending, a second Ok adds nothing and shows nothing; the count
    // stays at the seeded 1.
    addThroughPanel(3001, PopupResult::Ok, [&] { type(QStringLiteral("BOLT-10"), 1, 1); });
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(materialRows(3001), 1);

    // After the refresh the same entry is stored: 1 becomes 2.
    w->tbRefreshClick(); // drops the pending row
    addThroughPanel(3001, PopupResult::Ok, [&] { type(QStringLiteral("BOLT-10"), 1, 1); });
    EXPECT_EQ(materialRows(3001), 2);
}

TEST_F(ProcMatTest, ThePanelOpensOnlyInTheDefaultFolderAndHelps)
{
    // Help shows helpText as an information message.
    panel->btnHelpClick();
    EXPECT_EQ(prompter.informations(), QStringList {ProcMatPanel::helpText()});
    EXPECT_TRUE(ProcMatPanel::helpText().startsWith(QStringLiteral(
        "You can specify all the necessary material for each and every process. "
        "\r\nThe required quantity shall be a numeric value more than zero.\r\n\r\n")));

    // Every process is moved to folder 2; the archive folder is then chosen and the view reopened.
    exec(QStringLiteral("UPDATE PROCESS SET KEYFOLDER=2"));
    w->pmiFolderClick(ArchiveFolder);
    w->navigationItemClick(60);
    ASSERT_GT(dm.dtMainHdr->recordCount(), 0);
    // In a non-default folder the cell does not open: no popup becomes active.
    processes->openPopup(column, 0);
    EXPECT_EQ(GridPopup::active(), nullptr);
}

TEST_F(ProcMatTest, AMaterialRowIsRemovedThroughTheDetailMenu)
{
    // CUT is made current, then the materials level is focused so the detail menu works on its one
    // row.
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 3001));
    w->setFocusedLevel(65);
    ASSERT_EQ(materials->rowCount(), 1);
    // The detail menu offers delete but not "create from system" on this level.
    w->pmDetailPopup();
    EXPECT_TRUE(w->pmiDeleteTitle->isVisible());
    EXPECT_FALSE(w->pmiCreateFromSystem->isVisible());
    // The delete removes the row from the table and from the level at once, with no error.
    w->pmiDeleteTitleClick();
    EXPECT_TRUE(prompter.errors().isEmpty());
    EXPECT_EQ(materialRows(3001), 0);
    EXPECT_EQ(materials->rowCount(), 0);
}

TEST_F(ProcMatTest, Screenshot)
{
    // Stores one material under SEW so both processes have a row in the picture.
    addThroughPanel(3002, PopupResult::Ok, [&] { type(QStringLiteral("THREAD-BLK"), 0.5, 0.02); });
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 3001));
    w->resize(1100, 640);
    processes->expandAll();
    w->setFocusedLevel(65);
    kx::test::screenshot(w.get(), QStringLiteral("process-view"));
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 3002));
    processes->openPopup(column, dm.dtMainHdr->currentRow());
    type(QStringLiteral("NEEDLE-90"), 0.01, 0.3);
    kx::test::screenshot(w.get(), QStringLiteral("process-view-panel"));
    // The popup is pictured only if it opened.
    if (GridPopup *popup = GridPopup::active())
        kx::test::screenshot(popup, QStringLiteral("process-material-panel"));
    // Closing with Cancel stores nothing from the typed entry.
    GridPopup::closeWith(panel, PopupResult::Cancel);
}

// The template view of the main window.
class TemplateViewTest : public kx::test::ProductionWindowTest
{
};

TEST_F(TemplateViewTest, OneStepToTheRecycleBinLeavesTheOthers)
{
    rows.step(5601, QStringLiteral("T-5"), 1, QStringLiteral("CUT"));
    rows.step(5602, QStringLiteral("T-5"), 2, QStringLiteral("SEW"));
    rows.step(5603, QStringLiteral("T-5"), 3, QStringLiteral("PACK"));
    ASSERT_TRUE(w->ShowView(600));
    // The template view groups its rows by template number.
    EXPECT_EQ(w->levelView(600)->grouping().value(0).field, QStringLiteral("TEMPLATENO"));
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 5602));
    w->pmiSendToClick(RecycleBin);
    // Sending to the recycle bin sets this one step's folder to 3; the other two stay in folder 1.
    EXPECT_EQ(count(QStringLiteral("SELECT KEYFOLDER FROM PROCESSTEMPLATE WHERE KEYID=5602")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROCESSTEMPLATE WHERE KEYFOLDER=1 AND "
                                   "TEMPLATENO='T-5'")),
              2);

    // Double-click opens the editor on the row's template: the remaining two steps.
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 5603));
    bool opened = false;
    // Queued before the double-click, which opens the editor modally.
    whenModal<Tfrmproctemplate>([&](Tfrmproctemplate *e) {
        opened = true;
        EXPECT_EQ(e->edTemplateNo->text(), QStringLiteral("T-5"));
        // The editor loads the two steps still in folder 1; the recycled step is not loaded.
        EXPECT_EQ(dm.dtCoreHdr->recordCount(), 2);
        e->tbCloseClick();
    });
    w->rowDoubleClick();
    EXPECT_TRUE(opened);
    // The count of 2 shows the main view was read again after the editor closed.
    EXPECT_EQ(dm.dtMainHdr->recordCount(), 2); // the view was read again

    // New opens the editor on a new template, stored under "Untitled" when closed with Yes.
    whenModal<Tfrmproctemplate>([&](Tfrmproctemplate *e) {
        EXPECT_EQ(e->edTemplateNo->text(), QStringLiteral("Untitled"));
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Process Template - Process Template"));
        dm.dtCoreHdr->setValue(QStringLiteral("PROCESSSQN"), 1);
        // Yes to the save question asked on close stores the new step under "Untitled".
        prompter.answers.enqueue(true);
        e->tbCloseClick();
    });
    w->tbNewClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROCESSTEMPLATE WHERE "
                                   "TEMPLATENO='Untitled'")),
              1);
    // The count is 3: two T-5 steps plus the new "Untitled" one.
    EXPECT_EQ(dm.dtMainHdr->recordCount(), 3);
}

// The work order view of the main window, against the hand-worked figures.
class WorkOrderViewTest : public kx::test::ProductionWindowTest
{
protected:
    void SetUp() override
    {
        ProductionWindowTest::SetUp();
        if (!HasFatalFailure())
            addChairTemplate(rows);
    }
};

TEST_F(WorkOrderViewTest, EstimatedCostsAndFootersMatchTheHandFigures)
{
    ASSERT_TRUE(w->ShowView(620));
    bool opened = false;
    // Queued before New, which opens the work-order editor modally.
    whenModal<Tfrmwohdrmain>([&](Tfrmwohdrmain *editor) {
        opened = true;
        // The editor borrows the popup-panel form's template choice.
        EXPECT_EQ(editor->flowPanel(), form.panel(QStringLiteral("pnlProcessFlow")));
        // Answers are used in order: No goes to the first question the editor asks, and Yes,
        // queued later, to the next.
        prompter.answers.enqueue(false);
        applyTemplate(*editor, PopupResult::Ok,
                      [&](ProcessFlowPanel *panel) { choose(panel, QStringLiteral("CHAIR-01")); });
        // Typed as text so the quantity of 10 goes in the way a user enters it.
        editor->edWOQty->typeText(QStringLiteral("10"));
        prompter.answers.enqueue(true);
        editor->tbCloseClick();
    });
    w->tbNewClick();
    ASSERT_TRUE(opened);
    ASSERT_EQ(dm.dtMainHdr->recordCount(), 1); // read again after the editor closed

    GridView *orders = w->levelView(620);
    // Process cost 550.00 = 10 × 55, the per-unit flow total checked below.
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("ESTPROCESSCOST")).toDouble(), 550.00);
    // Material cost 95.50 = 10 × 9.55, the per-unit material total checked below.
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("ESTMATCOST")).toDouble(), 95.50);
    EXPECT_DOUBLE_EQ(orders->footerValue(QStringLiteral("ESTPROCESSCOST"), SummaryKind::Sum), 550);
    EXPECT_DOUBLE_EQ(orders->footerValue(QStringLiteral("ESTMATCOST"), SummaryKind::Sum), 95.5);
    QStringList footers;
    for (int i = 0; i < orders->footerCount(); ++i)
        footers << orders->footerText(i);
    // Footers are formatted with two decimals; on failure all of them are printed.
    EXPECT_TRUE(footers.contains(QStringLiteral("Total: 550.00")))
        << footers.join('|').toStdString();
    EXPECT_TRUE(footers.contains(QStringLiteral("Total: 95.50")));
    EXPECT_TRUE(footers.contains(QStringLiteral("Line(s): 1")));

    // Focusing the order fills its flow (622) and materials (624) levels.
    orders->setFocusedRow(0);
    GridView *flow = w->levelView(622);
    GridView *mats = w->levelView(624);
    ASSERT_EQ(flow->rowCount(), 2);
    QList<double> unit;
    for (int r : flow->visibleRows())
        unit << flow->value(r, QStringLiteral("ESTPROCESSCOST")).toDouble();
    // The per-unit step costs, 45.00 + 10.00, give the footer 55.
    EXPECT_EQ(unit, (QList<double> {45.00, 10.00}));
    EXPECT_DOUBLE_EQ(flow->footerValue(QStringLiteral("ESTPROCESSCOST"), SummaryKind::Sum), 55);
    unit.clear();
    for (int r : mats->visibleRows())
        unit << mats->value(r, QStringLiteral("ESTMATERIALCOST")).toDouble();
    // The per-unit material costs, 8.50 + 1.05, give the footer 9.55.
    EXPECT_EQ(unit, (QList<double> {8.50, 1.05}));
    EXPECT_DOUBLE_EQ(mats->footerValue(QStringLiteral("ESTMATERIALCOST"), SummaryKind::Sum), 9.55);

    // The chart is the widget of the cost-chart level, found by name on the detail control.
    auto *chart = qobject_cast<WoCostChart *>(
        static_cast<GridWidgetLevel *>(w->cxCoreFunction->level(QStringLiteral("tvWOCostChart")))
            ->widget());
    ASSERT_TRUE(chart);
    const QStringList captions = chart->captions();
    // The chart has six captions; the first three are process cost, material cost and their total,
    // 550.00 + 95.50 = 645.50.
    ASSERT_EQ(captions.size(), 6);
    EXPECT_EQ(captions[0], QStringLiteral("$550.00"));
    EXPECT_EQ(captions[1], QStringLiteral("$95.50"));
    EXPECT_EQ(captions[2], QStringLiteral("$645.50"));

    w->resize(1150, 700);
    // Both cost columns are made visible so that the picture shows them.
    for (const char *cost : {"ESTPROCESSCOST", "ESTMATCOST"})
        orders->setColumnVisible(orders->column(QString::fromLatin1(cost)), true);
    w->setFocusedLevel(622);
    kx::test::screenshot(w.get(), QStringLiteral("workorder-view-flow"));
    w->cxCoreFunction->showDetail(w->cxCoreFunction->level(QStringLiteral("tvWOCostChart")));
    kx::test::screenshot(w.get(), QStringLiteral("workorder-view-chart"));
}

} // namespace
