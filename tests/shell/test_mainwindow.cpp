// Main window over a real database: log-in, change password, navigation, every view of the
// catalogue, geometry.
#include "tests/shell/mainwindowfixture.h"

#include "maintenance/maintenancemodule.h"
#include "shell/grid/columnchooser.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridview.h"
#include "shell/grid/groupbybox.h"
#include "shell/statuslabel.h"
#include "shell/navigationpane.h"
#include "shell/tfrmchangepass.h"
#include "shell/viewcatalogue.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QComboBox>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <QToolButton>

using namespace kx;
using kx::test::MainWindowTest;

TEST_F(MainWindowTest, LogInValidAndInvalid)
{
    addUser(7001, QStringLiteral("CLERK"), 1, QStringLiteral("PW1"));
    EXPECT_FALSE(w->navigation->isItemVisible(70));

    // Wrong password: the access-denied text, password emptied, user ID kept, still logged out.
    w->edUserId->setText(QStringLiteral("admin")); // typed in lower case, held in upper case
    EXPECT_EQ(w->edUserId->text(), QStringLiteral("ADMIN"));
    w->edPassword->setText(QStringLiteral("wrong"));
    EXPECT_FALSE(w->edPasswordButtonClick());
    EXPECT_EQ(prompter.errors(), QStringList {Tfrmfabrikxmain::accessDeniedMessage()});
    EXPECT_TRUE(w->edPassword->text().isEmpty());
    EXPECT_EQ(w->edUserId->text(), QStringLiteral("ADMIN"));
    EXPECT_EQ(w->pcMain->currentIndex(), 0);
    EXPECT_TRUE(w->btnLogOff->isHidden());

    // Level 9 (password typed in lower case): main page on the home page, "My User" shown.
    prompter.clear();
    EXPECT_TRUE(logIn(QStringLiteral("ADMIN"), SchemaInstaller::adminPassword().toLower()));
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(w->pcMain->currentIndex(), 1);
    EXPECT_EQ(w->jvPageCtrl->currentIndex(), 0);
    EXPECT_FALSE(w->btnLogOff->isHidden());
    EXPECT_TRUE(w->btnHome->isHidden());
    EXPECT_EQ(session().currentUserId, QStringLiteral("ADMIN"));
    EXPECT_EQ(session().currentUserLevel, 9);
    EXPECT_TRUE(w->navigation->isItemVisible(70));
    EXPECT_TRUE(w->edPassword->text().isEmpty());

    // Log off keeps the user ID and level; a level-1 user hides "My User" again.
    w->navigationItemClick(10);
    w->btnLogOffClick();
    EXPECT_EQ(w->pcMain->currentIndex(), 0);
    EXPECT_EQ(w->jvPageCtrl->currentIndex(), 0);
    EXPECT_TRUE(w->btnLogOff->isHidden());
    EXPECT_TRUE(w->btnHome->isHidden());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Fabrion Kx - Home"));
    EXPECT_EQ(session().currentUserId, QStringLiteral("ADMIN"));
    EXPECT_TRUE(logIn(QStringLiteral("CLERK"), QStringLiteral("PW1")));
    EXPECT_EQ(session().currentUserLevel, 1);
    EXPECT_FALSE(w->navigation->isItemVisible(70));
}

