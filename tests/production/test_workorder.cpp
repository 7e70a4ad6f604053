// The work order editor over a real database: a new work order stored at once, templates
// applied through the template choice, the flow choice of a material row, the close rules over
// header and details, document numbers, pickers and printing.
#include "data/dataset.h"
#include "data/productionqueries.h"
#include "documents/dbcontrols.h"
#include "masters/tfrmstdlist.h"
#include "production/processflowpanel.h"
#include "production/statusbox.h"
#include "production/tfrmwohdrmain.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridview.h"
#include "shell/grid/popupfield.h"
#include "tests/documents/editortestsupport.h"
#include "tests/masters/uitestsupport.h"
#include "tests/production/workorderfixture.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGroupBox>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace kx;
using kx::test::addChairTemplate;
using kx::test::applyTemplate;
using kx::test::choose;
using kx::test::FakeReports;
using kx::test::whenModal;

namespace {

// Editor parameters for the work order view; a key of -1 opens a new work order.
EditorParams woParams(qint64 key)
{
    return kx::test::viewEditorParams(620, QStringLiteral("Work Order"), QStringLiteral("tvWO"),
                                      key);
}

class WorkOrderTest : public kx::test::DbWidgetTest
{
protected:
    // Every fixture row is written through dm.execUniDir, which gets true as its last argument
    // only when there are bound arguments.
    void SetUp() override
    {
        DbWidgetTest::SetUp();
        // Routing the writes through dm means the inserts go over the same connection the editor
        // reads.
        rows.run = [this](const QString &sql, const QVariantList &args) {
            dm.execUniDir(sql, args, !args.isEmpty());
        };
        // Every test starts with the CHAIR-01 template in place.
        addChairTemplate(rows);
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    int flowRows(qint64 wo)
    {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCESSFLOW WHERE FKEYID=%1").arg(wo));
    }
    int materialRows(qint64 wo)
    {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCMAT WHERE FKEYID=%1").arg(wo));
    }
    // A stored work order with the chair flow and materials.
    qint64 addWorkOrder(qint64 key)
    {
        rows.run(QStringLiteral("INSERT INTO WORKORDERHDR (KEYID, WODATE, ITEMCODE, WOQTY) VALUES "
                                "(:K, '2024-06-03', 'CHAIR-01', 10)"),
                 {key});
        EXPECT_TRUE(AddProcessAndMaterials(dm, key, 5001));
        EXPECT_TRUE(AddProcessAndMaterials(dm, key, 5002));
        return key;
    }

    kx::test::ProductionRows rows;
};

TEST_F(WorkOrderTest, ANewWorkOrderIsStoredAtOnceAndClosesWithoutAQuestion)
{
    // Two seconds of slack either side allow for the time setUp takes, for the STARTON check
    // below.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    Tfrmwohdrmain editor(nullptr, woParams(-1));
    // The header row is inserted and posted during setUp, before anything is typed.
    editor.setUp();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Work Order Management - Work Order"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WORKORDERHDR")), 1);
    const qint64 key = editor.DocumentKey();
    EXPECT_GT(key, 0);
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);
    EXPECT_EQ(scalar(QStringLiteral("SELECT WODATE FROM WORKORDERHDR")).toDate(),
              QDate::currentDate());
    const QDateTime start = scalar(QStringLiteral("SELECT STARTON FROM WORKORDERHDR")).toDateTime();
    EXPECT_GE(start, before);
    EXPECT_LE(start, QDateTime::currentDateTime().addSecs(2));
    EXPECT_EQ(scalar(QStringLiteral("SELECT WOSTATUS FROM WORKORDERHDR")).toString(),
              QStringLiteral("ON QUEUE"));
    EXPECT_FALSE(editor.edWONo->text().isEmpty()); // the database's numbers, read back
    EXPECT_FALSE(editor.edJobNo->text().isEmpty());
    EXPECT_EQ(editor.cbStatus->currentText(), QStringLiteral("ON QUEUE"));
    // Both detail datasets are open but empty and already bound to the new key, so the first
    // insert belongs to this order.
    for (Dataset *d : {dm.dtCoreDet, dm.dtCoreDet1}) {
        EXPECT_TRUE(d->isActive());
        EXPECT_TRUE(d->isEmpty());
        EXPECT_EQ(d->param(QStringLiteral("KEYID")).toLongLong(), key);
    }
    EXPECT_EQ(dm.dtCoreDet->updateTable(), QStringLiteral("WORKORDERPROCESSFLOW"));
    EXPECT_EQ(dm.dtCoreDet1->updateTable(), QStringLiteral("WORKORDERPROCMAT"));
    EXPECT_EQ(editor.peTemplateNo->text(), QStringLiteral("Click Here"));
    // A new order that was never changed closes without a question.
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(QLatin1Char('|')).toStdString();
    // The numbers read into the editor were also stored, along with folder 1.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WORKORDERHDR WHERE WORKORDERNO > 0 AND "
                                   "JOBNO > 0 AND KEYFOLDER=1")),
              1);
}

