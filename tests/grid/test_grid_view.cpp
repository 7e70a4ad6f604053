// The grid view's widgets over a plain item model: keyboard, header clicks, the group-by box,
// custom-drawn and action cells, in-place editing rights.
#include "shell/grid/gridcolumnmime.h"
#include "shell/grid/gridfooterbar.h"
#include "shell/grid/gridheader.h"
#include "shell/grid/gridtree.h"
#include "shell/grid/gridview.h"
#include "shell/grid/groupbybox.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/popupfield.h"
#include "shell/grid/gridgroupproxy.h"
#include "tests/support/fakeprompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kx;

namespace {

// Fixture for the grid tests: a three-row, four-column standard model and a declaration bound to
// it, with KEYID never shown, CITY hidden, and NAME and AMOUNT shown. Tests may change decl before
// they build a GridView from it.
class GridViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({"KEYID", "NAME", "CITY", "AMOUNT"});
        // The amounts add up to 60, the total the footer test expects. KEYIDs 1000 and 7 meet the
        // custom-draw test's "<= 1000" condition, but 1001 does not.
        const QList<QVariantList> rows = {{1000, "Ajax", "Penang", 10.0},
                                          {1001, "Bolt", "Ipoh", 20.0},
                                          {7, "Cord", "Penang", 30.0}};
        for (const QVariantList &r : rows) {
            QList<QStandardItem *> items;
            for (const QVariant &v : r) {
                auto *item = new QStandardItem;
                // QStandardItem keeps EditRole and DisplayRole as one value, so data() with the
                // default role reads back what is stored here.
                item->setData(v, Qt::EditRole);
                items << item;
            }
            model.appendRow(items);
        }
        decl.name = QStringLiteral("tvTest");
        decl.columns = {neverColumn(QStringLiteral("KEYID")),
                        shownColumn(QStringLiteral("NAME"), QStringLiteral("Name")),
                        hiddenColumn(QStringLiteral("CITY"), QStringLiteral("City")),
                        shownColumn(QStringLiteral("AMOUNT"), QStringLiteral("Amount"))};
        // The declaration points at the fixture's own model, so every view built from decl reads
        // and edits this model directly. Inserts, deletes and edits show up in model.rowCount()
        // and model.data().
        decl.model = &model;
    }

    void show(GridView &view)
    {
        // show() waits until the window is exposed and flushes pending events, so later
        // visualRect, section positions and grabs use real geometry. Its ASSERT only ends show()
        // itself, not the calling test.
        view.resize(500, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
    }

    QStandardItemModel model;
    GridViewDecl decl;
    test::FakePrompter prompter;
};