// Typed with real keys: lower-case letters go through the box's upper-case validator, which
// must not make the box forget that it was changed.
TEST_F(MainWindowTest, LogInTypedInLowerCaseWithEnterAndByLeavingTheBox)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->edUserId->setFocus();
    QTest::keyClicks(w->edUserId, QStringLiteral("admin"));
    QTest::keyClick(w->edUserId, Qt::Key_Return);
    EXPECT_EQ(w->edUserId->text(), QStringLiteral("ADMIN"));
    ASSERT_TRUE(w->edPassword->hasFocus());

    // A wrong password left by Tab: the access-denied text, still on the log-in page.
    QTest::keyClicks(w->edPassword, QStringLiteral("nope"));
    QTest::keyClick(w->edPassword, Qt::Key_Tab);
    EXPECT_EQ(prompter.errors(), QStringList {Tfrmfabrikxmain::accessDeniedMessage()});
    EXPECT_EQ(w->pcMain->currentIndex(), 0);
    EXPECT_TRUE(w->edPassword->text().isEmpty());
    prompter.clear();
    w->edPassword->setFocus();
    QTest::keyClick(w->edPassword, Qt::Key_Return); // nothing typed since: nothing happens
    EXPECT_TRUE(prompter.shown.isEmpty());

    // The right password in lower case and Enter logs in.
    QTest::keyClicks(w->edPassword, SchemaInstaller::adminPassword().toLower());
    QTest::keyClick(w->edPassword, Qt::Key_Return);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->pcMain->currentIndex(), 1);

    // After Log Off the user ID box holds the focus with its text selected: typing the ID
    // again replaces it instead of appending to it.
    w->btnLogOffClick();
    EXPECT_TRUE(w->edUserId->hasFocus());
    EXPECT_EQ(w->edUserId->selectedText(), QStringLiteral("ADMIN"));
    QTest::keyClicks(w->edUserId, QStringLiteral("admin"));
    EXPECT_EQ(w->edUserId->text(), QStringLiteral("ADMIN"));
    QTest::keyClick(w->edUserId, Qt::Key_Return);
    QTest::keyClicks(w->edPassword, SchemaInstaller::adminPassword().toLower());
    QTest::keyClick(w->edPassword, Qt::Key_Return);
    EXPECT_EQ(w->pcMain->currentIndex(), 1);
    EXPECT_EQ(session().currentUserId, QStringLiteral("ADMIN"));
}

TEST_F(MainWindowTest, ColumnChooserFollowsTheFocusedViewAndCloses)
{
    logInAdmin();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->navigationItemClick(20);
    w->tbColumnsClick();
    ColumnChooser *chooser = w->cxCoreFunction->columnChooser();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isVisible());
    // Over the grid's right side, not over the navigation pane.
    const QRect grid(w->cxCoreFunction->mapToGlobal(QPoint(0, 0)), w->cxCoreFunction->size());
    EXPECT_TRUE(grid.contains(chooser->geometry().topLeft()));
    EXPECT_GT(chooser->geometry().center().x(), grid.center().x());
    EXPECT_EQ(chooser->captions(),
              (QStringList {QStringLiteral("Description 2"), QStringLiteral("Item Category"),
                            QStringLiteral("Item Type"), QStringLiteral("Min Stock Qty"),
                            QStringLiteral("UOM")}));

    // Another view: the chooser offers that view's columns.
    w->navigationItemClick(10);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(chooser->captions().contains(QStringLiteral("Bill To Address Line 1")));
    EXPECT_FALSE(chooser->captions().contains(QStringLiteral("Item Category")));

    // A focused detail level: its own columns.
    w->navigationItemClick(400);
    w->cxCoreFunction->setFocusedLevel(w->levelView(420));
    EXPECT_TRUE(chooser->captions().contains(QStringLiteral("Transaction Type")));
    EXPECT_FALSE(chooser->captions().contains(QStringLiteral("Received From")));

    // The Columns button again, Escape and the Close button each close it; so does going home.
    w->tbColumnsClick();
    EXPECT_FALSE(chooser->isVisible());
    w->tbColumnsClick();
    ASSERT_TRUE(chooser->isVisible());
    QTest::keyClick(chooser->list(), Qt::Key_Escape);
    EXPECT_FALSE(chooser->isVisible());
    w->tbColumnsClick();
    ASSERT_TRUE(chooser->isVisible());
    chooser->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    EXPECT_FALSE(chooser->isVisible());
    w->tbColumnsClick();
    w->btnHomeClick();
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(MainWindowTest, ChangePasswordSuccessAndDenial)
{
    logInAdmin();
    {
        TfrmChangePass dlg(w.get());
        dlg.edOldPass->setText(QStringLiteral("WRONG"));
        dlg.edNewPass->setText(QStringLiteral("NEWPW"));
        EXPECT_FALSE(dlg.btnChangeClick());
        EXPECT_EQ(prompter.errors(), QStringList {TfrmChangePass::deniedMessage()});
        EXPECT_EQ(dlg.result(), QDialog::Accepted); // the window closes either way
    }
    prompter.clear();
    {
        TfrmChangePass dlg(w.get());
        dlg.edOldPass->setText(SchemaInstaller::adminPassword().toLower());
        dlg.edNewPass->setText(QStringLiteral("newpw"));
        EXPECT_EQ(dlg.edNewPass->text(), QStringLiteral("NEWPW"));
        EXPECT_TRUE(dlg.btnChangeClick());
        EXPECT_TRUE(prompter.shown.isEmpty());
    }
    w->btnLogOffClick();
    EXPECT_FALSE(logIn(QStringLiteral("ADMIN"), SchemaInstaller::adminPassword()));
    EXPECT_TRUE(logIn(QStringLiteral("ADMIN"), QStringLiteral("NEWPW")));
}

