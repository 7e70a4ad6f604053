// Issuing stock from the item receiving view over a real database: the issue panel of the
// "Issued Qty" cells, its checks and what it stores, the view's rules for rows production made,
// and two workstations issuing from the same receipt.
#include "tests/shell/mainwindowfixture.h"

#include "data/dataset.h"
#include "documents/editoropeners.h"
#include "documents/issuepanel.h"
#include "masters/tfrmstdlist.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridview.h"
#include "shell/tfrmrptfilters.h"
#include "tests/masters/uitestsupport.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kx;
using kx::test::whenModal;

namespace {

constexpr qint64 kReceipt = 5001;

// The item receiving view of a main window: its receipts, issues and the issue panel.
struct ItemView
{
    Tfrmfabrikxmain *w = nullptr;
    Tdm *dm = nullptr;
    GridView *receipts = nullptr;
    GridView *issues = nullptr;
    GridColumn *column = nullptr;
    IssuePanel *panel = nullptr;

    void show(Tfrmfabrikxmain &window, Tdm &module)
    {
        w = &window;
        dm = &module;
        ASSERT_TRUE(w->ShowView(400));
        receipts = w->levelView(400);
        issues = w->levelView(420);
        ASSERT_TRUE(receipts && issues);
        column = receipts->column(QStringLiteral("ISSUEQTY"));
        ASSERT_TRUE(column);
        panel = qobject_cast<IssuePanel *>(column->popupPanel());
        ASSERT_TRUE(panel) << "the Issued Qty cells have no panel";
    }
    Dataset &rows() const { return *dm->dtMainHdr; }
    QVariant value(const char *field) const { return rows().value(QString::fromLatin1(field)); }
    // Opens the panel from the receipt's cell (false: the cell did not open).
    bool open(qint64 key)
    {
        if (!rows().locate(QStringLiteral("KEYID"), key))
            return false;
        activate();
        receipts->openPopup(column, rows().currentRow());
        GridPopup *popup = GridPopup::active();
        if (!popup)
            return false;
        // The drop-down takes the keyboard as it does on a desktop.
        popup->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([popup] { return QApplication::activeWindow() == popup; }));
        return true;
    }
    // Types into Issue Qty as the user does and presses Enter, which moves on to Issue To.
    void typeQty(const QString &text)
    {
        panel->ceIssueQty->setFocus();
        panel->ceIssueQty->selectAll();
        QTest::keyClicks(panel->ceIssueQty, text);
        QTest::keyClick(panel->ceIssueQty, Qt::Key_Return);
    }
    void close(PopupResult result) { GridPopup::closeWith(panel, result); }
    // The main window has the keyboard (as after a popup closed on a desktop).
    void activate()
    {
        QApplication::processEvents();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == w; }));
    }
};

class ItemIssueTest : public kx::test::MainWindowTest
{
protected:
    void SetUp() override
    {
        registerEditorOpeners(modules);
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        w->setPopupForm(&form);
        w->resize(1000, 640);
        w->show();
        logInAdmin();
    }
    void TearDown() override
    {
        if (GridPopup *p = GridPopup::active())
            p->requestClose(PopupResult::Cancel);
        if (w)
            w->setPopupForm(nullptr);
        MainWindowTest::TearDown();
    }

