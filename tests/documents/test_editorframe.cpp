// The editor frame through the item receiving editor (a record editor) and through a small
// document editor over the payment tables, against the delivered database.
#include "data/appglobals.h"
#include "data/dataset.h"
#include "documents/dbcontrols.h"
#include "documents/tfrmitemin.h"
#include "masters/cardview.h"
#include "masters/tfrmstdlist.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridlayoutfile.h"
#include "tests/documents/editortestsupport.h"
#include "tests/masters/uitestsupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kx;
using kx::test::whenModal;

namespace {

// Tag 400 for navigation and view, with the view name tvItemIn.
EditorParams itemInParams(qint64 key)
{
    return kx::test::viewEditorParams(400, QStringLiteral("Inventory (in/out)"),
                                      QStringLiteral("tvItemIn"), key);
}

class ItemInTest : public kx::test::DbWidgetTest
{
protected:
    int receiptCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMIN")).toInt(); }
    // Inserts a receipt with the given key and quantities; a double such as 10 goes into the
    // statement as "10".
    void addReceipt(int key, double recQty, double issued)
    {
        exec(QStringLiteral("INSERT INTO ITEMIN (KEYID, ITEMCODE, DESCRIPTION1, RECQTY, ISSUEQTY, "
                            "RECDATE) VALUES (%1, 'BOLT-8', 'Bolt', %2, %3, '2024-03-01')")
                 .arg(key)
                 .arg(recQty)
                 .arg(issued));
    }
};

TEST_F(ItemInTest, UntouchedNewReceiptIsNoChangeForNewAndClose)
{
    // Key -1 opens a new receipt: the header sits in Insert and its select, built with the key,
    // finds no row.
    Tfrmitemin editor(nullptr, itemInParams(-1));
    editor.setUp();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Item Receiving - Inventory (in/out)"));
    EXPECT_TRUE(editor.IsNew());
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
    EXPECT_EQ(dm.dtCoreHdr->selectSql(), QStringLiteral("SELECT * FROM ITEMIN WHERE KEYID=-1 "));
    EXPECT_EQ(dm.dtCoreHdr->updateSql(),
              QStringLiteral("UPDATE ITEMIN SET KEYFOLDER=:KEYFOLDER,ITEMCODE=:ITEMCODE,"
                             "RECDATE=:RECDATE,DESCRIPTION1=:DESCRIPTION1,UNITPRICE=:UNITPRICE, "
                             "UOM=:UOM ,RECFROM=:RECFROM,RECQTY=:RECQTY,ISSUEQTY=:ISSUEQTY,  "
                             "LASTISSUEDTO=:LASTISSUEDTO,LASTISSUEDQTY=:LASTISSUEDQTY,"
                             "LASTISSUEDDATE=:LASTISSUEDDATE  WHERE KEYID=:OLD_KEYID"));
    EXPECT_EQ(dm.dtCoreHdr->refreshSql(),
              QStringLiteral("SELECT * FROM  ITEMIN where KEYID=:OLD_KEYID"));
    // The record editor has no delete statement.
    EXPECT_TRUE(dm.dtCoreHdr->deleteSql().isEmpty());
    // The record editors' tool bar.
    EXPECT_TRUE(editor.toolAction(QStringLiteral("tbNew"))->isVisible());
    EXPECT_FALSE(editor.toolAction(QStringLiteral("tbColumns"))->isVisible());
    EXPECT_FALSE(editor.toolAction(QStringLiteral("tbPrint"))->isVisible());
    EXPECT_EQ(editor.toolAction(QStringLiteral("tbNew"))->toolTip(),
              QStringLiteral("Create New Item"));

    // Nothing typed: New begins another receipt without a word, and closing asks nothing.
    editor.tbNewClick();
    // An insert with nothing typed is not a change, so New asks and refuses nothing.
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(u'|').toStdString();
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
    // Still one row in the header after New.
    EXPECT_EQ(dm.dtCoreHdr->recordCount(), 1);
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(u'|').toStdString();
    // Closing an untouched new receipt stores nothing and closes the header dataset.
    EXPECT_EQ(receiptCount(), 0);
    EXPECT_FALSE(dm.dtCoreHdr->isActive());

    // Something typed is a change: closing asks, and No stores nothing.
    Tfrmitemin typed(nullptr, itemInParams(-1));
    typed.setUp();
    // A typed value counts as a change even with nothing posted.
    typed.edDescription->typeText(QStringLiteral("Washers"));
    prompts.answers.enqueue(false);
    typed.tbCloseClick();
    EXPECT_TRUE(typed.isClosed());
    EXPECT_EQ(prompts.questions(), QStringList {QStringLiteral("Save changes made?")});
    EXPECT_EQ(receiptCount(), 0);
}

// A receipt needs an item, a date and a quantity above 0; without them Save and closing with
// Yes say what is missing, store nothing and keep the editor open with what was typed.
TEST_F(ItemInTest, AReceiptWithoutItemDateOrQuantityIsRefused)
{
    const QString item = QStringLiteral("- enter the Item Code of the item received");
    const QString date = QStringLiteral("- enter the Receive Date");
    const QString qty = QStringLiteral("- enter a Receive Qty greater than 0");
    struct Case
    {
        const char *item, *date, *qty;
        QStringList lines;
    };
    // Cases: all empty; quantity 0; quantity -1; an item of spaces only (counted as empty); no
    // date.
    const Case cases[] = {
        {"", "", "", {item, date, qty}},      {"NUT-6", "2024-03-05", "0", {qty}},
        {"NUT-6", "2024-03-05", "-1", {qty}}, {"  ", "2024-03-05", "4", {item}},
        {"NUT-6", "", "4", {date}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.item, c.date, c.qty).toStdString());
        Tfrmitemin editor(nullptr, itemInParams(-1));
        editor.setUp();
        // Shown so that focus can be moved to a field.
        editor.show();
        editor.edItemCode->typeText(QString::fromLatin1(c.item));
        editor.edRecDate->typeText(QString::fromLatin1(c.date));
        editor.edRecQty->typeText(QString::fromLatin1(c.qty));
        prompts.clear();
        editor.tbSaveClick();
        // One error: the heading, then one line for each missing value in the order item, date,
        // quantity, joined by newlines.
        EXPECT_EQ(prompts.errors(),
                  QStringList {(QStringList {Tfrmitemin::refusalHeading()} + c.lines).join(u'\n')});
        EXPECT_NE(editor.statusText(), EditorFrame::savedMessage());
        EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
        EXPECT_EQ(receiptCount(), 0);
        // Focus goes to the field of the first missing line.
        const DbEdit *first = c.lines.first() == item ? editor.edItemCode
            : c.lines.first() == date                 ? editor.edRecDate
                                                      : editor.edRecQty;
        QWidget *focus = editor.focusWidget(); // the window need not be active
        // Focus may land on a child of the field, such as its line edit.
        EXPECT_TRUE(focus == first || first->isAncestorOf(focus));

        // Closing with Yes is refused the same way; No lets it go.
        prompts.clear();
        prompts.answers.enqueue(true);
        editor.tbCloseClick();
        // Yes on close runs the same check, refuses again and keeps the editor open.
        EXPECT_FALSE(editor.isClosed());
        EXPECT_EQ(prompts.errors().size(), 1);
        // No drops the typed values and closes.
        prompts.answers.enqueue(false);
        editor.tbCloseClick();
        EXPECT_TRUE(editor.isClosed());
        EXPECT_EQ(receiptCount(), 0);
    }
}

