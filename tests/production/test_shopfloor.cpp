// The shop floor's edges over a real database in the main window: the start-process editor's
// look-up list, defaults and checks; locked action cells; the End Process and Mat Receiving
// panels' checks and what they store; the context menu of the transaction details with Start
// Process, Close Process, Finalize Process and deleting.
#include "tests/production/floorfixture.h"

#include "documents/dbcontrols.h"
#include "production/floorcommands.h"
#include "production/lookupbox.h"
#include "production/numberedit.h"
#include "production/tfrmreceiveprocess.h"
#include "tests/masters/uitestsupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace kx;

namespace {

// ------------------------------------------------------------------------ start-process editor

class StartProcessEditorTest : public kx::test::FloorTest
{
protected:
    // Builds the editor's parameters the way the Work Order Transaction view would. Its tag of 640
    // is the same one the tests later pass to navigationItemClick. The key is the transaction to
    // load, and -1 opens the editor on a new transaction. setUp is called before the editor is
    // returned, so callers get an editor whose data is already loaded.
    std::unique_ptr<TfrmReceiveProcess> open(qint64 key)
    {
        EditorParams p;
        p.DocumentKey = key;
        p.navigationCaption = QStringLiteral("Work Order Transaction");
        p.navigationTag = p.viewTag = 640;
        p.viewName = QStringLiteral("tvWOTrans");
        auto e = std::make_unique<TfrmReceiveProcess>(w.get(), p);
        e->setUp();
        return e;
    }
    // Counts every row of WORKORDERDET, whatever its folder, so a refused save shows up as an
    // unchanged count.
    int transactions() { return int(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDET"))); }
    // Save is judged by whether the toolbar's tbSave action is enabled, which is how the editor
    // marks a transaction as read-only.
    bool saveEnabled(TfrmReceiveProcess &e)
    {
        return e.toolAction(QStringLiteral("tbSave"))->isEnabled();
    }
};

// Only flow rows of work orders that are ON QUEUE or IN PROCESS and sit in folder 1 or 2 may be
// offered. Of the six orders below, 8001 (folder 1) and 8002 (folder 2) pass. 8003, 8004 and 8005
// fail on status, and 8006 fails on folder 3.
TEST_F(StartProcessEditorTest, TheListOffersOnlyTheFlowOfWorkOrdersOnTheFloor)
{
    struct Order
    {
        qint64 key;
        const char *status;
        int folder;
        bool listed;
    };
    // Each row lists the key, the status, the folder and whether the list is expected to show its
    // flow.
    const Order orders[] = {
        {8001, "ON QUEUE", 1, true},   {8002, "IN PROCESS", 2, true}, {8003, "ON HOLD", 1, false},
        {8004, "COMPLETED", 1, false}, {8005, "CANCELED", 1, false},  {8006, "ON QUEUE", 3, false},
    };
    for (const Order &o : orders)
        workOrder(o.key, 5, QString::fromLatin1(o.status), o.folder);
    // A header with no process rows gives the list nothing to offer, so 8007 must not appear even
    // with a default status.
    exec(QStringLiteral("INSERT INTO WORKORDERHDR (KEYID, WOQTY) VALUES (8007, 5)")); // no flow

    auto e = open(-1);
    LookupBox *list = e->edWorkOrderNo;
    // The captions are compared in order, so a reordered or renamed column fails the test.
    EXPECT_EQ(list->captions(),
              (QStringList {"Work Order No", "Sqn", "Process ID", "UOM", "Rate", "Job No",
                            "Update Inventory?", "Remark", "Parent ID", "Est Duration"}));
    QStringList entries;
    // Each entry is reduced to "key/process", which checks both which rows are listed and their
    // order: key first, then the flow's sequence (CUT before SEW).
    for (int i = 0; i < list->entryCount(); ++i)
        entries << list->entryText(i, QStringLiteral("KEYID")) + QLatin1Char('/')
                + list->entryText(i, QStringLiteral("PROCESSID"));
    EXPECT_EQ(entries, (QStringList {"8001/CUT", "8001/SEW", "8002/CUT", "8002/SEW"}));
    // The screenshot is taken only when KX_SCREENSHOT_DIR is set. The popup is opened just for the
    // picture and closed again afterwards.
    if (!qEnvironmentVariableIsEmpty("KX_SCREENSHOT_DIR")) {
        e->show();
        list->showPopup();
        kx::test::screenshot(list->view()->window(), QStringLiteral("start-process-list"));
        list->hidePopup();
    }
    e->tbCloseClick();
    // dtTemp backs the look-up list. Closing the editor must deactivate it, or the next editor
    // would find it still open.
    EXPECT_FALSE(dm.dtTemp->isActive()); // the list is closed with the editor
}

// A new transaction is filled with the current user and the moment set by at(). The first save is
// tried with no work order picked, then the quantity check runs, then a valid save, and finally a
// second new record made inside the same editor.
TEST_F(StartProcessEditorTest, ANewTransactionIsCheckedBeforeItIsStored)
{
    workOrder(8001, 10);
    at(moment("2024-05-06 07:30"));
    auto e = open(-1);
    Dataset *hdr = dm.dtCoreHdr;
    EXPECT_EQ(hdr->value(QStringLiteral("USERID")).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(hdr->value(QStringLiteral("INDATETIME")).toDateTime(), moment("2024-05-06 07:30"));
    // Unlike the off-floor case below, a new transaction can be saved from the start.
    EXPECT_TRUE(saveEnabled(*e));

    // No work order picked: refused, nothing stored, no success claimed.
    e->tbSaveClick();
    // A missing work order is reported as an information, not an error. The status line must not
    // show the saved message, and no row is written.
    EXPECT_EQ(prompter.informations(), QStringList {TfrmReceiveProcess::blankWorkOrderMessage()});
    EXPECT_NE(e->statusText(), EditorFrame::savedMessage());
    EXPECT_EQ(transactions(), 0);
    prompter.clear();

    // Quantities below 1 are refused and become 1; 1.5 is taken.
    struct Qty
    {
        const char *typed;
        double stored;
        bool refused;
    };
    // prompter is cleared on each pass, so each case sees only its own messages. Every refused
    // value leaves INQTY at 1: 0.5, 0 and -4 each store 1. Then 1.5 is accepted as typed, so it is
    // the value left for the save below.
    for (const Qty &q :
         {Qty {"0.5", 1, true}, Qty {"0", 1, true}, Qty {"-4", 1, true}, Qty {"1.5", 1.5, false}}) {
        SCOPED_TRACE(q.typed);
        prompter.clear();
        e->edInQty->typeText(QString::fromLatin1(q.typed));
        // commit() is needed because typing alone does not reach the dataset; the check runs when
        // the value is committed.
        e->edInQty->commit();
        EXPECT_DOUBLE_EQ(hdr->value(QStringLiteral("INQTY")).toDouble(), q.stored);
        EXPECT_EQ(prompter.errors(),
                  q.refused ? QStringList {TfrmReceiveProcess::receiveQtyMessage()}
                            : QStringList {});
    }

    // Only 8001 exists here, so choosing SEW picks 8001's second step. Its sequence, unit and
    // inventory flag are copied into the labels, and its key goes into FKEYID.
    ASSERT_TRUE(e->edWorkOrderNo->chooseText(QStringLiteral("PROCESSID"), QStringLiteral("SEW")));
    EXPECT_EQ(e->lblProcessID->text(), QStringLiteral("SEW"));
    EXPECT_EQ(e->lblSqn->text(), QStringLiteral("2"));
    EXPECT_EQ(e->lblUOM->text(), QStringLiteral("Days"));
    EXPECT_EQ(e->lblUpdateInventory->text(), QStringLiteral("Y"));
    EXPECT_EQ(e->edFKeyID->text(), QStringLiteral("8001"));
    e->tbSaveClick();
    EXPECT_EQ(e->statusText(), EditorFrame::savedMessage());
    // The stored row combines the flow row's RATE of 96, the 1.5 accepted above, and the defaults
    // set when the editor opened. Exactly one such row must exist.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDET WHERE FKEYID=8001 AND "
                                    "PROCESSID='SEW' AND RATE=96 AND INQTY=1.5 AND "
                                    "USERID='ADMIN' AND INDATETIME='2024-05-06 07:30'")),
              1);