TEST_F(WorkOrderTest, ApplyingTwiceWithNoCopiesTheStepsAgain)
{
    Tfrmwohdrmain editor(nullptr, woParams(-1));
    editor.setUp();
    const qint64 key = editor.DocumentKey();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // No to the clear question each round, so the copied rows add up: 2 after the first round,
        // 4 after the second.
        prompts.answers.enqueue(false);
        applyTemplate(editor, PopupResult::Ok, [&](ProcessFlowPanel *panel) {
            EXPECT_TRUE(panel->gbTemplateNo->isVisibleTo(panel));
            EXPECT_EQ(panel->cbTemplateNo->count(), 2);
            EXPECT_EQ(panel->cbTemplateNo->itemText(0), QStringLiteral("CHAIR-01"));
            choose(panel, QStringLiteral("CHAIR-01"));
            ASSERT_EQ(panel->entryCount(), 2);
            EXPECT_EQ(panel->entry(0)->text(1), QStringLiteral("CUT"));
            // Steps start ticked, so choosing the template alone copies both steps.
            EXPECT_EQ(panel->entry(1)->checkState(0), Qt::Checked);
        });
        EXPECT_EQ(flowRows(key), 2 * round);
        EXPECT_EQ(materialRows(key), 2 * round);
        // The copied rows show at once.
        EXPECT_EQ(dm.dtCoreDet->recordCount(), 2 * round);
        EXPECT_EQ(dm.dtCoreDet1->recordCount(), 2 * round);
    }
    // The clear question is asked once each round, even when the answer keeps the rows.
    EXPECT_EQ(prompts.questions(),
              QStringList(2,
                          QStringLiteral("Clear existing process flow and material required "
                                         "if any ?")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TEMPLATENO FROM WORKORDERHDR")).toString(),
              QStringLiteral("CHAIR-01"));
    EXPECT_EQ(editor.edTemplateNo->text(), QStringLiteral("CHAIR-01"));
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);
    // Flow in creation order; each material carries its step.
    QStringList flow;
    for (int r = 0; r < dm.dtCoreDet->recordCount(); ++r)
        flow << dm.dtCoreDet->valueAt(r, QStringLiteral("PROCESSID")).toString();
    // Rows come back in creation order, so the second copy follows the first instead of mixing in
    // by step.
    EXPECT_EQ(flow.join(QLatin1Char(',')), QStringLiteral("CUT,SEW,CUT,SEW"));
    // Each copy of THREAD keeps step 2 and SEW.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCMAT WHERE ITEMCODE='THREAD' "
                                   "AND PROCESSSQN=2 AND PROCESSID='SEW'")),
              2);
}