TEST_F(ItemInTest, SaveTwiceAndNewWithPendingChanges)
{
    Tfrmitemin editor(nullptr, itemInParams(-1));
    editor.setUp();
    editor.edItemCode->typeText(QStringLiteral("NUT-6"));
    editor.edRecQty->typeText(QStringLiteral("12"));
    editor.edRecDate->typeText(QStringLiteral("2024-03-05"));

    // New while the new receipt is pending: refused, nothing changes.
    editor.tbNewClick();
    EXPECT_EQ(
        prompts.errors(),
        QStringList {QStringLiteral("Current changes found. Please save changes and try again.")});
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
    EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("ITEMCODE")).toString(), QStringLiteral("NUT-6"));

    editor.tbSaveClick();
    EXPECT_EQ(editor.statusText(), QStringLiteral("Changes saved successfully."));
    // KEYFOLDER 1 and ISSUEQTY 0 were never typed; the receipt gets them when it is stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT RECQTY FROM ITEMIN WHERE ITEMCODE='NUT-6' AND "
                                    "KEYFOLDER=1 AND ISSUEQTY=0 AND RECDATE='2024-03-05'"))
                  .toDouble(),
              12.0);
    EXPECT_EQ(editor.edRecQty->text(), QStringLiteral("12.00")); // display format
    // A second save with nothing changed only reports that nothing was saved.
    editor.tbSaveClick();
    EXPECT_EQ(editor.statusText(), QStringLiteral("No changes made, save process aborted."));

    // New after saving begins another receipt; closing with Yes stores it.
    prompts.clear();
    // After a save New begins another receipt with empty fields.
    editor.tbNewClick();
    EXPECT_TRUE(prompts.errors().isEmpty());
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
    EXPECT_TRUE(editor.edItemCode->text().isEmpty());
    editor.edItemCode->typeText(QStringLiteral("WASHER-6"));
    editor.edRecDate->typeText(QStringLiteral("2024-03-06"));
    editor.edRecQty->typeText(QStringLiteral("100"));
    prompts.answers.enqueue(true);
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    // The first receipt and the one stored by closing with Yes.
    EXPECT_EQ(receiptCount(), 2);
}