    // New inside the editor: now, but no receiver; Save asks for one, closing with Yes does not.
    at(moment("2024-05-06 10:00"));
    prompter.clear();
    // tbNewClick leaves USERID empty, unlike opening with -1. It still stamps INDATETIME with the
    // new moment of 10:00.
    e->tbNewClick();
    EXPECT_TRUE(hdr->value(QStringLiteral("USERID")).toString().isEmpty());
    EXPECT_EQ(hdr->value(QStringLiteral("INDATETIME")).toDateTime(), moment("2024-05-06 10:00"));
    ASSERT_TRUE(e->edWorkOrderNo->chooseText(QStringLiteral("PROCESSID"), QStringLiteral("CUT")));
    e->tbSaveClick();
    // Save refuses a blank receiver with an information, so the count stays at the one row stored
    // earlier.
    EXPECT_EQ(prompter.informations(), QStringList {TfrmReceiveProcess::blankUserMessage()});
    EXPECT_EQ(transactions(), 1);
    // The queued true answers the question asked on closing. Taking Yes stores the row even though
    // its USERID is NULL, which the count below proves.
    prompter.answers.enqueue(true);
    e->tbCloseClick();
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDET WHERE PROCESSID='CUT' AND "
                                    "USERID IS NULL")),
              1);
}

// The editor is opened on stored transaction 9001 and switched to another work order's step. The
// record must keep key 9001 and be updated in place, not stored as a second row.
TEST_F(StartProcessEditorTest, PickingAnotherProcessKeepsTheTransactionsKey)
{
    workOrder(8001, 10);
    workOrder(8002, 4);
    transaction(9001, 8001, 1, 10, moment("2024-05-06 08:00"));
    auto e = open(9001);
    EXPECT_TRUE(saveEnabled(*e));
    // The work order number label is compared with what the database holds for 8001, so no
    // generated number has to be assumed.
    EXPECT_EQ(
        e->lblWONo->text(),
        scalar(QStringLiteral("SELECT WORKORDERNO FROM WORKORDERHDR WHERE KEYID=8001")).toString());
    // The sewing step of the other work order.
    bool chosen = false;
    // The loop stops at the first entry whose key is 8002 and whose process is SEW. chooseKey is
    // given that entry's own key.
    for (int i = 0; i < e->edWorkOrderNo->entryCount() && !chosen; ++i)
        if (e->edWorkOrderNo->entryText(i, QStringLiteral("KEYID")) == QLatin1String("8002")
            && e->edWorkOrderNo->entryText(i, QStringLiteral("PROCESSID")) == QLatin1String("SEW"))
            chosen = e->edWorkOrderNo->chooseKey(e->edWorkOrderNo->entryKey(i));
    ASSERT_TRUE(chosen);
    // Choosing an entry changes the header's fields but not its KEYID.
    EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("KEYID")).toLongLong(), 9001);
    e->tbSaveClick();
    EXPECT_EQ(transactions(), 1);
    // Every field taken from the list must follow the new choice: FKEYID 8002, sequence 2, SEW,
    // Days and rate 96. INQTY keeps the 10 the transaction already had.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDET WHERE KEYID=9001 AND "
                                    "FKEYID=8002 AND PROCESSSQN=2 AND PROCESSID='SEW' AND "
                                    "UOM='Days' AND RATE=96 AND INQTY=10")),
              1);
}