TEST_F(MainWindowTest, NavigationPaneMatchesTheMenu)
{
    const QStringList groups = {QStringLiteral("Standard Lists"), QStringLiteral("Reports/Maint"),
                                QStringLiteral("Core Function"), QStringLiteral("Work Order")};
    const QList<QList<int>> tags = {
        {99, 10, 20, 30, 40, 50, 60, 70}, {1000, 500, 510}, {100, 200, 300, 400}, {600, 620, 640}};
    ASSERT_EQ(w->navigation->groups().size(), 4);
    for (int g = 0; g < 4; ++g) {
        NavigationGroup *group = w->navigation->groups()[g];
        EXPECT_EQ(group->caption(), groups[g]);
        EXPECT_EQ(group->isExpanded(), g != 0); // "Standard Lists" starts collapsed
        QList<int> got;
        for (QToolButton *b : group->items())
            got << b->property("tag").toInt();
        EXPECT_EQ(got, tags[g]);
    }
    EXPECT_EQ(w->navigation->itemCaption(400), QStringLiteral("Inventory (in/out)"));
    EXPECT_EQ(w->navigation->item(50)->toolTip(),
              QStringLiteral("Define your type of payments such as Rental, Purchases, Sundries, "
                             "and etc."));
    EXPECT_EQ(w->navigation->pageCaptions(),
              (QStringList {QStringLiteral("Kx Menu"), QStringLiteral("About Us")}));
}

TEST_F(MainWindowTest, NavigationItemsCaptionsAndHome)
{
    registerMaintenanceModule(modules);
    logInAdmin();
    w->navigationItemClick(200);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Fabrion Kx - Invoice"));
    EXPECT_EQ(w->jvPageCtrl->currentIndex(), 1);
    EXPECT_FALSE(w->btnHome->isHidden());
    EXPECT_EQ(w->statusText(1), QStringLiteral("Default Folder"));

    w->navigationItemClick(500);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Fabrion Kx - Maintenance"));
    EXPECT_EQ(w->jvPageCtrl->currentIndex(), 2);
    EXPECT_FALSE(w->btnHome->isHidden());

    w->btnHomeClick();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Fabrion Kx - Home"));
    EXPECT_EQ(w->jvPageCtrl->currentIndex(), 0);
    EXPECT_TRUE(w->btnHome->isHidden());
    EXPECT_FALSE(dm.dtMainHdr->isActive());

    // Company details and change password open their windows through their own routes.
    QList<int> opened;
    addModule({99}).editor = [&](const EditorRequest &r) {
        opened << r.navigationItem.tag;
    };
    w->stepClick(2);
    EXPECT_EQ(opened, QList<int> {99});
    EXPECT_EQ(w->jvPageCtrl->currentIndex(), 0);
}