TEST_F(ItemInTest, RefreshDropsPendingChangesWithoutAQuestion)
{
    // Receipt 7001 with RECQTY 10 and nothing issued.
    addReceipt(7001, 10, 0);
    Tfrmitemin editor(nullptr, itemInParams(7001));
    editor.setUp();
    EXPECT_FALSE(editor.IsNew());
    EXPECT_EQ(editor.edDescription->text(), QStringLiteral("Bolt"));
    editor.edDescription->typeText(QStringLiteral("Changed"));
    // commitFields writes the typed text into the dataset, which puts the header in Edit.
    ASSERT_TRUE(editor.commitFields());
    ASSERT_EQ(dm.dtCoreHdr->state(), Dataset::State::Edit);
    exec(QStringLiteral("UPDATE ITEMIN SET UOM='BOX' WHERE KEYID=7001")); // another workstation

    // Refresh cancels the pending edit without a question and shows the stored "Bolt" again.
    editor.tbRefreshClick();
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);
    EXPECT_EQ(editor.edDescription->text(), QStringLiteral("Bolt"));
    // With nothing pending, a second refresh reads the row again, which picks up the other
    // workstation's UOM.
    editor.tbRefreshClick(); // nothing pending: the row is read again
    EXPECT_EQ(editor.edUOM->text(), QStringLiteral("BOX"));
    editor.tbCloseClick();
    // Nothing pending, so closing asks nothing and the stored description stays "Bolt".
    EXPECT_TRUE(prompts.questions().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCRIPTION1 FROM ITEMIN WHERE KEYID=7001")).toString(),
              QStringLiteral("Bolt"));
}