// While its work order is COMPLETED the transaction opens read-only. Once the status is IN PROCESS
// again, the same transaction can be saved.
TEST_F(StartProcessEditorTest, ATransactionOfAWorkOrderOffTheFloorCannotBeSaved)
{
    workOrder(8001, 10);
    transaction(9001, 8001, 1, 10, moment("2024-05-06 08:00"));
    setStatus(8001, QStringLiteral("COMPLETED"));
    // Double-click in the view opens the row's transaction: shown, but not to be saved.
    showTransactions();
    ASSERT_TRUE(focusTransaction(9001));
    bool opened = false;
    // whenModal registers a handler for the modal editor that rowDoubleClick opens. The handler
    // checks the editor and closes it, and `opened` proves it actually ran.
    kx::test::whenModal<TfrmReceiveProcess>([&](TfrmReceiveProcess *e) {
        opened = true;
        EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("KEYID")).toLongLong(), 9001);
        EXPECT_EQ(e->lblProcessID->text(), QStringLiteral("CUT"));
        EXPECT_FALSE(saveEnabled(*e));
        e->tbCloseClick();
    });
    w->rowDoubleClick();
    EXPECT_TRUE(opened);

    // The status is changed straight in the database, and a freshly opened editor reads it again.
    setStatus(8001, QStringLiteral("IN PROCESS"));
    auto open9001 = open(9001);
    EXPECT_TRUE(saveEnabled(*open9001));
}

// ---------------------------------------------------------------------------- action cells

class ActionCellTest : public kx::test::FloorTest
{
protected:
    // Both transactions start with step 1 and 10 on the floor. Only 8002 is put ON HOLD, so 9001
    // gives the open cell and 9002 the locked one.
    void SetUp() override
    {
        FloorTest::SetUp();
        // If the base fixture failed fatally, the rows below are not inserted.
        if (HasFatalFailure())
            return;
        workOrder(8001, 10);
        workOrder(8002, 10);
        transaction(9001, 8001, 1, 10, moment("2024-05-06 08:00"));
        transaction(9002, 8002, 1, 10, moment("2024-05-06 08:00"));
        setStatus(8002, QStringLiteral("ON HOLD"));
        showTransactions();
    }
    // Locates the transaction by KEYID in dtMainHdr and draws the given column's cell for that
    // row. It returns what the view decided to paint, so the text, font, colour and icon can be
    // checked without rendering.
    GridCellDraw draw(GridColumn *column, qint64 key)
    {
        EXPECT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), key));
        GridCellDraw cell;
        cell.view = trans;
        cell.column = column;
        cell.row = dm.dtMainHdr->currentRow();
        trans->drawCell(cell);
        return cell;
    }
};

TEST_F(ActionCellTest, CellsOfWorkOrdersOffTheFloorAreLockedAndDoNotOpen)
{
    // The End Process and Mat Receiving columns follow the same rule, so both are checked the same
    // way.
    for (GridColumn *column : {endColumn, matColumn}) {
        SCOPED_TRACE(column->name().toStdString());
        const GridCellDraw open = draw(column, 9001);
        EXPECT_EQ(open.text, QStringLiteral("<Click Here>"));
        EXPECT_TRUE(open.bold);
        EXPECT_EQ(open.background, QColor(0xD9, 0xEA, 0xF7));
        EXPECT_TRUE(open.icon.isNull());
        // A locked cell shows no text, only an icon shifted 10 to the left of the centre. Its
        // background stays the same as an open cell's.
        const GridCellDraw locked = draw(column, 9002);
        EXPECT_TRUE(locked.text.isEmpty());
        EXPECT_FALSE(locked.icon.isNull());
        EXPECT_EQ(locked.iconLeftFromCentre, -10);
        EXPECT_EQ(locked.background, QColor(0xD9, 0xEA, 0xF7));

        // Clicking the locked cell must not open its panel. The open cell's panel is cancelled, so
        // neither table gets a row, as the counts below confirm.
        EXPECT_FALSE(openCell(column, 9002));
        ASSERT_TRUE(openCell(column, 9001));
        closePanel(column->popupPanel(), PopupResult::Cancel);
    }
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDETOUT")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDETMAT")), 0);
    // The window is resized and the tree expanded only for the screenshot of the locked cell.
    w->resize(1100, 700);
    trans->expandAll();
    kx::test::screenshot(w.get(), QStringLiteral("transaction-view-locked"));

    // In the archive the cells are for display only.
    exec(QStringLiteral("UPDATE WORKORDERDET SET KEYFOLDER=2"));
    w->pmiFolderClick(ArchiveFolder);
    w->navigationItemClick(640);
    ASSERT_EQ(dm.dtMainHdr->recordCount(), 2);
    EXPECT_FALSE(openCell(endColumn, 9001));
    EXPECT_FALSE(openCell(matColumn, 9001));
}

// ---------------------------------------------------------------------------- End Process