TEST_F(MainWindowTest, ToolButtonHintsGoToTheFirstStatusPanel)
{
    logInAdmin();
    w->navigationItemClick(10);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w->tbRefresh, &enter);
    EXPECT_EQ(w->statusText(0), QStringLiteral("Refresh Current Folder"));
    EXPECT_TRUE(w->statusIcon[0]->isHidden());
    QCoreApplication::sendEvent(w->tbColumns, &enter);
    EXPECT_EQ(w->statusText(0),
              QStringLiteral("Customize Columns  Add or remove columns from current grid"));
    w->pmiFolderClick(RecycleBin);
    EXPECT_EQ(w->statusText(1), QStringLiteral("Recycle Bin"));
    EXPECT_EQ(w->tbFolder->toolTip(),
              QStringLiteral("Display all documents or transactions for Recycle Bin"));

    // The folder button's hint, standing in panel 0 while another folder is chosen, names the
    // folder now shown.
    QCoreApplication::sendEvent(w->tbFolder, &enter);
    w->pmiFolderClick(ArchiveFolder);
    EXPECT_EQ(w->statusText(0),
              QStringLiteral("Display all documents or transactions for Archive Folder"));

    // A hint too long for the panel ends in "…" and shows whole in the panel's own hint.
    w->resize(900, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QCoreApplication::sendEvent(w->tbPrint, &enter);
    auto *panel = qobject_cast<StatusLabel *>(w->statusPanel[0]);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->text().endsWith(QStringLiteral("if necessary.")));
    EXPECT_TRUE(panel->shownText().endsWith(QChar(0x2026))) << panel->shownText().toStdString();
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->shownText()), panel->width());
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), panel->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(panel, &help);
    EXPECT_EQ(QToolTip::text(), panel->text());

    // The panel never runs under the folder panel, and at the window's default size it is at
    // least 400 wide.
    for (const QSize size : {QSize(800, 560), QSize(1100, 760)}) {
        w->resize(size);
        QCoreApplication::processEvents();
        EXPECT_LT(panel->geometry().right(), w->statusIcon[1]->geometry().left()) << size.width();
    }
    EXPECT_GE(panel->width(), 400);

    // Another view: the hint of the one before is gone.
    w->navigationItemClick(20);
    EXPECT_TRUE(w->statusText(0).isEmpty()) << w->statusText(0).toStdString();
}

// A third level (the work-order transactions' child runs under their outputs) keeps room for
// some of its rows when the window is small.
TEST_F(MainWindowTest, EveryLevelShowsAtLeastThreeRows)
{
    logInAdmin();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->navigationItemClick(640);
    w->resize(1100, 760); // the window as it first opens
    QTest::qWait(20);
    for (int tag : {640, 642, 643}) {
        GridView *view = w->levelView(tag);
        ASSERT_TRUE(view) << tag;
        w->cxCoreFunction->showDetail(view);
        QCoreApplication::processEvents();
        QTreeView *tree = view->treeView();
        const int row = tree->fontMetrics().height() + 6;
        EXPECT_GE(tree->viewport()->height(), 3 * row)
            << tag << ": " << tree->viewport()->height() << " for rows of " << row;
        // ... and the group-by box above them is whole.
        const GroupByBox *groups = view->findChild<GroupByBox *>();
        ASSERT_TRUE(groups);
        EXPECT_GE(groups->height(), groups->sizeHint().height()) << tag;
    }
}

// "Go" without a browser says so, also when the desktop's opener is there but finds no browser
// (it says so only by its exit code, after the program went on).
TEST_F(MainWindowTest, AddressWithoutABrowserSaysSo)
{
    const QString url = QStringLiteral("http://www.example.com");
    const QString failed = Tfrmfabrikxmain::browserFailedMessage(url);
    QPushButton *go = w->findChild<QPushButton *>(QStringLiteral("btnGo"));
    w->cbWebAddress->setCurrentText(QStringLiteral("www.example.com"));
    const QByteArray noBrowser = qgetenv("KX_NO_BROWSER");
    qputenv("KX_NO_BROWSER", "1");
    go->click();
    EXPECT_EQ(w->lastOpenedUrl(), url);
    EXPECT_EQ(prompter.errors(), QStringList {failed});

    // A stand-in opener first in the search path: it notes the address and ends with the exit
    // code given.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    const QString noted = bin.filePath(QStringLiteral("noted"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    qunsetenv("KX_NO_BROWSER");
    for (int code : {3, 0}) {
        SCOPED_TRACE(code);
        QFile::remove(noted);
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n")
                         .arg(noted)
                         .arg(code)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        prompter.clear();
        go->click();
        EXPECT_TRUE(prompter.errors().isEmpty()) << "the program does not wait for the browser";
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(noted); }, 5000));
        // A failure is told once the opener has ended; a success leaves nothing to tell.
        if (code)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !prompter.errors().isEmpty(); }, 5000));
        else
            QTest::qWait(500);
        EXPECT_EQ(prompter.errors(), code ? QStringList {failed} : QStringList {});
        QFile note(noted);
        ASSERT_TRUE(note.open(QIODevice::ReadOnly));
        EXPECT_EQ(note.readAll().trimmed(), url.toUtf8());
    }
    qputenv("PATH", path);
    if (!noBrowser.isNull())
        qputenv("KX_NO_BROWSER", noBrowser);
}