TEST_F(ItemInTest, ReceiveQtyCheckAndARefusedPostKeepsTheWindowOpen)
{
    // 10 received and 4 issued.
    addReceipt(7101, 10, 4);
    Tfrmitemin editor(nullptr, itemInParams(7101));
    editor.setUp();
    struct Case
    {
        const char *typed;
        bool refused;
        double after;
    };
    // 3 is below the 4 issued and is refused; 4 (equal) and 11 are accepted and reach RECQTY.
    const Case cases[] = {{"3", true, 0}, {"4", false, 4}, {"11", false, 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.clear();
        editor.edRecQty->typeText(QString::fromLatin1(c.typed));
        // commit returns false when the field refuses the value.
        EXPECT_EQ(editor.edRecQty->commit(), !c.refused);
        EXPECT_EQ(prompts.errors(),
                  c.refused ? QStringList {Tfrmitemin::receiveQtyMessage()} : QStringList());
        EXPECT_DOUBLE_EQ(dm.dtCoreHdr->value(QStringLiteral("RECQTY")).toDouble(), c.after);
    }

    // A quantity below the issued total reaches the database only if the user insists: the
    // database refuses it, the window stays open and the row keeps its changes.
    editor.edRecQty->typeText(QStringLiteral("3"));
    editor.edRecQty->commit();
    prompts.clear();
    prompts.answers.enqueue(true);
    // Yes posts the row; the database refuses it, one error is shown, the header stays in Edit and
    // the stored RECQTY stays 10.
    editor.tbCloseClick();
    EXPECT_FALSE(editor.isClosed());
    EXPECT_EQ(prompts.errors().size(), 1);
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Edit);
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT RECQTY FROM ITEMIN WHERE KEYID=7101")).toDouble(), 10);

    // 6 is not below the 4 issued, so the post with Yes stores it and the editor closes.
    editor.edRecQty->typeText(QStringLiteral("6"));
    prompts.answers.enqueue(true);
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT RECQTY FROM ITEMIN WHERE KEYID=7101")).toDouble(), 6);

    // A new receipt, whose issued total is still empty, takes any quantity.
    Tfrmitemin fresh(nullptr, itemInParams(-1));
    // The quantity check at commit lets -2 through on a new receipt; the save check (quantity
    // above 0) is a separate step.
    fresh.setUp();
    prompts.clear();
    fresh.edRecQty->typeText(QStringLiteral("-2"));
    EXPECT_TRUE(fresh.edRecQty->commit());
    EXPECT_TRUE(prompts.errors().isEmpty());
}

TEST_F(ItemInTest, PickersCopyTheItemAndTheSupplier)
{
    // The item's BUYPRICE is 2.25 and its SELLPRICE 9.99; the receipt's UNITPRICE takes 2.25.
    exec(
        QStringLiteral("INSERT INTO ITEM (KEYID, ITEMCODE, DESCRIPTION1, UOM, BUYPRICE, SELLPRICE) "
                       "VALUES (7201, 'GEAR-1', 'Gear', 'PCS', 2.25, 9.99)"));
    exec(QStringLiteral("INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME) VALUES (7202, 'Steel Co')"));
    addReceipt(7203, 5, 0);
    Tfrmitemin editor(nullptr, itemInParams(7203));
    editor.setUp();
    ASSERT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);

    // whenModal handles the next modal list that opens: it checks the title and picks the current
    // row.
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Item"));
        f->btnOKClick();
    });
    // Picking puts the header in Edit and copies item code, description, unit and buy price.
    editor.edItemCode->button()->click();
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Edit);
    EXPECT_EQ(editor.edItemCode->text(), QStringLiteral("GEAR-1"));
    EXPECT_EQ(editor.edDescription->text(), QStringLiteral("Gear"));
    EXPECT_EQ(editor.edUOM->text(), QStringLiteral("PCS"));
    EXPECT_DOUBLE_EQ(dm.dtCoreHdr->value(QStringLiteral("UNITPRICE")).toDouble(), 2.25);
    // The unit price is shown with four decimals.
    EXPECT_EQ(editor.edUnitPrice->text(), QStringLiteral("2.2500"));
    // The picker's list dataset is closed after the pick.
    EXPECT_FALSE(dm.dtStdList->isActive());

    whenModal<TfrmStdList>([](TfrmStdList *f) { f->btnOKClick(); });
    // The supplier picker copies the chosen supplier's name into RECFROM.
    editor.edRecFrom->button()->click();
    EXPECT_EQ(editor.edRecFrom->text(), QStringLiteral("Steel Co"));
    editor.tbSaveClick();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT RECFROM || '/' || ITEMCODE FROM ITEMIN WHERE KEYID=7203"))
            .toString(),
        QStringLiteral("Steel Co/GEAR-1"));
    // The picker's hint, the field's hint on the status bar.
    EXPECT_EQ(editor.edItemCode->toolTip(), RecordPicker::fieldHint());
    // A status-tip event from the field goes to the editor's status bar.
    QStatusTipEvent tip(editor.edRecQty->statusTip());
    QCoreApplication::sendEvent(editor.edRecQty, &tip);
    EXPECT_EQ(editor.statusText(), QStringLiteral("The quantity of this receiving"));
}