    // A receipt of GEAR-1 received on 2 May 2024; with an issue of `issued` (to "Assembly" on
    // 3 May) when that is above 0. Production's rows carry the type "Production".
    void addReceipt(qint64 key,
                    double received,
                    double issued,
                    const QString &type = QStringLiteral("Inventory"))
    {
        exec(QStringLiteral(
                 "INSERT INTO ITEMIN (KEYID, RECDATE, ITEMCODE, DESCRIPTION1, UNITPRICE, UOM, "
                 "RECFROM, RECQTY, ISSUEQTY, LASTISSUEDQTY, LASTISSUEDTO, LASTISSUEDDATE, "
                 "TRANTYPE, KEYFOLDER) VALUES (:K, '2024-05-02', 'GEAR-1', 'Gear', 2.5, 'PCS', "
                 "'Steel Co', :R, :I, :L, :T, :D, :TT, 1)"),
             {key, received, issued, issued, issued > 0 ? QStringLiteral("Assembly") : QString(),
              issued > 0 ? QVariant(QDate(2024, 5, 3)) : QVariant(), type});
        if (issued > 0)
            addIssue(key, issued, type);
    }
    qint64 addIssue(qint64 receipt, double qty, const QString &type)
    {
        const qint64 key = receipt * 10 + issueRows(receipt);
        exec(QStringLiteral("INSERT INTO ITEMOUT (KEYID, FKEYID, ISSUEDATE, ISSUEQTY, ISSUETO, "
                            "TRANTYPE) VALUES (:K, :F, '2024-05-03', :Q, 'Assembly', :T)"),
             {key, receipt, qty, type});
        return key;
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    QVariant stored(const char *column, qint64 key = kReceipt)
    {
        return scalar(QStringLiteral("SELECT %1 FROM ITEMIN WHERE KEYID=%2")
                          .arg(QLatin1String(column))
                          .arg(key));
    }
    int issueRows(qint64 key = kReceipt)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM ITEMOUT WHERE FKEYID=%1").arg(key));
    }
    void expectNoErrors()
    {
        EXPECT_TRUE(prompter.errors().isEmpty())
            << prompter.errors().join(QLatin1Char('|')).toStdString();
    }

    Tfrmrptfilters form;
    ItemView view;
};

TEST_F(ItemIssueTest, TheFullAvailableQuantityIsIssuedToACustomer)
{
    addCustomer(6001, QStringLiteral("Harbor Furniture"));
    addReceipt(kReceipt, 10, 4);
    view.show(*w, dm);
    ASSERT_TRUE(view.open(kReceipt));
    IssuePanel *p = view.panel;
    EXPECT_EQ(p->parentWidget()->objectName(), QStringLiteral("GridPopup"));
    EXPECT_EQ(form.panel(QStringLiteral("pnlIssue")), p); // hosted by the popup-panel form
    EXPECT_EQ(p->lblRecqty->text(), QStringLiteral("10.00"));
    EXPECT_EQ(p->lblIssuedQty->text(), QStringLiteral("4.00"));
    EXPECT_EQ(p->lblAvailToIssue->text(), QStringLiteral("6.00"));
    EXPECT_DOUBLE_EQ(p->ceIssueQty->value(), 6);
    EXPECT_TRUE(p->edIssueTo->text().isEmpty());
    EXPECT_EQ(p->edIssueDate->date(), QDate::currentDate());
    EXPECT_TRUE(p->edIssueDate->calendarPopup());

    // Enter moves from field to field, starting at Issue Qty.
    EXPECT_TRUE(p->ceIssueQty->hasFocus());
    QTest::keyClick(p->ceIssueQty, Qt::Key_Return);
    EXPECT_TRUE(p->edIssueTo->hasFocus());
    QTest::keyClick(p->edIssueTo, Qt::Key_Return);
    EXPECT_TRUE(p->edIssueDate->hasFocus());
    QTest::keyClick(p->edIssueDate, Qt::Key_Return);
    EXPECT_TRUE(p->btnOK->hasFocus());

    p->btnHelp->click();
    EXPECT_EQ(prompter.informations(), QStringList {IssuePanel::helpText()});
    EXPECT_TRUE(IssuePanel::helpText().contains(
        QStringLiteral("issued. You can enter new qty as per your issueing.\r\n\r\nThe Issue To")));

    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Customer"));
        f->btnOKClick();
    });
    p->edIssueToButton->click();
    EXPECT_EQ(p->edIssueTo->text(), QStringLiteral("Harbor Furniture"));
    ASSERT_NE(GridPopup::active(), nullptr) << "the picker closed the panel";
    p->edIssueDate->setDate(QDate(2024, 6, 14));
    QTest::keyClick(p->btnOK, Qt::Key_Return); // Enter on OK confirms
    EXPECT_EQ(GridPopup::active(), nullptr);
    expectNoErrors();

    EXPECT_DOUBLE_EQ(stored("ISSUEQTY").toDouble(), 10);
    EXPECT_DOUBLE_EQ(stored("LASTISSUEDQTY").toDouble(), 6);
    EXPECT_EQ(stored("LASTISSUEDTO").toString(), QStringLiteral("Harbor Furniture"));
    EXPECT_EQ(stored("LASTISSUEDDATE").toDate(), QDate(2024, 6, 14));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ITEMOUT WHERE FKEYID=5001 AND "
                                   "ISSUEQTY=6 AND ISSUETO='Harbor Furniture' AND "
                                   "ISSUEDATE='2024-06-14' AND TRANTYPE='Inventory'")),
              1);
    // The view's row was read again and the issues level lists the new issue under it.
    EXPECT_EQ(view.rows().state(), Dataset::State::Browse);
    EXPECT_DOUBLE_EQ(view.value("ISSUEQTY").toDouble(), 10);
    EXPECT_DOUBLE_EQ(view.value("BALANCEQTY").toDouble(), 0);
    EXPECT_EQ(view.issues->rowCount(), 2);
    EXPECT_EQ(dm.dtCoreDet->recordCount(), 2);
    EXPECT_TRUE(
        dm.dtCoreDet->locate(QStringLiteral("ISSUETO"), QStringLiteral("Harbor Furniture")));
}