// Every view of the catalogue opens with its statement, its table's statements and columns
// that the database really returns.
TEST_F(MainWindowTest, EveryViewOpensWithItsStatementsAndColumns)
{
    logInAdmin();
    for (const ViewDecl &view : viewCatalogue()) {
        SCOPED_TRACE(view.name.toStdString());
        ASSERT_TRUE(w->ShowView(view.tag));
        EXPECT_TRUE(prompter.errors().isEmpty())
            << prompter.errors().join(QLatin1Char('|')).toStdString();
        prompter.clear();
        Dataset *hdr = dm.dtMainHdr;
        EXPECT_TRUE(hdr->isActive());
        EXPECT_EQ(hdr->selectSql(), view.selectSql(1));
        EXPECT_EQ(hdr->updateSql(), view.updateSql());
        EXPECT_EQ(hdr->deleteSql(), view.deleteSql());
        EXPECT_EQ(hdr->refreshSql(), view.refreshSql(1));
        EXPECT_EQ(hdr->insertSql(), view.insertSql);
        EXPECT_EQ(w->currentViewTag(), view.tag);
        EXPECT_EQ(w->jvPageCtrl->currentIndex(), 1);
        ASSERT_TRUE(w->cxCoreFunction->activeView());
        EXPECT_EQ(w->cxCoreFunction->activeView()->name(), view.name);
        for (const ViewColumn &c : view.columns) {
            if (!c.field.isEmpty()) {
                EXPECT_TRUE(hdr->hasField(c.field)) << c.field.toStdString();
            }
        }
        for (auto it = view.displayFormats.cbegin(); it != view.displayFormats.cend(); ++it)
            EXPECT_EQ(hdr->displayFormat(it.key()), it.value());
        const std::function<void(const ViewDetail &)> checkDetail = [&](const ViewDetail &d) {
            SCOPED_TRACE(d.name.toStdString());
            Dataset *ds = dm.findDataset(d.dataset);
            ASSERT_TRUE(ds);
            EXPECT_TRUE(ds->isActive());
            if (!d.fixedStatements) {
                EXPECT_EQ(ds->selectSql(), formatSql(d.select, {1, 1}));
                EXPECT_EQ(ds->deleteSql(), d.del);
            }
            EXPECT_EQ(ds->masterSource(), dm.findDataSource(d.masterSource));
            for (const ViewColumn &c : d.columns)
                EXPECT_TRUE(ds->hasField(c.field)) << c.field.toStdString();
            for (const ViewDetail &sub : d.details)
                checkDetail(sub);
        };
        for (const ViewDetail &d : view.details)
            checkDetail(d);
    }
}

TEST_F(MainWindowTest, UnknownTagShowsTheMessageAndChangesNothing)
{
    logInAdmin();
    addCustomer(5001, QStringLiteral("Acme"));
    ASSERT_TRUE(w->ShowView(10));
    const QString select = dm.dtMainHdr->selectSql();
    EXPECT_FALSE(w->ShowView(42));
    EXPECT_EQ(prompter.errors(), QStringList {Tfrmfabrikxmain::invalidTagMessage()});
    EXPECT_EQ(w->currentViewTag(), 10);
    EXPECT_EQ(dm.dtMainHdr->selectSql(), select);
    EXPECT_TRUE(dm.dtMainHdr->isActive());
    EXPECT_EQ(dm.dtMainHdr->recordCount(), 1);
}