TEST_F(ItemInTest, AKeyWithoutRowIsReportedAndNothingIsBegun)
{
    // (Across the editors, with the row deleted on another workstation: test_deletedrecord.)
    Tfrmitemin editor(nullptr, itemInParams(99999));
    // With no row for key 99999, setUp shows one error, marks the record gone and leaves the
    // header closed.
    editor.setUp();
    EXPECT_TRUE(editor.recordGone());
    EXPECT_EQ(prompts.errors(), QStringList {EditorFrame::recordGoneMessage()});
    EXPECT_FALSE(dm.dtCoreHdr->isActive());
    editor.edItemCode->typeText(QStringLiteral("BOLT"));
    // Saving after that stores nothing.
    editor.tbSaveClick();
    EXPECT_EQ(receiptCount(), 0);
    // An editor opened for a view it does not serve keeps empty statements.
    EditorParams other = itemInParams(-1);
    // Tag 300 is not served by the item receiving editor, so its statements stay empty.
    other.viewTag = 300;
    Tfrmitemin wrong(nullptr, other);
    wrong.setUp();
    EXPECT_TRUE(dm.dtCoreHdr->selectSql().isEmpty());
    EXPECT_FALSE(dm.dtCoreHdr->isActive());
}

TEST_F(ItemInTest, EnterMovesToTheNextFieldAndCommitsTheOneLeft)
{
    Tfrmitemin editor(nullptr, itemInParams(-1));
    editor.setUp();
    editor.show();
    editor.activateWindow();
    // Key events need the focused widget of an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    editor.edItemCode->lineEdit()->setFocus();
    QTest::keyClicks(editor.edItemCode->lineEdit(), QStringLiteral("ABC"));
    // Return moves focus to the next field and commits ITEMCODE on the way.
    QTest::keyClick(editor.edItemCode->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(editor.edDescription->lineEdit()->hasFocus());
    EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("ITEMCODE")).toString(), QStringLiteral("ABC"));
    EXPECT_FALSE(editor.isClosed()); // Enter is no default button
    // "ABC" is a change, so the close question is answered No.
    prompts.answers.enqueue(false);
    editor.tbCloseClick();
}

TEST_F(ItemInTest, Screenshot)
{
    addReceipt(7301, 120, 45);
    // Fills the shown fields, so every label and field in the picture has a value.
    exec(QStringLiteral("UPDATE ITEMIN SET RECDATE='2024-05-02', UNITPRICE=3.125, UOM='PCS', "
                        "RECFROM='Steel Co', LASTISSUEDQTY=15, LASTISSUEDTO='Assembly line', "
                        "LASTISSUEDDATE='2024-05-20' WHERE KEYID=7301"));
    Tfrmitemin editor(nullptr, itemInParams(7301));
    editor.setUp();
    editor.showStatus(QStringLiteral("The quantity of this receiving"));
    kx::test::screenshot(&editor, QStringLiteral("itemin-editor"));
    // The issued total (45) is shown with two decimals.
    EXPECT_EQ(editor.lblIssueQty->text(), QStringLiteral("45.00"));
    EXPECT_EQ(editor.edRecQty->text(), QStringLiteral("120.00"));
}

} // namespace