class EndProcessTest : public kx::test::FloorTest
{
protected:
    // One transaction of step 1 with 10 on the floor, started at 08:00. It is the only row every
    // End Process test works on.
    void SetUp() override
    {
        FloorTest::SetUp();
        if (HasFatalFailure())
            return;
        workOrder(8001, 10);
        transaction(9001, 8001, 1, 10, moment("2024-05-06 08:00"));
        showTransactions();
    }
    // Counts all outputs; each refused or empty OK must leave it at 0.
    int outputCount()
    {
        return int(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDETOUT")));
    }
};

// The end quantity is checked on every typed value. 0 and -2 give the zero message and "ten" gives
// the invalid message, and all three leave the value at 0. "1,250.5" is read with its thousands
// separator as 1250.5 and raises nothing.
TEST_F(EndProcessTest, TheEndQuantityIsCheckedAsItIsTyped)
{
    struct Case
    {
        const char *typed;
        double value;
        QString message;
    };
    const Case cases[] = {
        {"0", 0, EndProcessPanel::zeroQtyMessage()},
        {"-2", 0, EndProcessPanel::zeroQtyMessage()},
        {"ten", 0, EndProcessPanel::invalidQtyMessage()},
        {"1,250.5", 1250.5, QString()},
    };
    ASSERT_TRUE(openCell(endColumn, 9001));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        endPanel->ceEndQty->typeText(QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(endPanel->ceEndQty->value(), c.value);
        EXPECT_EQ(prompter.errors(),
                  c.message.isEmpty() ? QStringList {} : QStringList {c.message});
    }
    // The user-defined number takes anything.
    prompter.clear();
    // Unlike the end quantity, the user-defined number accepts a negative value without a message.
    endPanel->ceUserNum->typeText(QStringLiteral("-3.5"));
    EXPECT_DOUBLE_EQ(endPanel->ceUserNum->value(), -3.5);

    // OK with 0 stores nothing and says nothing more.
    endPanel->ceEndQty->typeText(QStringLiteral("0"));
    prompter.clear();
    closePanel(endPanel, PopupResult::Ok);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(outputCount(), 0);

    // The help text is reported as an information.
    endPanel->btnHelpClick();
    EXPECT_EQ(prompter.informations(), QStringList {EndProcessPanel::helpText()});
}

TEST_F(EndProcessTest, WhatThePanelPassesIsStoredAsTyped)
{
    // The receiver is set in the database and the view refreshed, so the panel proposes BOB. The
    // test then overwrites it with CAROL to prove the typed user is the one stored.
    exec(QStringLiteral("UPDATE WORKORDERDET SET USERID='BOB' WHERE KEYID=9001"));
    w->tbRefreshClick();
    at(moment("2024-05-06 09:30"));
    ASSERT_TRUE(openCell(endColumn, 9001));
    EXPECT_EQ(endPanel->edUserID->text(), QStringLiteral("BOB")); // the receiver
    EXPECT_EQ(endPanel->cbEndType->count(), 4);
    endPanel->ceEndQty->typeText(QStringLiteral("3"));
    // setEditText puts a type that is not among the combo's four entries. It must still be stored
    // as typed.
    endPanel->cbEndType->setEditText(QStringLiteral("Rework")); // not in the list
    endPanel->beRemark->setPlainText(QStringLiteral("Knots in the wood"));
    endPanel->edUserText->setText(QStringLiteral("Bench 4"));
    endPanel->ceUserNum->typeText(QStringLiteral("-3.5"));
    endPanel->edUserID->setText(QStringLiteral("CAROL"));
    closePanel(endPanel, PopupResult::Ok);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
    // row reads the single output. The 1.5 of TIMECONSUMED is the 90 minutes from the 08:00 start
    // to the 09:30 end; 45 is the cost the test expects for it.
    const QVariantMap out = row(QStringLiteral("SELECT * FROM WORKORDERDETOUT"));
    const QVariantMap expected {
        {"FKEYID", 9001},
        {"OUTDATETIME", moment("2024-05-06 09:30")},
        {"OUTQTY", 3.0},
        {"OUTTYPE", "Rework"},
        {"REMARK", "Knots in the wood"},
        {"JOBNO", scalar(QStringLiteral("SELECT JOBNO FROM WORKORDERHDR")).toInt()},
        {"USERTXTFIELD1", "Bench 4"},
        {"USERNUMFIELD1", -3.5},
        {"USERID", "CAROL"},
        {"TIMECONSUMED", 1.5},
        {"PROCESSCOST", 45.0},
    };
    // Values are compared as text, so a number that arrives from the database as another numeric
    // type still matches. The field name is printed on failure.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(out.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    // The view shows the new output and the transaction's totals at once.
    EXPECT_EQ(outputs->rowCount(), 1);
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTQTY")).toDouble(), 3);
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTCOST")).toDouble(), 45);
}

// Each case reopens the panel and presses OK. Exactly one error must be shown, and it must contain
// the expected text. An end at 07:00, before the 08:00 start, gives the generic update failure. 12
// against the 10 on the floor gives the procedure's own message with both amounts.
TEST_F(EndProcessTest, RefusalsOfTheDatabaseStoreNothing)
{
    struct Case
    {
        const char *what;
        const char *end;
        const char *qty;
        QString error; // contained in the one error shown
    };
    const Case cases[] = {
        {"end before the start", "2024-05-06 07:00", "2", updateFailedMessage()},
        {"more than on the floor", "2024-05-06 09:00", "12",
         QStringLiteral("End quantity 12.00 is more than the 10.00 still on the floor")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        at(moment(c.end));
        ASSERT_TRUE(openCell(endColumn, 9001));
        endPanel->ceEndQty->typeText(QString::fromLatin1(c.qty));
        closePanel(endPanel, PopupResult::Ok);
        ASSERT_EQ(prompter.errors().size(), 1);
        EXPECT_TRUE(prompter.errors().first().contains(c.error))
            << prompter.errors().first().toStdString();
        EXPECT_EQ(outputCount(), 0);
    }
}

// The Finalize submenu is built once, from the three end types present at start-up. The panel's
// combo is read again at each opening. So a changed list shows in the panel while the submenu
// keeps its three entries.
TEST_F(EndProcessTest, EndTypesAreReadAtEachOpeningTheSubmenuOnlyAtStartUp)
{
    QStringList submenu;
    for (QAction *a : w->pmiFinalize->actions())
        submenu << a->text();
    EXPECT_EQ(submenu, (QStringList {"Complete", "Reject", "Scrap"}));

    // FIELDMAPPING holds the types one per line, separated by CR LF, so this leaves exactly
    // Complete and Rework.
    exec(QStringLiteral("UPDATE DSDEFINITION SET FIELDMAPPING='Complete' || ASCII_CHAR(13) || "
                        "ASCII_CHAR(10) || 'Rework' WHERE DSNAME='ProcessEndType'"));
    ASSERT_TRUE(openCell(endColumn, 9001));
    QStringList panel;
    for (int i = 0; i < endPanel->cbEndType->count(); ++i)
        panel << endPanel->cbEndType->itemText(i);
    EXPECT_EQ(panel, (QStringList {"Complete", "Rework"}));
    closePanel(endPanel, PopupResult::Cancel);
    EXPECT_EQ(w->pmiFinalize->actions().size(), 3);

    // No end types: nothing preselected, and OK with a quantity asks for a type.
    exec(QStringLiteral("UPDATE DSDEFINITION SET FIELDMAPPING=NULL WHERE DSNAME='ProcessEndType'"));
    ASSERT_TRUE(openCell(endColumn, 9001));
    EXPECT_EQ(endPanel->cbEndType->count(), 0);
    EXPECT_TRUE(endPanel->cbEndType->currentText().isEmpty());
    endPanel->ceEndQty->typeText(QStringLiteral("5"));
    closePanel(endPanel, PopupResult::Ok);
    EXPECT_EQ(prompter.informations(), QStringList {EndProcessPanel::blankTypeMessage()});
    EXPECT_EQ(outputCount(), 0);
}

// ----------------------------------------------------------------- context menu and commands

class TransactionMenuTest : public kx::test::FloorTest
{
protected:
    // Unlike the other fixtures, this one does not call showTransactions. Each test inserts its
    // outputs, runs and receipts first and only then loads the view, so the rows are shown.
    void SetUp() override
    {
        FloorTest::SetUp();
        if (HasFatalFailure())
            return;
        workOrder(8001, 10);
        transaction(9001, 8001, 1, 10, moment("2024-05-06 08:00"));
    }
    // An output as UPDATEENDPROCESS stores it.
    qint64 output(qint64 key, double qty, const QString &type, const QDateTime &end)
    {
        // The named parameters are bound in the order :K, :E, :Q, :T. Every output gets rate 30
        // per Hours, OPENPROCESS 'N' and no child cost, so the run costs in these tests come only
        // from hours × 30.
        exec(QStringLiteral("INSERT INTO WORKORDERDETOUT (KEYID, FKEYID, OUTDATETIME, OUTQTY, "
                            "OUTTYPE, RATE, UOM, OPENPROCESS, CHILDCOST) VALUES (:K, 9001, :E, "
                            ":Q, :T, 30, 'Hours', 'N', 0)"),
             {key, end, qty, type});
        return key;
    }
    // A child run started hoursAgo hours before the database's now.
    qint64 child(qint64 key, qint64 output, int hoursAgo)
    {
        // hoursAgo is negated before DATEADD, so the run starts that many hours before
        // CURRENT_TIMESTAMP. No CHILDOUTDATETIME is given, so the run is inserted open.
        exec(QStringLiteral("INSERT INTO WORKORDERDETOUTCHILD (KEYID, FKEYID, CKEYID, "
                            "CHILDINDATETIME, CHILDPROCESSCOST) VALUES (:K, :O, 8001, "
                            "DATEADD(:H HOUR TO CURRENT_TIMESTAMP), 0)"),
             {key, output, -hoursAgo});
        return key;
    }
    // The level's rows are located in that level's own dataset first. The found row index is then
    // focused in the level's view, because the menu follows the view's focus, not the dataset's
    // cursor.
    void focus(int level, qint64 key)
    {
        ASSERT_TRUE(focusTransaction(9001));
        w->setFocusedLevel(level);
        Dataset *levelRows = w->datasetOfLevel(level);
        ASSERT_TRUE(levelRows->locate(QStringLiteral("KEYID"), key));
        ASSERT_TRUE(w->levelView(level)->setFocusedRow(levelRows->currentRow()));
    }
    // Field name and key are put into the SQL text by arg and read as a single value of output
    // 9101 or 9102.
    QVariant outputValue(qint64 key, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM WORKORDERDETOUT WHERE KEYID=%2")
                          .arg(QString::fromLatin1(field))
                          .arg(key));
    }
};

// Level 642 holds outputs, 643 child runs and 644 material receipts. Delete is always offered.
// Start and Finalize appear only for the "In Process" output, not the Complete one. Close appears
// only for a run. A receipt gets nothing more.
TEST_F(TransactionMenuTest, TheEntriesFollowTheFocusedRow)
{
    output(9101, 4, QStringLiteral("Complete"), moment("2024-05-06 09:00"));
    output(9102, 2, QStringLiteral("In Process"), moment("2024-05-06 10:00"));
    child(9201, 9102, 1);
    // The receipt row's empty ITEMCODE is enough for it to appear at level 644.
    exec(QStringLiteral("INSERT INTO WORKORDERDETMAT (KEYID, FKEYID, ITEMCODE, RATE, MATINQTY) "
                        "VALUES (9301, 9001, '', 1, 1)"));
    showTransactions();
    const QString del = QStringLiteral("Delete Selected Title");
    struct Case
    {
        int level;
        qint64 key;
        QStringList entries;
    };
    const Case cases[] = {
        {642, 9101, {del}},
        {642, 9102, {del, QStringLiteral("Start Process"), QStringLiteral("Finalize Process")}},
        {643, 9201, {del, QStringLiteral("Close Process")}},
        {644, 9301, {del}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        focus(c.level, c.key);
        EXPECT_EQ(menuEntries(), c.entries);
    }
    // No menu in the recycle bin.
    exec(QStringLiteral("UPDATE WORKORDERDET SET KEYFOLDER=3"));
    w->pmiFolderClick(RecycleBin);
    w->navigationItemClick(640);
    w->setFocusedLevel(642);
    EXPECT_EQ(w->contextMenuOf(642), ContextMenu::None);
}

// While run 9201 is open, Start and Finalize on its output are refused and change nothing. Closing
// the run charges 2 hours × 30 = 60. A second close shows nothing and changes neither the closing
// time nor the cost. After that the output restarts at a fixed moment.
TEST_F(TransactionMenuTest, OpenRunsBlockRestartAndFinalizingClosingTwiceChargesOnce)
{
    output(9102, 2, QStringLiteral("In Process"), moment("2024-05-06 10:00"));
    child(9201, 9102, 2); // open: the output is open too
    showTransactions();
    // Only the child run was inserted open, yet its output reads 'Y' too, so the test checks this
    // before relying on it.
    ASSERT_EQ(outputValue(9102, "OPENPROCESS").toString(), QStringLiteral("Y"));

    focus(642, 9102);
    // pmWOTranPopup prepares the menu for the focused row before its action is triggered, as a
    // real right-click would.
    w->pmWOTranPopup();
    w->pmiStartProcess->trigger();
    EXPECT_EQ(prompter.errors(), QStringList {WOTranCommands::openProcessMessage()});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDETOUTCHILD")), 1);
    prompter.clear();
    // finalizeEntry picks the submenu's Scrap action. The refusal must leave OUTTYPE at "In
    // Process".
    finalizeEntry(QStringLiteral("Scrap"))->trigger();
    EXPECT_EQ(prompter.errors(), QStringList {WOTranCommands::finalizeOpenMessage()});
    EXPECT_EQ(outputValue(9102, "OUTTYPE").toString(), QStringLiteral("In Process"));
    prompter.clear();

    // Two hours at 30 an hour, closed twice.
    focus(643, 9201);
    w->pmWOTranPopup();
    w->pmiCloseProcess->trigger();
    const QVariant closedAt
        = scalar(QStringLiteral("SELECT CHILDOUTDATETIME FROM WORKORDERDETOUTCHILD"));
    const double cost = number(QStringLiteral("SELECT CHILDPROCESSCOST FROM WORKORDERDETOUTCHILD"));
    EXPECT_NEAR(cost, 60.0, 0.05); // closed "now": a second late at most
    w->pmiCloseProcess->trigger();
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT CHILDOUTDATETIME FROM WORKORDERDETOUTCHILD")),
              closedAt);
    // The output takes over the run's cost as CHILDCOST and is no longer open. The transaction's
    // total cost becomes the output's own PROCESSCOST plus that cost.
    EXPECT_DOUBLE_EQ(outputValue(9102, "CHILDCOST").toDouble(), cost);
    EXPECT_EQ(outputValue(9102, "OPENPROCESS").toString(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTCOST")).toDouble(),
                     number(QStringLiteral("SELECT PROCESSCOST FROM WORKORDERDETOUT")) + cost);

    // Now it restarts, and finalizes once no run is open.
    focus(642, 9102);
    // A fixed moment is set so the new run's start can be matched exactly in SQL.
    at(moment("2024-05-07 08:00"));
    w->pmWOTranPopup();
    w->pmiStartProcess->trigger();
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDETOUTCHILD WHERE "
                                    "CHILDINDATETIME='2024-05-07 08:00' AND CKEYID=8001 AND "
                                    "CHILDOUTDATETIME IS NULL")),
              1);
    EXPECT_EQ(outputValue(9102, "CHILDACTIVEDT").toDateTime(), moment("2024-05-07 08:00"));
    // The closed run and the new open one are both listed.
    EXPECT_EQ(children->rowCount(), 2);
}