// A drag that enters the target and is dropped there.
void dropOn(QWidget *target, const QMimeData *mime, QPoint pos)
{
    // The enter event goes first, as in a real drag, so a target that checks the mime data on
    // enter sees it before the drop. Sending both events directly needs no mouse drag loop.
    QDragEnterEvent enter(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(pos), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Joins the NAME values of the rows the view currently shows, in the order visibleRows() returns
// them. The unsorted model gives "Ajax,Bolt,Cord".
QString names(GridView &view)
{
    QStringList out;
    for (int row : view.visibleRows())
        out << view.value(row, QStringLiteral("NAME")).toString();
    return out.join(QLatin1Char(','));
}

} // namespace

TEST_F(GridViewTest, EnterMovesToTheNextShownCellThenTheNextRow)
{
    GridView view(decl);
    show(view);
    QTreeView *tree = view.treeView();
    const int name = view.column(QStringLiteral("NAME"))->index();
    const int amount = view.column(QStringLiteral("AMOUNT"))->index();
    tree->setFocus();
    tree->setCurrentIndex(tree->model()->index(0, name));
    // From NAME on row 0, Return skips the hidden CITY (KEYID is never shown) and lands on AMOUNT.
    // Enter from AMOUNT, the last shown column, wraps to NAME on row 1.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(tree->currentIndex().column(), amount); // the hidden city is skipped
    EXPECT_EQ(tree->currentIndex().row(), 0);
    QTest::keyClick(tree, Qt::Key_Enter);
    EXPECT_EQ(tree->currentIndex().row(), 1);
    EXPECT_EQ(tree->currentIndex().column(), name);
    EXPECT_EQ(view.focusedRow(), 1);

    // While editing, Enter stores the value and moves on as well.
    view.setEditable(true);
    // The focus widget after edit() is taken to be the in-place editor on row 1's NAME cell.
    tree->edit(tree->currentIndex());
    QApplication::processEvents();
    auto *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("X"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Model column 1 is NAME, and its old value "Bolt" is gone. After the store, Enter still moves
    // on to AMOUNT.
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("X")); // typing replaces
    EXPECT_EQ(tree->currentIndex().column(), amount);
}

TEST_F(GridViewTest, HeaderClicksSortShiftAddsCtrlRemoves)
{
    GridView view(decl);
    show(view);
    GridHeader *header = view.header();
    // Clicks the horizontal middle of a column's section, half a caption height down, so the click
    // hits the caption band of the header.
    auto click = [&](const QString &field, Qt::KeyboardModifiers mods = {}) {
        const int c = view.column(field)->index();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods,
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                                 header->captionHeight() / 2));
    };
    // A first click sorts ascending and a second click on the same field turns it descending.
    // Shift adds AMOUNT as a second key. Ctrl removes NAME, which leaves AMOUNT alone; amounts 10,
    // 20 and 30 then give Ajax, Bolt, Cord.
    click(QStringLiteral("NAME"));
    EXPECT_EQ(names(view), QStringLiteral("Ajax,Bolt,Cord"));
    click(QStringLiteral("NAME"));
    EXPECT_EQ(names(view), QStringLiteral("Cord,Bolt,Ajax"));
    ASSERT_EQ(view.sorting().size(), 1);
    EXPECT_EQ(view.sorting()[0].order, Qt::DescendingOrder);
    click(QStringLiteral("AMOUNT"), Qt::ShiftModifier);
    EXPECT_EQ(view.sorting().size(), 2);
    click(QStringLiteral("NAME"), Qt::ControlModifier);
    ASSERT_EQ(view.sorting().size(), 1);
    EXPECT_EQ(view.sorting()[0].field, QStringLiteral("AMOUNT"));
    EXPECT_EQ(names(view), QStringLiteral("Ajax,Bolt,Cord"));
}

TEST_F(GridViewTest, HeaderDroppedOnTheGroupByBoxGroupsAndLeavesTheHeader)
{
    // CITY, column 2, is made shown so that its header can be dragged.
    decl.columns[2].visibility = ColumnVisibility::Shown;
    GridView view(decl);
    show(view);
    auto *box = view.findChild<GroupByBox *>();
    ASSERT_NE(box, nullptr);
    // The mime data carries the source view, the column index and a "header" origin tag.
    std::unique_ptr<QMimeData> mime(GridColumnMime::create(
        &view, view.column(QStringLiteral("CITY"))->index(), QStringLiteral("header")));
    dropOn(box, mime.get(), QPoint(10, 5));
    ASSERT_EQ(view.grouping().size(), 1);
    EXPECT_EQ(view.grouping()[0].field, QStringLiteral("CITY"));
    // The grouped column leaves the header. Visible column names join the declaration name
    // "tvTest" with the field.
    EXPECT_FALSE(view.visibleColumnNames().contains(QStringLiteral("tvTestCITY")));
    // Penang's two rows and Ipoh's one give two top-level group rows, and the first one is
    // captioned for Ipoh.
    EXPECT_EQ(view.tree()->rowCount(), 2);
    EXPECT_EQ(view.tree()->index(0, 0).data().toString(), QStringLiteral("City : Ipoh"));
    // Another view's columns are not taken.
    GridView other(decl);
    // other is a distinct view built from the same decl, so the box refuses its column and
    // grouping keeps one entry.
    std::unique_ptr<QMimeData> foreign(GridColumnMime::create(&other, 1, QStringLiteral("header")));
    dropOn(box, foreign.get(), QPoint(10, 5));
    EXPECT_EQ(view.grouping().size(), 1);
    view.ungroup(QStringLiteral("CITY"));
    EXPECT_TRUE(view.visibleColumnNames().contains(QStringLiteral("tvTestCITY")));
}