TEST_F(WorkOrderTest, YesWithEveryStepUntickedLeavesAnEmptyFlow)
{
    const qint64 key = addWorkOrder(7001);
    Tfrmwohdrmain editor(nullptr, woParams(key));
    editor.setUp();
    ASSERT_EQ(dm.dtCoreDet->recordCount(), 2);
    // Yes clears the two existing steps, and nothing new is copied because every step is then
    // unticked.
    prompts.answers.enqueue(true);
    applyTemplate(editor, PopupResult::Ok, [&](ProcessFlowPanel *panel) {
        choose(panel, QStringLiteral("CHAIR-01"));
        for (int i = 0; i < panel->entryCount(); ++i)
            panel->setTicked(i, false);
    });
    EXPECT_EQ(flowRows(key), 0);
    EXPECT_EQ(materialRows(key), 0);
    EXPECT_TRUE(dm.dtCoreDet->isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT TEMPLATENO FROM WORKORDERHDR")).toString(),
              QStringLiteral("CHAIR-01"));

    // An unticked step is left out with its materials.
    prompts.answers.enqueue(true);
    applyTemplate(editor, PopupResult::Ok, [&](ProcessFlowPanel *panel) {
        choose(panel, QStringLiteral("CHAIR-01"));
        panel->setTicked(0, false);
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCESSFLOW WHERE "
                                   "PROCESSID='SEW'")),
              1);
    EXPECT_EQ(flowRows(key), 1);
    EXPECT_EQ(materialRows(key), 1);
}

TEST_F(WorkOrderTest, OkWithoutATemplateStillAsksAndEmptiesTheNumber)
{
    const qint64 key = addWorkOrder(7001);
    rows.run(QStringLiteral("UPDATE WORKORDERHDR SET TEMPLATENO='OLD' WHERE KEYID=7001"), {});
    Tfrmwohdrmain editor(nullptr, woParams(key));
    editor.setUp();
    prompts.answers.enqueue(false);
    // An empty callback chooses no template; the question is still asked and the stored TEMPLATENO
    // 'OLD' is emptied.
    applyTemplate(editor, PopupResult::Ok, {});
    EXPECT_EQ(prompts.questions().size(), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT COALESCE(TEMPLATENO, '') FROM WORKORDERHDR"))
                    .toString()
                    .isEmpty());
    // The answer No keeps the two existing steps.
    EXPECT_EQ(flowRows(key), 2);
}

TEST_F(WorkOrderTest, CancelStillPostsAPendingHeaderChange)
{
    const qint64 key = addWorkOrder(7001);
    Tfrmwohdrmain editor(nullptr, woParams(key));
    editor.setUp();
    editor.edWOQty->typeText(QStringLiteral("12"));
    // The commit puts the header into Edit, so the check below can show that Cancel posts it.
    ASSERT_TRUE(editor.edWOQty->commit());
    ASSERT_EQ(dm.dtCoreHdr->state(), Dataset::State::Edit);
    // TABLE-02 is chosen and then cancelled, so no steps are copied.
    applyTemplate(editor, PopupResult::Cancel,
                  [&](ProcessFlowPanel *panel) { choose(panel, QStringLiteral("TABLE-02")); });
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT WOQTY FROM WORKORDERHDR")).toDouble(), 12);
    EXPECT_EQ(flowRows(key), 2);
}

TEST_F(WorkOrderTest, NewInsideTheEditorThenRefresh)
{
    const qint64 old = addWorkOrder(7001);
    Tfrmwohdrmain editor(nullptr, woParams(old));
    editor.setUp();
    ASSERT_EQ(dm.dtCoreDet->recordCount(), 2);
    editor.tbNewClick();
    const qint64 key = editor.DocumentKey();
    ASSERT_NE(key, old);
    // A work order created inside the editor gets a number but, unlike one opened with key -1, no
    // WODATE or STARTON.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WORKORDERHDR WHERE KEYID=%1 AND WODATE "
                                   "IS NULL AND STARTON IS NULL AND WORKORDERNO > 0")
                        .arg(key)),
              1);
    EXPECT_TRUE(dm.dtCoreDet->isEmpty());
    // Refresh keeps the new key instead of returning to the old order.
    editor.tbRefreshClick();
    EXPECT_EQ(dm.dtCoreDet->param(QStringLiteral("KEYID")).toLongLong(), key);
    EXPECT_TRUE(dm.dtCoreDet->isEmpty());
    EXPECT_TRUE(dm.dtCoreDet1->isEmpty());
    EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("KEYID")).toLongLong(), key);
}