// A receipt of 3 CLOTH through the panel issues 3 from stock record 7002 and adds 12.75 of
// material cost. Deleting it must bring both back to 0. Deleting output 9101 asks nothing and
// brings the output totals from 4 and its cost back to 0.
TEST_F(TransactionMenuTest, DeletingAnOutputOrAReceiptReloadsTheTotals)
{
    output(9101, 4, QStringLiteral("Complete"), moment("2024-05-06 09:00"));
    showTransactions();
    // 3 of cloth through the panel: issued from stock, 12.75 of material cost.
    ASSERT_TRUE(openCell(matColumn, 9001));
    // ASSERT is used for the setup figures, so a failed receipt stops the test before the
    // deletions are judged against wrong starting values.
    ASSERT_TRUE(
        matPanel->edwomatitemcode->chooseText(QStringLiteral("ITEMCODE"), QStringLiteral("CLOTH")));
    matPanel->cewomatrecqty->typeText(QStringLiteral("3"));
    closePanel(matPanel, PopupResult::Ok);
    ASSERT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTMATCOST")).toDouble(), 12.75);
    ASSERT_DOUBLE_EQ(number(QStringLiteral("SELECT ISSUEQTY FROM ITEMIN WHERE KEYID=7002")), 3);
    ASSERT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTQTY")).toDouble(), 4);
    prompter.clear();

    // The receipt's key comes from the database, so the test does not have to know the key it was
    // given.
    const qint64 receipt = scalar(QStringLiteral("SELECT KEYID FROM WORKORDERDETMAT")).toLongLong();
    focus(644, receipt);
    w->pmWOTranPopup();
    w->pmiWODelete->trigger();
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTMATCOST")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT ISSUEQTY FROM ITEMIN WHERE KEYID=7002")), 0);

    focus(642, 9101);
    w->pmWOTranPopup();
    w->pmiWODelete->trigger();
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString(); // no question
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDETOUT")), 0);
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTQTY")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTOUTCOST")).toDouble(), 0);
}