TEST_F(ItemIssueTest, RefusedOrUnconfirmedQuantitiesStoreNothing)
{
    addReceipt(kReceipt, 10, 4);
    view.show(*w, dm);
    struct Case
    {
        const char *what;
        const char *typed; // nullptr: the default quantity is left as it is
        PopupResult result;
        bool refused; // the field refuses the quantity
    };
    const Case cases[] = {
        {"more than available", "7", PopupResult::Ok, true},
        {"below 0", "-1", PopupResult::Ok, true},
        {"not a number counts as 0", "abc", PopupResult::Ok, false},
        {"0 is accepted and stores nothing", "0", PopupResult::Ok, false},
        {"dismissed without OK", nullptr, PopupResult::Cancel, false},
        {"dismissed after typing", "2", PopupResult::Cancel, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        ASSERT_TRUE(view.open(kReceipt));
        if (c.typed) {
            view.typeQty(QString::fromLatin1(c.typed));
            EXPECT_TRUE(view.panel->edIssueTo->hasFocus()); // Enter moved on
        }
        EXPECT_EQ(prompter.errors(),
                  c.refused ? QStringList {IssuePanel::overIssueMessage()} : QStringList {});
        if (c.refused) {
            EXPECT_DOUBLE_EQ(view.panel->ceIssueQty->value(), 0);
        }
        view.close(c.result);
        EXPECT_EQ(GridPopup::active(), nullptr);
        EXPECT_DOUBLE_EQ(stored("ISSUEQTY").toDouble(), 4);
        EXPECT_EQ(issueRows(), 1);
        EXPECT_EQ(view.rows().state(), Dataset::State::Browse);
    }

    // A quantity equal to the available one is accepted; after that issue, opening the panel
    // again and dismissing it stores nothing more.
    prompter.clear();
    ASSERT_TRUE(view.open(kReceipt));
    view.typeQty(QStringLiteral("6"));
    view.close(PopupResult::Ok);
    expectNoErrors();
    EXPECT_DOUBLE_EQ(stored("ISSUEQTY").toDouble(), 10);
    ASSERT_TRUE(view.open(kReceipt));
    EXPECT_EQ(view.panel->lblAvailToIssue->text(), QStringLiteral("0.00"));
    QTest::keyClick(view.panel->ceIssueQty, Qt::Key_Escape);
    EXPECT_EQ(GridPopup::active(), nullptr);
    EXPECT_DOUBLE_EQ(stored("ISSUEQTY").toDouble(), 10);
    EXPECT_EQ(issueRows(), 2);
}

TEST_F(ItemIssueTest, AvailabilityIsComparedAsItsLabelShowsIt)
{
    addReceipt(kReceipt, 10, 6.667);
    view.show(*w, dm);
    ASSERT_TRUE(view.open(kReceipt));
    EXPECT_EQ(view.panel->lblAvailToIssue->text(), QStringLiteral("3.33"));
    EXPECT_DOUBLE_EQ(view.panel->ceIssueQty->value(), 3.333);
    view.typeQty(QStringLiteral("3.335"));
    EXPECT_EQ(prompter.errors(), QStringList {IssuePanel::overIssueMessage()});
    EXPECT_DOUBLE_EQ(view.panel->ceIssueQty->value(), 0);
    view.close(PopupResult::Cancel);

    // The default quantity is the full value, not the label's: it issues what is left.
    prompter.clear();
    ASSERT_TRUE(view.open(kReceipt));
    view.close(PopupResult::Ok);
    expectNoErrors();
    EXPECT_DOUBLE_EQ(stored("ISSUEQTY").toDouble(), 10);
    EXPECT_DOUBLE_EQ(stored("LASTISSUEDQTY").toDouble(), 3.333);
    EXPECT_DOUBLE_EQ(view.value("BALANCEQTY").toDouble(), 0);
}

TEST_F(ItemIssueTest, OkWithATypedQuantityStillInTheFieldChecksItFirst)
{
    // OK reached while the quantity is still being typed (a shortcut, a click that the focus
    // change did not reach): the check runs and the panel stays open with 0.
    addReceipt(kReceipt, 10, 4);
    view.show(*w, dm);
    ASSERT_TRUE(view.open(kReceipt));
    view.panel->ceIssueQty->setFocus();
    view.panel->ceIssueQty->typeText(QStringLiteral("8"));
    view.close(PopupResult::Ok);
    EXPECT_EQ(prompter.errors(), QStringList {IssuePanel::overIssueMessage()});
    ASSERT_NE(GridPopup::active(), nullptr);
    EXPECT_DOUBLE_EQ(view.panel->ceIssueQty->value(), 0);
    view.close(PopupResult::Ok);
    EXPECT_EQ(GridPopup::active(), nullptr);
    EXPECT_EQ(issueRows(), 1);
}

TEST_F(ItemIssueTest, ProductionRowsStayWhereTheyAre)
{
    addReceipt(kReceipt, 10, 4); // with an issue of its own
    addReceipt(5002, 20, 5, QStringLiteral("Production"));
    addReceipt(5003, 8, 0);
    const qint64 ownIssue
        = scalar(QStringLiteral("SELECT KEYID FROM ITEMOUT WHERE FKEYID=5001")).toLongLong();
    const qint64 productionIssue = addIssue(kReceipt, 1, QStringLiteral("Production"));
    exec(QStringLiteral("UPDATE ITEMIN SET ISSUEQTY=5, INSERTCHILD='I' WHERE KEYID=5001"));
    view.show(*w, dm);

    // Send To and Send All To only on receipts made here.
    for (qint64 key : {kReceipt, qint64(5002)}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(view.rows().locate(QStringLiteral("KEYID"), key));
        w->pmSendToPopup();
        EXPECT_EQ(w->pmiSendTo->isEnabled(), key == kReceipt);
        EXPECT_EQ(w->pmiSendAllTo->isEnabled(), key == kReceipt);
    }
    // Send All To moves the rows made here and passes production's over.
    ASSERT_TRUE(view.rows().locate(QStringLiteral("KEYID"), kReceipt));
    w->pmiSendAllToClick(ArchiveFolder);
    expectNoErrors();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ITEMIN WHERE KEYFOLDER=2")), 2);
    EXPECT_EQ(stored("KEYFOLDER", 5002).toInt(), DefaultFolder);

    // In the archive the Issued Qty cells do not open; back in the default folder they do.
    w->pmiFolderClick(ArchiveFolder);
    view.show(*w, dm);
    EXPECT_FALSE(view.open(kReceipt));
    ASSERT_TRUE(view.rows().locate(QStringLiteral("KEYID"), kReceipt));
    w->pmiSendToClick(DefaultFolder);
    w->pmiFolderClick(DefaultFolder);
    view.show(*w, dm);
    ASSERT_TRUE(view.open(kReceipt));
    view.close(PopupResult::Cancel);

    // On an issue row the menu offers only "Delete Selected Title", enabled for issues made
    // here; deleting one reads the receipt again.
    ASSERT_TRUE(view.rows().locate(QStringLiteral("KEYID"), kReceipt));
    w->setFocusedLevel(420);
    // The menu is the only way: the grid's own keys neither delete nor add issues, and an issue
    // cannot be changed in place.
    EXPECT_FALSE(view.issues->isNavigatorButtonEnabled(NavigatorButton::Delete));
    EXPECT_FALSE(view.issues->isNavigatorButtonEnabled(NavigatorButton::Insert));
    EXPECT_FALSE(view.issues->isEditable());
    for (qint64 issue : {productionIssue, ownIssue}) {
        SCOPED_TRACE(issue);
        ASSERT_TRUE(dm.dtCoreDet->locate(QStringLiteral("KEYID"), issue));
        w->pmDetailPopup();
        EXPECT_TRUE(w->pmiDeleteTitle->isVisible());
        EXPECT_EQ(w->pmiDeleteTitle->isEnabled(), issue == ownIssue);
        EXPECT_FALSE(w->pmiCreateFromSystem->isVisible());
        EXPECT_FALSE(w->pmiExportLayout->isVisible());
        w->pmiDeleteTitleClick();
    }
    expectNoErrors();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ITEMOUT WHERE KEYID=%1").arg(ownIssue)),
              0);
    EXPECT_EQ(issueRows(), 1); // production's issue stays
    EXPECT_DOUBLE_EQ(stored("ISSUEQTY").toDouble(), 1);
    EXPECT_DOUBLE_EQ(view.value("ISSUEQTY").toDouble(), 1);
    EXPECT_DOUBLE_EQ(view.value("BALANCEQTY").toDouble(), 9);
}