TEST_F(MainWindowTest, WindowGeometryRules)
{
    w->resize(1000, 700);
    w->show();
    QCoreApplication::processEvents();
    const int width = w->width();
    EXPECT_EQ(w->btnClose->x(), width - w->btnClose->width() - 30);
    EXPECT_EQ(w->btnLogOff->x(), width - 2 * w->btnLogOff->width() - 40);
    EXPECT_EQ(w->btnHome->x(), width - 3 * w->btnHome->width() - 50);
    const QRect pic = w->imgLogin->geometry();
    const QSize page = w->tsLogPage->size();
    EXPECT_EQ(pic.left(), (page.width() - pic.width()) / 2);
    EXPECT_EQ(w->edUserId->geometry().right(), pic.right() - 20);
    EXPECT_EQ(w->edUserId->y(), pic.top() + pic.height() / 4);
    EXPECT_EQ(w->edPassword->y(), w->edUserId->geometry().bottom() + 1 + 5);
    EXPECT_EQ(w->edPassword->x(), w->edUserId->x());
    EXPECT_EQ(w->lblUserId->geometry().right(), w->edUserId->x() - 1 - 15);
    EXPECT_EQ(w->lblPassword->y(), w->edPassword->y() + 5);
}

// KX_SHOT_DIR=folder: pictures of the log-in page, the home page and three views with rows, to
// look at what a person sees.
TEST_F(MainWindowTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "KX_SHOT_DIR not set";
    QImage picture(applicationFolder() + QStringLiteral("main.jpg"));
    const QString delivered = qEnvironmentVariable("KX_BIN_DIR");
    for (const char *n : {"main.jpg", "wostep3.jpg", "wostep4.jpg"}) {
        QFile::remove(applicationFolder() + QString::fromLatin1(n));
        QFile::copy(delivered + QLatin1Char('/') + QString::fromLatin1(n),
                    applicationFolder() + QString::fromLatin1(n));
    }
    w = std::make_unique<Tfrmfabrikxmain>(modules);
    w->resize(1200, 760);
    w->show();
    const auto shot = [&](const char *name) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QString file = dir + QLatin1Char('/') + QString::fromLatin1(name);
        EXPECT_TRUE(w->grab().save(file)) << name;
    };
    w->edUserId->setText(QStringLiteral("ADMIN"));
    w->edPassword->setText(QStringLiteral("KXADMIN"));
    shot("login.png");
    ASSERT_TRUE(w->edPasswordButtonClick());
    shot("home.png");

    for (int i = 0; i < 6; ++i)
        addCustomer(5001 + i,
                    QStringList {QStringLiteral("Harbor Furniture"), QStringLiteral("Acme Tools"),
                                 QStringLiteral("Northwind Traders"),
                                 QStringLiteral("Blue Oak Ltd"), QStringLiteral("Millbrook Supply"),
                                 QStringLiteral("Cedar & Sons")}[i],
                    1, i % 2 ? 30 : 0);
    w->navigationItemClick(10);
    shot("customers.png");

    addInvoice(6001, 200, QStringLiteral("Harbor Furniture"), 1250.5, 1, 500);
    addInvoice(6002, 200, QStringLiteral("Acme Tools"), 89.9);
    addInvoice(6003, 200, QStringLiteral("Northwind Traders"), 15420);
    w->navigationItemClick(200);
    shot("invoices.png");

    addWorkOrder(7101);
    addTransaction(7101, 7201);
    w->navigationItemClick(640);
    w->cxCoreFunction->activeView()->expandAll();
    w->cxCoreFunction->activeView()->setFocusedRow(0);
    shot("wotrans.png");

    w->navigationItemClick(620);
    w->cxCoreFunction->activeView()->setFocusedRow(0);
    if (GridLevel *chart = w->cxCoreFunction->level(QStringLiteral("tvWOCostChart")))
        w->cxCoreFunction->showDetail(chart);
    shot("wochart.png");
    w->navigation->setCurrentPage(1);
    shot("about.png");
    TfrmChangePass dlg(w.get());
    EXPECT_TRUE(dlg.grab().save(dir + QStringLiteral("/changepass.png")));
    EXPECT_TRUE(prompter.errors().isEmpty())
        << prompter.errors().join(QLatin1Char('|')).toStdString();
}