TEST_F(WorkOrderTest, ClosingWithOnlyAMaterialRowPending)
{
    // Each pass uses its own key because the order from the first pass stays in the database.
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        const qint64 key = addWorkOrder(yes ? 7001 : 7002);
        Tfrmwohdrmain editor(nullptr, woParams(key));
        editor.setUp();
        ASSERT_FALSE(dm.dtCoreDet1->isEmpty());
        dm.dtCoreDet1->first();
        // Changed but not posted, so only the material dataset has a pending change when closing.
        dm.dtCoreDet1->setValue(QStringLiteral("MATQTY"), 7);
        prompts.clear();
        prompts.answers.enqueue(yes);
        editor.tbCloseClick();
        EXPECT_TRUE(editor.isClosed());
        EXPECT_EQ(prompts.questions(), QStringList {QStringLiteral("Save changes made?")});
        // Yes posts the 7 and No drops it; either way the material dataset is closed afterwards.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCMAT WHERE FKEYID=%1 AND "
                                       "MATQTY=7")
                            .arg(key)),
                  yes ? 1 : 0);
        EXPECT_FALSE(dm.dtCoreDet1->isActive());
    }
}

TEST_F(WorkOrderTest, TheFlowChoiceChangesOnlyTheMaterialsStep)
{
    const qint64 key = addWorkOrder(7001);
    Tfrmwohdrmain editor(nullptr, woParams(key));
    editor.setUp();
    editor.showDetailTab(1);
    ASSERT_EQ(editor.cxDetail->activeView(), editor.tvWOProcessMat);
    ASSERT_TRUE(dm.dtCoreDet1->locate(QStringLiteral("ITEMCODE"), QStringLiteral("CLOTH")));
    const int row = dm.dtCoreDet1->currentRow();
    GridColumn *sqn = editor.tvWOProcessMat->column(QStringLiteral("PROCESSSQN"));
    ProcessFlowPanel *panel = editor.flowPanel();

    // The step popup on a material row hides the template choice and shows the order's own steps
    // without check boxes.
    editor.tvWOProcessMat->openPopup(sqn, row);
    ASSERT_NE(GridPopup::active(), nullptr);
    EXPECT_FALSE(panel->gbTemplateNo->isVisibleTo(panel));
    ASSERT_EQ(panel->entryCount(), 2);
    EXPECT_EQ(panel->entry(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(panel->entry(1)->text(1), QStringLiteral("SEW"));
    EXPECT_EQ(panel->entry(1)->text(2), QStringLiteral("SEW step"));
    EXPECT_FALSE(panel->entry(0)->data(0, Qt::CheckStateRole).isValid()); // no check boxes
    GridPopup::closeWith(panel, PopupResult::Ok); // nothing selected: nothing changes
    EXPECT_EQ(dm.dtCoreDet1->state(), Dataset::State::Browse);

    // The PROCESSID column opens the same step popup; choosing entry 1 (SEW) changes only the
    // step.
    editor.tvWOProcessMat->openPopup(editor.tvWOProcessMat->column(QStringLiteral("PROCESSID")),
                                     row);
    panel->selectEntry(1);
    GridPopup::closeWith(panel, PopupResult::Ok);
    EXPECT_EQ(dm.dtCoreDet1->state(), Dataset::State::Edit);
    dm.dtCoreDet1->post();
    // The step changes from 1/CUT to 2/SEW while RATE and MATQTY stay as they were.
    EXPECT_EQ(scalar(QStringLiteral("SELECT PROCESSSQN || '/' || PROCESSID || '/' || ITEMCODE || "
                                    "'/' || RATE || '/' || MATQTY FROM WORKORDERPROCMAT WHERE "
                                    "ITEMCODE='CLOTH'"))
                  .toString(),
              QStringLiteral("2/SEW/CLOTH/4.2500/2.0000"));
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(WorkOrderTest, DetailInsertsAndPickersTieRowsToTheWorkOrder)
{
    const qint64 key = addWorkOrder(7001);
    // Rows added for the pickers: GLUE at 2.75 per L, CHAIR-01 at 45 with no unit given, and one
    // customer.
    rows.item(4001, QStringLiteral("GLUE"), 2.75, QStringLiteral("L"));
    rows.item(4002, QStringLiteral("CHAIR-01"), 45);
    rows.run(QStringLiteral("INSERT INTO CUSTOMER (KEYID, CUSTOMERNAME, KEYFOLDER) VALUES "
                            "(4101, 'Harbor Furniture', 1)"),
             {});
    Tfrmwohdrmain editor(nullptr, woParams(key));
    editor.setUp();

    editor.showDetailTab(1);
    // An inserted material row is tied to the order through FKEYID before any field is filled.
    editor.tvWOProcessMat->navigatorClick(NavigatorButton::Insert);
    ASSERT_EQ(dm.dtCoreDet1->state(), Dataset::State::Insert);
    EXPECT_EQ(dm.dtCoreDet1->value(QStringLiteral("FKEYID")).toLongLong(), key);
    // The handler must be registered before the properties button opens the list.
    whenModal<TfrmStdList>([&](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Item"));
        ASSERT_TRUE(dm.dtStdList->locate(QStringLiteral("ITEMCODE"), QStringLiteral("GLUE")));
        f->btnOKClick();
    });
    editor.tvWOProcessMatITEMCODEPropertiesButtonClick();
    // The picker copies the item's RATE; UOM and DESCRIPTION2 are checked in the database after
    // posting.
    EXPECT_DOUBLE_EQ(dm.dtCoreDet1->value(QStringLiteral("RATE")).toDouble(), 2.75);
    dm.dtCoreDet1->setValue(QStringLiteral("MATQTY"), 0.5);
    dm.dtCoreDet1->post();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCMAT WHERE FKEYID=%1 AND "
                                   "ITEMCODE='GLUE' AND UOM='L' AND DESCRIPTION2='GLUE line 2' "
                                   "AND RATE=2.75")
                        .arg(key)),
              1);

    editor.showDetailTab(0);
    editor.tvWOProcessFlow->navigatorClick(NavigatorButton::Insert);
    EXPECT_EQ(dm.dtCoreDet->value(QStringLiteral("FKEYID")).toLongLong(), key);
    whenModal<TfrmStdList>([&](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Process"));
        ASSERT_TRUE(dm.dtStdList->locate(QStringLiteral("PROCESSID"), QStringLiteral("SEW")));
        f->btnOKClick();
    });
    editor.tvWOProcessFlowPROCESSIDPropertiesButtonClick();
    dm.dtCoreDet->setValue(QStringLiteral("PROCESSSQN"), 3);
    dm.dtCoreDet->post();
    // The SEW process picked from the list supplies UOM, RATE and ESTDURATION; the step number 3
    // is set by hand.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCESSFLOW WHERE FKEYID=%1 AND "
                                   "PROCESSSQN=3 AND PROCESSID='SEW' AND UOM='Minutes' AND "
                                   "RATE=0.5 AND ESTDURATION=20")
                        .arg(key)),
              1);

    // Header pickers put the header into edit state and copy their columns.
    whenModal<TfrmStdList>([&](TfrmStdList *f) {
        ASSERT_TRUE(dm.dtStdList->locate(QStringLiteral("ITEMCODE"), QStringLiteral("CHAIR-01")));
        f->btnOKClick();
    });
    editor.edItemCode->button()->click();
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Edit);
    EXPECT_EQ(editor.eddesc2->text(), QStringLiteral("CHAIR-01 line 2"));
    EXPECT_EQ(editor.edbuyprice->text(), QStringLiteral("45.0000"));
    whenModal<TfrmStdList>([&](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Customer"));
        // OK without moving the list, so the row it opens at is taken; the stored name below shows
        // which one.
        f->btnOKClick();
    });
    editor.edCustomerName->button()->click();
    editor.tbSaveClick();
    EXPECT_EQ(editor.statusText(), QStringLiteral("Changes saved successfully."));
    // UOM PCS and DESCRIPTION1 come from the CHAIR-01 item pick.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CUSTOMERNAME || '/' || UOM || '/' || DESCRIPTION1 FROM "
                                    "WORKORDERHDR"))
                  .toString(),
              QStringLiteral("Harbor Furniture/PCS/CHAIR-01 line 1"));
}