TEST_F(GridViewTest, CustomDrawAndActionCells)
{
    const QColor navy(0, 0, 128), light(217, 234, 247);
    GridColumnDecl action = actionColumn(QStringLiteral("tvTestAction"), QStringLiteral("Action"));
    // onDraw only paints the action column, while decl.onCustomDraw below runs for the grid's
    // cells and can read other fields of the same row.
    action.onDraw = [&](GridCellDraw &c) {
        c.background = light;
        c.text = QStringLiteral("<Click here>");
        c.bold = true;
    };
    QList<int> clicked;
    action.onButtonClick = [&](GridView &, int row) {
        clicked << row;
    };
    decl.columns << action;
    decl.onCustomDraw = [&](GridCellDraw &c) {
        if (c.value(QStringLiteral("KEYID")).toInt() <= 1000) {
            c.textColor = navy;
            c.bold = true;
        }
    };
    GridView view(decl);
    show(view);
    QTreeView *tree = view.treeView();
    const int actionColumn = view.column(QStringLiteral("tvTestAction"))->index();
    // The background is sampled 2 px inside the top-left corner of row 1's action cell, away from
    // the cell edge.
    const QRect cell = tree->visualRect(tree->model()->index(1, actionColumn));
    const QImage image = tree->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(cell.left() + 2, cell.top() + 2), light);
    int navyPixels = 0;
    // Navy is the text colour, so counting exact navy pixels over row 0's NAME cell (KEYID 1000)
    // finds the glyphs wherever they fall; a single sample point could miss them.
    const QRect nameCell = tree->visualRect(tree->model()->index(0, 1));
    for (int x = nameCell.left(); x < nameCell.right(); ++x)
        for (int y = nameCell.top(); y < nameCell.bottom(); ++y)
            navyPixels += image.pixelColor(x, y) == navy;
    EXPECT_GT(navyPixels, 10); // KEYID 1000 is drawn navy

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(clicked.isEmpty()) << "action cells act only where editing is allowed";
    view.setEditable(true);
    // Once editing is allowed, the callback gets row 1 and the click also moves the focused row
    // there.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clicked, QList<int>({1}));
    EXPECT_EQ(view.focusedRow(), 1);
}

TEST_F(GridViewTest, InPlaceEditorsOnlyWhereEditingIsAllowed)
{
    // AMOUNT, column 3, is read-only in the declaration; editability needs both the view's flag
    // and the column's.
    decl.columns[3].readOnly = true;
    GridView view(decl);
    show(view);
    QTreeView *tree = view.treeView();
    const QModelIndex name = tree->model()->index(0, 1);
    tree->setCurrentIndex(name);
    // The view is not yet editable, so edit() must leave no editor widget on the cell.
    tree->edit(name);
    EXPECT_EQ(tree->indexWidget(name), nullptr);
    EXPECT_FALSE(view.canEditCell(view.column(QStringLiteral("NAME"))));
    view.setEditable(true);
    EXPECT_TRUE(view.canEditCell(view.column(QStringLiteral("NAME"))));
    EXPECT_FALSE(view.canEditCell(view.column(QStringLiteral("AMOUNT")))); // read only
    view.column(QStringLiteral("AMOUNT"))->setReadOnly(false);
    EXPECT_TRUE(view.canEditCell(view.column(QStringLiteral("AMOUNT"))));
    // The navigator on a plain model inserts and deletes its rows.
    view.setInsertAllowed(true);
    view.setDeleteAllowed(true);
    // Insert adds a row to the plain model (3 to 4 rows) and focuses it as row 3. Delete then
    // removes that focused row.
    view.navigatorClick(NavigatorButton::Insert);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(view.focusedRow(), 3);
    view.navigatorClick(NavigatorButton::Delete);
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(GridViewTest, PopupFieldStartsEachOpeningFromCancelAndItsCloseQueryCanKeepItOpen)
{
    QWidget form;
    auto *panel = new QLineEdit(&form);
    panel->hide();
    PopupField field;
    field.setPanel(panel);
    QList<PopupResult> opened, queried;
    bool allow = false;
    // Records the popup's result as each opening begins, to show that every opening starts from
    // Cancel.
    field.onPopup = [&](PopupField &) {
        opened << GridPopup::active()->result();
    };
    // The close query's return value decides the close: false keeps the popup open.
    field.onCloseQuery = [&](PopupField &, PopupResult r) {
        queried << r;
        return allow;
    };
    field.resize(200, 24);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.openPopup();
    ASSERT_NE(GridPopup::active(), nullptr);
    // The first Ok is refused and the second is allowed. The reopening then starts at Cancel, not
    // the previous Ok, which gives three queries: Ok, Ok, Cancel.
    GridPopup::closeWith(panel, PopupResult::Ok);
    EXPECT_NE(GridPopup::active(), nullptr) << "the close query refused";
    allow = true;
    GridPopup::closeWith(panel, PopupResult::Ok);
    EXPECT_EQ(GridPopup::active(), nullptr);
    field.openPopup();
    EXPECT_EQ(GridPopup::active()->result(), PopupResult::Cancel);
    GridPopup::closeWith(panel, PopupResult::Cancel);
    EXPECT_EQ(opened, QList<PopupResult>({PopupResult::Cancel, PopupResult::Cancel}));
    EXPECT_EQ(queried, QList<PopupResult>({PopupResult::Ok, PopupResult::Ok, PopupResult::Cancel}));
    // After closing, the panel is back under its own parent and can be given to a popup again.
    EXPECT_EQ(panel->parentWidget(), &form);
}

TEST_F(GridViewTest, EllipsisButtonOfTheFocusedRowCallsBack)
{
    // NAME gets an ellipsis editor, and decl.editable turns editing on from the start.
    decl.columns[1].editor = EditorKind::Ellipsis;
    QList<int> clicked;
    decl.columns[1].onButtonClick = [&](GridView &, int row) {
        clicked << row;
    };
    decl.editable = true;
    GridView view(decl);
    show(view);
    QTreeView *tree = view.treeView();
    view.setFocusedRow(2);
    QApplication::processEvents();
    const QRect cell = tree->visualRect(tree->model()->index(2, 1));
    // 5 px inside the right edge of the focused row's NAME cell hits the button. 5 px inside the
    // left edge hits the text and must not call back.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(cell.right() - 5, cell.center().y()));
    EXPECT_EQ(clicked, QList<int>({2}));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 5, cell.center().y()));
    EXPECT_EQ(clicked.size(), 1) << "the text part of the cell is no button";
    view.column(QStringLiteral("NAME"))->setReadOnly(true);
    // Once the column is read-only, even a direct clickCellButton gives no callback.
    view.clickCellButton(view.column(QStringLiteral("NAME")), 2);
    EXPECT_EQ(clicked.size(), 1);
}