// Builds each procedure's argument list and checks it position by position against the datasets'
// own values. Fixed values such as Hours, Scrap, CHAIR and PCS come from the rows the fixture
// inserted.
TEST_F(TransactionMenuTest, TheProceduresTakeTheirValuesInTheirOrder)
{
    // The procedures read the product from the work order itself, so a swap among these values
    // would go unnoticed by the figures: the order is the procedures' interface.
    output(9102, 2, QStringLiteral("In Process"), moment("2024-05-06 10:00"));
    child(9201, 9102, 1);
    showTransactions();
    focus(643, 9201);
    // t is the focused transaction's row and o the focused output's row. dtCoreDet2 supplies the
    // run for the child-cost list.
    Dataset &t = *dm.dtMainHdr;
    Dataset &o = *dm.dtCoreDet;
    const auto v = [](const Dataset &of, const char *field) {
        return of.value(QString::fromLatin1(field));
    };
    // The child-cost list is the run's key 9201, the transaction 9001, the unit Hours, then the
    // output's RATE and OUTQTY.
    EXPECT_EQ(WOTranCommands::childCostArguments(o, *dm.dtCoreDet2),
              (QVariantList {9201, 9001, QStringLiteral("Hours"), v(o, "RATE"), v(o, "OUTQTY")}));
    // The finalize list has 11 values. WORKORDERNO appears twice, at the fifth and eighth places,
    // and the last value is LASTID, which the next check pins to output 9102.
    const QVariantList finalize = WOTranCommands::finalizeArguments(t, o, QStringLiteral("Scrap"));
    EXPECT_EQ(
        finalize,
        (QVariantList {9102, 9001, v(o, "OUTQTY"), QStringLiteral("Scrap"), v(t, "WORKORDERNO"),
                       QStringLiteral("CHAIR"), v(t, "BUYPRICE"), v(t, "WORKORDERNO"),
                       QStringLiteral("PCS"), QStringLiteral("N"), v(t, "LASTID")}));
    EXPECT_EQ(v(t, "LASTID").toLongLong(), 9102);

    // The panel must be open for endProcessArguments. It is cancelled at once, so nothing is
    // stored.
    ASSERT_TRUE(openCell(endColumn, 9001));
    const QVariantList end = endPanel->endProcessArguments(t);
    closePanel(endPanel, PopupResult::Cancel);
    // Only positions 0, 5 and 9 to 14 are pinned: the transaction key, JOBNO and the product part
    // ending with LASTID. The size check guards the offsets.
    ASSERT_EQ(end.size(), 15);
    EXPECT_EQ(
        end.mid(9),
        (QVariantList {v(t, "WORKORDERNO"), QStringLiteral("CHAIR"), QStringLiteral("Oak chair"),
                       v(t, "BUYPRICE"), QStringLiteral("PCS"), v(t, "LASTID")}));
    EXPECT_EQ(end.at(0).toLongLong(), 9001);
    EXPECT_EQ(end.at(5), v(t, "JOBNO"));
}