TEST_F(WorkOrderTest, StatusBoxShowsUnknownAsOnQueueAndWritesTheChoice)
{
    const qint64 key = addWorkOrder(7001);
    // PAUSED is not one of the box's entries.
    rows.run(QStringLiteral("UPDATE WORKORDERHDR SET WOSTATUS='PAUSED' WHERE KEYID=7001"), {});
    Tfrmwohdrmain editor(nullptr, woParams(key));
    editor.setUp();
    // The unknown status shows as ON QUEUE without putting the header into Edit.
    EXPECT_EQ(editor.cbStatus->currentText(), QStringLiteral("ON QUEUE"));
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);
    EXPECT_EQ(editor.cbStatus->count(), 5);
    editor.cbStatus->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt emits only for user choices, so it is
    // emitted here to run the editor's handler.
    emit editor.cbStatus->activated(3);
    EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("WOSTATUS")).toString(),
              QStringLiteral("ON HOLD"));
    editor.tbSaveClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT WOSTATUS FROM WORKORDERHDR")).toString(),
              QStringLiteral("ON HOLD"));
}

TEST_F(WorkOrderTest, DocumentNumberButtonsSetTheGenerators)
{
    Tfrmwohdrmain editor(nullptr, woParams(-1));
    editor.setUp();
    editor.edWONo->typeText(QStringLiteral("500"));
    // Yes to the question, so the generator is set to 500.
    prompts.answers.enqueue(true);
    editor.edWONo->button()->click();
    EXPECT_EQ(dm.lastUniDirSql(), QStringLiteral("SET GENERATOR WORKORDERNO_GEN TO 500"));
    editor.edJobNo->typeText(QStringLiteral("900"));
    // No to the second question, so no SQL runs and the last statement is still the one for 500.
    prompts.answers.enqueue(false);
    editor.edJobNo->button()->click();
    EXPECT_EQ(prompts.questions().size(), 2);
    EXPECT_EQ(dm.lastUniDirSql(), QStringLiteral("SET GENERATOR WORKORDERNO_GEN TO 500"));
    editor.tbRefreshClick(); // drops the typed numbers
    editor.tbNewClick();
    // The next new order takes 501 from the generator set above; the job number's generator was
    // never set, so it is not 901.
    EXPECT_EQ(editor.edWONo->text(), QStringLiteral("501"));
    EXPECT_NE(editor.edJobNo->text(), QStringLiteral("901"));
}