// A second workstation: its own data module (connection) and main window on the same database
// file. Each window is used with its own data module made current.
class TwoWorkstationsTest : public ItemIssueTest
{
protected:
    void SetUp() override
    {
        ItemIssueTest::SetUp();
        if (HasFatalFailure())
            return;
        dm2 = std::make_unique<Tdm>(); // current from now on
        registerEditorOpeners(modules2);
        w2 = std::make_unique<Tfrmfabrikxmain>(modules2);
        ASSERT_TRUE(w2->connected());
        w2->setPopupForm(&form2);
        w2->edUserId->setText(SchemaInstaller::adminUserId());
        w2->edPassword->setText(SchemaInstaller::adminPassword());
        ASSERT_TRUE(w2->edPasswordButtonClick());
        w2->resize(1000, 640);
        w2->show();
        prompter.clear();
        dm.makeCurrent();
    }
    void TearDown() override
    {
        if (GridPopup *p = GridPopup::active())
            p->requestClose(PopupResult::Cancel);
        if (w2) {
            dm2->makeCurrent();
            w2->setPopupForm(nullptr);
            w2.reset();
        }
        dm2.reset();
        dm.makeCurrent();
        ItemIssueTest::TearDown();
    }

    ViewModuleRegistry modules2;
    std::unique_ptr<Tdm> dm2;
    std::unique_ptr<Tfrmfabrikxmain> w2;
    Tfrmrptfilters form2;
    ItemView view2;
};