// --------------------------------------------------------------------------- Mat Receiving

class MatReceivingTest : public kx::test::FloorTest
{
protected:
    // Transaction 9002 is sewing, step 2 with 8 on the floor, received by BOB. The GLUE row has
    // sewing's sequence 2 but process CUT, so the material list must leave it out.
    void SetUp() override
    {
        FloorTest::SetUp();
        if (HasFatalFailure())
            return;
        workOrder(8001, 10);
        // A material row of sewing's sequence under another process code: not sewing's.
        exec(QStringLiteral("INSERT INTO WORKORDERPROCMAT (FKEYID, PROCESSSQN, PROCESSID, "
                            "ITEMCODE, RATE, MATQTY) VALUES (8001, 2, 'CUT', 'GLUE', 1, 1)"));
        transaction(9002, 8001, 2, 8, moment("2024-05-06 12:00"));
        exec(QStringLiteral("UPDATE WORKORDERDET SET USERID='BOB'"));
        showTransactions();
    }
    int receipts() { return int(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDETMAT"))); }
};

// The panel proposes the current user, step 2 SEW with 8.00, and lists only THREAD. Choosing
// THREAD proposes 24, which is 3 a unit × 8, at rate 0.35. The receipt is then stored with rate
// 1.25 and quantity 4, so MATINCOST is 1.25 × 4 = 5.
TEST_F(MatReceivingTest, TheProposalAndTheStoredReceipt)
{
    at(moment("2024-05-06 13:15"));
    ASSERT_TRUE(openCell(matColumn, 9002));
    EXPECT_EQ(matPanel->edwomatuserid->text(), QStringLiteral("ADMIN")); // not the receiver BOB
    EXPECT_EQ(matPanel->lblwoprocesssqn->text(), QStringLiteral("2"));
    EXPECT_EQ(matPanel->lblwoprocessid->text(), QStringLiteral("SEW"));
    EXPECT_EQ(matPanel->lblProcQty->text(), QStringLiteral("8.00"));
    // ASSERT stops the test if GLUE or anything else slipped into the list, before entry 0 is
    // read.
    ASSERT_EQ(matPanel->edwomatitemcode->entryCount(), 1);
    EXPECT_EQ(matPanel->edwomatitemcode->entryText(0, QStringLiteral("ITEMCODE")),
              QStringLiteral("THREAD"));
    EXPECT_EQ(matPanel->edwomatitemcode->captions(),
              (QStringList {"Item Code", "Description", "Rate", "UOM", "Required Qty",
                            "Description Line 1"}));

    // 3 a unit for the 8 on the floor is proposed; the rate is changed to 1.25 and 4 taken.
    ASSERT_TRUE(matPanel->edwomatitemcode->chooseText(QStringLiteral("ITEMCODE"),
                                                      QStringLiteral("THREAD")));
    EXPECT_DOUBLE_EQ(matPanel->cewomatrecqty->value(), 24);
    EXPECT_DOUBLE_EQ(matPanel->cewomatitemrate->value(), 0.35);
    EXPECT_EQ(matPanel->edwomatitemdesc->text(), QStringLiteral("THREAD line 1"));
    matPanel->cewomatitemrate->typeText(QStringLiteral("1.25"));
    matPanel->cewomatrecqty->typeText(QStringLiteral("4"));
    matPanel->edwomatusernum->typeText(QStringLiteral("-7.5"));
    matPanel->edwomatusertext->setText(QStringLiteral("Spool 2"));
    closePanel(matPanel, PopupResult::Ok);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
    // After OK the look-up dataset dtTemp must be closed, just as after Cancel below.
    EXPECT_FALSE(dm.dtTemp->isActive());
    EXPECT_EQ(
        number(QStringLiteral(
                   "SELECT COUNT(*) FROM WORKORDERDETMAT WHERE FKEYID=9002 AND ITEMCODE='THREAD' "
                   "AND DESCRIPTION1='THREAD line 1' AND UOM='PCS' AND RATE=1.25 AND MATINQTY=4 "
                   "AND MATINCOST=5 AND USERID='ADMIN' AND USERNUMFIELD1=-7.5 AND "
                   "USERTXTFIELD1='Spool 2' AND MATINDATETIME='2024-05-06 13:15' AND JOBNO=%1")
                   .arg(scalar(QStringLiteral("SELECT JOBNO FROM WORKORDERHDR")).toInt())),
        1);
    // The transaction's material total and the materials view show the 5 without a refresh.
    EXPECT_DOUBLE_EQ(dm.dtMainHdr->value(QStringLiteral("TOTMATCOST")).toDouble(), 5);
    EXPECT_EQ(materials->rowCount(), 1);

    // Cancel stores nothing; the list is closed all the same.
    ASSERT_TRUE(openCell(matColumn, 9002));
    matPanel->cewomatrecqty->typeText(QStringLiteral("2"));
    closePanel(matPanel, PopupResult::Cancel);
    EXPECT_EQ(receipts(), 1);
    EXPECT_FALSE(dm.dtTemp->isActive());

    // prompter was empty after the stored receipt, so the only error is the zero message of
    // EndProcessPanel, which this panel also uses. OK then stores nothing.
    ASSERT_TRUE(openCell(matColumn, 9002));
    matPanel->cewomatrecqty->typeText(QStringLiteral("0"));
    EXPECT_EQ(prompter.errors(), QStringList {EndProcessPanel::zeroQtyMessage()});
    closePanel(matPanel, PopupResult::Ok);
    EXPECT_EQ(receipts(), 1);

    prompter.clear();
    matPanel->btnHelpClick();
    EXPECT_EQ(prompter.informations(), QStringList {MatRecPanel::helpText()});
}

// Deleting CUT's material rows leaves step 1's transaction 9003 with an empty list. A receipt of 2
// is still stored with no item code and no cost. COALESCE accepts both a NULL and an empty code.
TEST_F(MatReceivingTest, WithoutMaterialsAReceiptKeepsAnEmptyItemCode)
{
    transaction(9003, 8001, 1, 5, moment("2024-05-06 12:00"));
    exec(QStringLiteral("DELETE FROM WORKORDERPROCMAT WHERE PROCESSID='CUT'"));
    w->tbRefreshClick();
    ASSERT_TRUE(openCell(matColumn, 9003));
    EXPECT_EQ(matPanel->edwomatitemcode->entryCount(), 0);
    matPanel->cewomatrecqty->typeText(QStringLiteral("2"));
    closePanel(matPanel, PopupResult::Ok);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM WORKORDERDETMAT WHERE FKEYID=9003 AND "
                                    "COALESCE(ITEMCODE,'')='' AND MATINQTY=2 AND MATINCOST=0")),
              1);
}