TEST_F(WorkOrderTest, PrintAndDesignUseSlot220)
{
    FakeReports reports;
    const qint64 key = addWorkOrder(7001);
    EditorParams params = woParams(key);
    // Reports go to the fake, which records each call as text.
    params.reports = &reports;
    Tfrmwohdrmain editor(nullptr, params);
    editor.setUp();
    EXPECT_TRUE(editor.toolAction(QStringLiteral("tbPrint"))->isEnabled());
    editor.tbPrintClick();
    editor.tbDesignClick();
    // Printing passes slot 220 and the order's key; designing passes only the slot.
    EXPECT_EQ(reports.calls,
              (QStringList {QStringLiteral("print 220 7001"), QStringLiteral("design 220")}));
}

TEST_F(WorkOrderTest, Screenshot)
{
    const qint64 key = addWorkOrder(7001);
    rows.run(QStringLiteral("UPDATE WORKORDERHDR SET TEMPLATENO='CHAIR-01', CUSTOMERNAME='Harbor "
                            "Furniture', DESCRIPTION1='Oak chair', UOM='PCS', BUYPRICE=45, "
                            "STARTON='2024-06-03 08:00', DUEDATE='2024-06-28', WOSTATUS='IN "
                            "PROCESS' WHERE KEYID=7001"),
             {});
    Tfrmwohdrmain editor(nullptr, woParams(key));
    editor.setUp();
    kx::test::screenshot(&editor, QStringLiteral("workorder-editor-flow"));
    editor.showDetailTab(1);
    kx::test::screenshot(&editor, QStringLiteral("workorder-editor-materials"));
    editor.peTemplateNo->openPopup();
    choose(editor.flowPanel(), QStringLiteral("CHAIR-01"));
    if (GridPopup *popup = GridPopup::active())
        kx::test::screenshot(popup, QStringLiteral("workorder-template-choice"));
    // Cancel leaves the status as stored: IN PROCESS.
    GridPopup::closeWith(editor.flowPanel(), PopupResult::Cancel);
    EXPECT_EQ(editor.cbStatus->currentText(), QStringLiteral("IN PROCESS"));
}

} // namespace