TEST_F(GridViewTest, AColumnIsNeverNarrowerThanItsFooterAndTheFooterHintsItsText)
{
    // The sum 10+20+30 in the "###,###,##0.00" format gives "Total Amount Received: 60.00".
    decl.footer = {
        GridSummaryDecl {SummaryKind::Sum, QStringLiteral("AMOUNT"),
                         QStringLiteral("Total Amount Received: ###,###,##0.00")},
        GridSummaryDecl {SummaryKind::Count, QStringLiteral("NAME"), QStringLiteral("Line(s): 0")}};
    GridView view(decl);
    show(view);
    view.resize(300, 300); // narrow: the columns' shares of the width cut the total off
    const int amount = view.column(QStringLiteral("AMOUNT"))->index();
    auto *bar = view.findChild<GridFooterBar *>();
    ASSERT_TRUE(bar);
    const QString text = bar->cellText(amount);
    ASSERT_EQ(text, QStringLiteral("Total Amount Received: 60.00"));
    QTest::qWait(50); // the columns are fitted once the size has settled
    // The fitted AMOUNT section must hold the footer text plus 6 px.
    EXPECT_GE(view.header()->sectionSize(amount), bar->fontMetrics().horizontalAdvance(text) + 6);
    // The name column still gets the rest of the width.
    EXPECT_GT(view.header()->sectionSize(view.column(QStringLiteral("NAME"))->index()), 20);

    // A total that grows widens its column again.
    model.setData(model.index(0, 3), 1234567.0);
    const QString grown = bar->cellText(amount);
    ASSERT_EQ(grown, QStringLiteral("Total Amount Received: 1,234,617.00"));
    QTest::qWait(50);
    EXPECT_GE(view.header()->sectionSize(amount), bar->fontMetrics().horizontalAdvance(grown) + 6);

    // Hovering a summary shows its whole text.
    const int x = view.header()->sectionViewportPosition(amount) + 10
        + view.treeView()->viewport()->mapTo(&view, QPoint(0, 0)).x()
        - bar->mapTo(&view, QPoint(0, 0)).x();
    // Sending a ToolTip help event directly shows the tip without waiting for a hover delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(x, 5), bar->mapToGlobal(QPoint(x, 5)));
    QApplication::sendEvent(bar, &help);
    EXPECT_EQ(QToolTip::text(), grown);
}