// 50 on the floor at 2 a unit proposes 100 CLOTH against 62 in stock. The refusal must name both
// amounts, store nothing and leave dtCoreDet1 out of edit mode, so a second receipt of exactly 62
// goes through. That receipt leaves CLOTH's stock at 0.
TEST_F(MatReceivingTest, AReceiptBeyondStockIsRefusedAndTheNextGoesThrough)
{
    transaction(9003, 8001, 1, 50, moment("2024-05-06 12:00"));
    w->tbRefreshClick();
    ASSERT_TRUE(openCell(matColumn, 9003));
    ASSERT_TRUE(
        matPanel->edwomatitemcode->chooseText(QStringLiteral("ITEMCODE"), QStringLiteral("CLOTH")));
    EXPECT_DOUBLE_EQ(matPanel->cewomatrecqty->value(), 100); // 2 x 50, but 62 in stock
    closePanel(matPanel, PopupResult::Ok);
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.errors().first().contains(QStringLiteral(
        "Only 62.00 of CLOTH is in stock (default folder); 100.00 cannot be received.")))
        << prompter.errors().first().toStdString();
    EXPECT_EQ(receipts(), 0);
    // The refused receipt's pending edit must not be left on dtCoreDet1, or the next opening of
    // the panel would start from it.
    EXPECT_FALSE(dm.dtCoreDet1->isEditing());
    prompter.clear();

    ASSERT_TRUE(openCell(matColumn, 9003));
    ASSERT_TRUE(
        matPanel->edwomatitemcode->chooseText(QStringLiteral("ITEMCODE"), QStringLiteral("CLOTH")));
    matPanel->cewomatrecqty->typeText(QStringLiteral("62"));
    closePanel(matPanel, PopupResult::Ok);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join('|').toStdString();
    EXPECT_EQ(receipts(), 1);
    // RECQTY - ISSUEQTY summed over CLOTH's stock records is the stock left after the issue.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SUM(RECQTY - ISSUEQTY) FROM ITEMIN WHERE "
                                           "ITEMCODE='CLOTH'")),
                     0);
}

} // namespace