TEST_F(TwoWorkstationsTest, TheSecondIssueOfTheSameRowIsRefusedAndTheViewReadAgain)
{
    addReceipt(kReceipt, 10, 4);
    view.show(*w, dm);
    dm2->makeCurrent();
    view2.show(*w2, *dm2);

    // Both workstations have the panel open on the receipt (4 of 10 issued) and confirm the same
    // issue: 3 to the assembly line today.
    dm.makeCurrent();
    ASSERT_TRUE(view.rows().locate(QStringLiteral("KEYID"), kReceipt));
    view.panel->load(view.rows());
    dm2->makeCurrent();
    ASSERT_TRUE(view2.open(kReceipt));
    for (IssuePanel *p : {view.panel, view2.panel}) {
        EXPECT_EQ(p->lblAvailToIssue->text(), QStringLiteral("6.00"));
        p->ceIssueQty->setValue(3);
        p->edIssueTo->setText(QStringLiteral("Assembly line"));
    }
    dm.makeCurrent();
    EXPECT_TRUE(view.panel->store(view.rows()));
    expectNoErrors();
    EXPECT_DOUBLE_EQ(stored("ISSUEQTY").toDouble(), 7);

    dm2->makeCurrent();
    view2.close(PopupResult::Ok);
    EXPECT_EQ(GridPopup::active(), nullptr);
    const QStringList errors = prompter.errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(
        QStringLiteral("This receipt has changed since it was read (issued quantity is now "
                       "7.00). Refresh the list and try again.")))
        << errors.first().toStdString();
    // Nothing stored for the second; its view shows the figures as they now are.
    EXPECT_DOUBLE_EQ(stored("ISSUEQTY").toDouble(), 7);
    EXPECT_EQ(issueRows(), 2);
    EXPECT_EQ(view2.rows().state(), Dataset::State::Browse);
    EXPECT_DOUBLE_EQ(view2.value("ISSUEQTY").toDouble(), 7);
    EXPECT_DOUBLE_EQ(view2.value("BALANCEQTY").toDouble(), 3);
    EXPECT_EQ(view2.issues->rowCount(), 2);

    // While a third connection's change of the receipt is in flight, an issue is refused at
    // once and nothing is stored; once that change is gone the same issue goes through.
    Database other;
    other.attach(db.path(), kx::test::TempDatabase::user(), kx::test::TempDatabase::password());
    Transaction open(other, Transaction::Mode::ReadWrite);
    open.start();
    other.executeImmediate(open,
                           QStringLiteral("UPDATE ITEMIN SET RECFROM='Steel Company' "
                                          "WHERE KEYID=5001"));
    prompter.clear();
    ASSERT_TRUE(view2.open(kReceipt));
    EXPECT_EQ(view2.panel->lblIssuedQty->text(), QStringLiteral("7.00"));
    EXPECT_EQ(view2.panel->lblAvailToIssue->text(), QStringLiteral("3.00"));
    view2.panel->ceIssueQty->setValue(2);
    view2.close(PopupResult::Ok);
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.errors().first().contains(
        QStringLiteral("This receipt is being changed by another workstation. Refresh the list "
                       "and try again.")));
    EXPECT_EQ(view2.rows().state(), Dataset::State::Browse);
    open.rollback();
    other.detach();
    EXPECT_EQ(issueRows(), 2);

    prompter.clear();
    ASSERT_TRUE(view2.open(kReceipt));
    view2.panel->ceIssueQty->setValue(2);
    view2.close(PopupResult::Ok);
    expectNoErrors();
    EXPECT_DOUBLE_EQ(stored("ISSUEQTY").toDouble(), 9);
    EXPECT_DOUBLE_EQ(view2.value("BALANCEQTY").toDouble(), 1);
    EXPECT_EQ(view2.issues->rowCount(), 3);
}

// KX_SHOT_DIR=folder: a picture of the main window with the issue panel open under a receipt.
TEST_F(ItemIssueTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "KX_SHOT_DIR not set";
    addCustomer(6001, QStringLiteral("Harbor Furniture"));
    addReceipt(5000, 40, 12.5);
    addReceipt(kReceipt, 10, 4);
    addReceipt(5002, 20, 5, QStringLiteral("Production"));
    view.show(*w, dm);
    ASSERT_TRUE(view.open(kReceipt));
    view.panel->edIssueTo->setText(QStringLiteral("Harbor Furniture"));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QImage shot = w->grab().toImage();
    GridPopup *popup = GridPopup::active();
    {
        QPainter painter(&shot);
        painter.drawPixmap(w->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    ASSERT_TRUE(shot.save(QDir(dir).filePath(QStringLiteral("issuepanel.png"))));
    ASSERT_TRUE(popup->grab().save(QDir(dir).filePath(QStringLiteral("issuepanel_alone.png"))));
}

} // namespace