// A popup lies fully on the screen of its anchor: below it, else above it, moved in from the
// right and left edges, and no larger than the screen.
TEST(GridPopupPlacement, FullyOnTheScreenOfTheAnchor)
{
    const QRect screen(0, 0, 1280, 900);
    const QRect second(1280, 0, 1024, 768); // a screen to the right of the first
    struct Case
    {
        const char *what;
        QSize size;
        QRect anchor, avail, expected;
    };
    // Traced cases: right edge x=1200+300 > 1280 moves in to 980. Bottom: below would end at
    // 820+200 > 900, so the popup goes above at 800-200=600. Height 880 fits neither below nor
    // above, so it is pushed up to 900-880=20. Oversize is cut to the screen. x=-50 moves in to 0.
    // On the second screen, 720+200 > 768 puts it above at 500, and x 1250 moves in to 1280.
    const Case cases[] = {
        {"room below", {300, 200}, {100, 100, 80, 20}, screen, {100, 120, 300, 200}},
        {"at the right edge", {300, 200}, {1200, 100, 80, 20}, screen, {980, 120, 300, 200}},
        {"at the bottom: above", {300, 200}, {100, 800, 80, 20}, screen, {100, 600, 300, 200}},
        {"no room below or above", {300, 880}, {100, 400, 80, 20}, screen, {100, 20, 300, 880}},
        {"larger than the screen", {1500, 1000}, {100, 400, 80, 20}, screen, {0, 0, 1280, 900}},
        {"cell partly off the left", {300, 200}, {-50, 100, 80, 20}, screen, {0, 120, 300, 200}},
        {"second screen", {300, 200}, {1250, 700, 80, 20}, second, {1280, 500, 300, 200}},
    };
    for (const Case &c : cases) {
        const QRect r = GridPopup::placement(c.size, c.anchor, c.avail);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_TRUE(c.avail.contains(r)) << c.what;
    }
}

TEST_F(GridViewTest, APopupInTheScreensCornerOpensFullyOnTheScreen)
{
    QWidget form;
    auto *panel = new QWidget(&form);
    panel->setMinimumSize(420, 320);
    panel->hide();
    PopupField field;
    field.setPanel(panel);
    field.resize(200, 24);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    const QRect avail = field.screen()->availableGeometry();
    // Puts the field so that its 200 px width runs past the right edge and it sits 20 px from the
    // bottom; the 420×320 panel fits neither below nor to the right.
    field.move(avail.right() - 150, avail.bottom() - 20); // the field's end is off the screen
    QApplication::processEvents();
    field.openPopup();
    GridPopup *popup = GridPopup::active();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(avail.contains(popup->frameGeometry()))
        << "popup at " << popup->x() << "," << popup->y() << " size " << popup->width() << "x"
        << popup->height();
    EXPECT_GE(popup->width(), 420);
    GridPopup::closeWith(panel, PopupResult::Cancel);

    // A field at the right edge of a window the popup fits in: the popup stays inside it.
    QWidget window;
    window.resize(600, 400);
    PopupField inner(&window);
    inner.setPanel(panel);
    // The field spans x 480 to 590 of a 600 px wide window. The same panel is reused, since the
    // earlier close gave it back to form.
    inner.setGeometry(480, 100, 110, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(avail.topLeft() + QPoint(20, 20));
    QApplication::processEvents();
    inner.openPopup();
    popup = GridPopup::active();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(window.frameGeometry().contains(popup->frameGeometry()))
        << "popup at " << popup->x() << "," << popup->y() << " window at " << window.x() << ","
        << window.y();
    GridPopup::closeWith(panel, PopupResult::Cancel);
}

TEST_F(GridViewTest, ClosingAWindowWithAViewLeavesNoCallIntoItsHalfDestroyedRows)
{
    // As a main window closes a view: the window goes, and with it the view, its tree and the
    // tree's viewport, whose last events (hide, child removal) arrive while the tree around it
    // is already being torn down. The sanitizer build (scripts/sanitize.sh) stops on any call
    // into that half-destroyed tree; here the clicks and resizes before must still be seen.
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    auto *view = new GridView(decl, window);
    layout->addWidget(view);
    int activations = 0;
    // Counts the view's activated signals, so that a stray activation during teardown would raise
    // the count past one.
    QObject::connect(view, &GridLevel::activated, [&activations] { ++activations; });
    window->resize(500, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QPointer<QWidget> viewport = view->treeView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(activations, 1);
    window->resize(600, 320);
    QApplication::processEvents();
    window->close();
    delete window;
    EXPECT_TRUE(viewport.isNull());
    EXPECT_EQ(activations, 1);
}
