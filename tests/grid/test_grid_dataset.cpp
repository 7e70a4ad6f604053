// Grid views over real datasets: summaries, master-detail levels, the focused level, the
// navigator, posting when leaving a row, and rows fetched in slices.
#include "tests/grid/griddbfixture.h"

#include "shell/grid/gridfilterproxy.h"

#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>

using namespace kx;
using kx::test::GridDbTest;

namespace {

// The group footer row of a top-level group with the given value.
QModelIndex groupFooter(GridView *view, const QString &value)
{
    // Only top-level groups are searched, and the footer is taken as the group's last child, so
    // this expects footers to be shown.
    GridGroupProxy *tree = view->tree();
    for (int g = 0; g < tree->rowCount(); ++g) {
        const QModelIndex group = tree->index(g, 0);
        if (group.data(GridRole::GroupValue).toString() == value)
            return tree->index(tree->rowCount(group) - 1, 0, group);
    }
    // An invalid index when no group has the value.
    return QModelIndex();
}

QString cell(const QModelIndex &row, GridView *view, const QString &field)
{
    // The column is found by field name, so a moved column is still read correctly.
    return row.siblingAtColumn(view->column(field)->index()).data().toString();
}

} // namespace

TEST_F(GridDbTest, FooterAndGroupSummariesFollowTheFilter)
{
    buildGrid();
    EXPECT_EQ(master->rowCount(), 5);
    // Five customers; Delta's NULL amount is counted as a line but adds nothing to the sum.
    EXPECT_EQ(master->footerText(0), QStringLiteral("Line(s): 5"));
    EXPECT_EQ(master->footerText(1), QStringLiteral("Total Amt: 1,350.75"));
    // The terms column shows the dataset's value through its own format.
    EXPECT_EQ(master->tree()->index(1, master->column(QStringLiteral("TERMS"))->index()).data(),
              QStringLiteral("C.O.D"));

    master->groupBy(QStringLiteral("GROUPING"));
    ASSERT_EQ(master->tree()->rowCount(), 2);
    // A group row reads "caption : value".
    EXPECT_EQ(master->tree()->index(0, 0).data().toString(), QStringLiteral("Grouping : RETAIL"));
    QModelIndex retail = groupFooter(master, QStringLiteral("RETAIL"));
    // RETAIL holds Alpha, Gamma and Epsilon: 100.50 + 1000.25 + 50 = 1,150.75.
    EXPECT_EQ(cell(retail, master, QStringLiteral("CUSTOMERNAME")), QStringLiteral("Line(s): 3"));
    EXPECT_EQ(cell(retail, master, QStringLiteral("AMOUNT")),
              QStringLiteral("Total Amt: 1,150.75"));
    QModelIndex wholesale = groupFooter(master, QStringLiteral("WHOLESALE"));
    // WHOLESALE is Beta's 200 plus Delta's NULL.
    EXPECT_EQ(cell(wholesale, master, QStringLiteral("AMOUNT")),
              QStringLiteral("Total Amt: 200.00"));

    // ">100" keeps Alpha 100.50, Beta 200 and Gamma 1000.25, giving 1,300.75; Epsilon's 50 and
    // Delta's NULL drop out.
    master->setFilterText(QStringLiteral("AMOUNT"), QStringLiteral(">100"));
    EXPECT_EQ(master->footerText(0), QStringLiteral("Line(s): 3"));
    EXPECT_EQ(master->footerText(1), QStringLiteral("Total Amt: 1,300.75"));
    retail = groupFooter(master, QStringLiteral("RETAIL"));
    // RETAIL keeps Alpha and Gamma: 100.50 + 1000.25 = 1,100.75.
    EXPECT_EQ(cell(retail, master, QStringLiteral("CUSTOMERNAME")), QStringLiteral("Line(s): 2"));
    EXPECT_EQ(cell(retail, master, QStringLiteral("AMOUNT")),
              QStringLiteral("Total Amt: 1,100.75"));
    EXPECT_EQ(master->filterDescription(), QStringLiteral("[Amount] > 100"));

    // An edited amount counts at once.
    dm.dtMainHdr->setCurrentRow(0);
    // Alpha goes from 100.50 to 150.5, still over 100: 150.5 + 200 + 1000.25 = 1,350.75 before any
    // post.
    dm.dtMainHdr->setValue(QStringLiteral("AMOUNT"), 150.5);
    EXPECT_EQ(master->footerText(1), QStringLiteral("Total Amt: 1,350.75"));
}

TEST_F(GridDbTest, DetailRowsAreThoseOfTheFocusedMasterRow)
{
    buildGrid();
    ASSERT_TRUE(master->setFocusedRow(0)); // KEYID 1
    EXPECT_EQ(texts(orders, QStringLiteral("ITEM")), QStringList({"bolt", "nut"}));
    // bolt 5 + nut 7 = 12.
    EXPECT_EQ(orders->footerText(1), QStringLiteral("Qty: 12"));
    EXPECT_EQ(texts(payments, QStringLiteral("PAID")), QStringList({"80"}));
    // Row 1 is Beta, KEYID 2, which has no orders; an empty footer still shows its format with 0.
    ASSERT_TRUE(master->setFocusedRow(1)); // no orders
    EXPECT_EQ(orders->rowCount(), 0);
    EXPECT_EQ(orders->footerText(0), QStringLiteral("Line(s): 0"));
    ASSERT_TRUE(master->setFocusedRow(2)); // KEYID 3
    EXPECT_EQ(texts(orders, QStringLiteral("ITEM")), QStringList({"gear"}));
    // Gamma's payments: 500 + 250.5 = 750.50.
    EXPECT_EQ(payments->footerText(0), QStringLiteral("Paid: 750.50"));
    // The grid and the datasets follow each other.
    EXPECT_EQ(dm.dtMainHdr->currentRow(), 2);
    EXPECT_EQ(dm.dtCoreDet->value(QStringLiteral("ITEM")).toString(), QStringLiteral("gear"));
    // Moving the dataset moves the grid's focus the other way round.
    dm.dtMainHdr->setCurrentRow(0);
    EXPECT_EQ(master->focusedRow(), 0);
    EXPECT_EQ(orders->rowCount(), 2);
    // Sorting and filtering the master keep the link.
    master->sortBy(QStringLiteral("CUSTOMERNAME"), Qt::DescendingOrder);
    EXPECT_EQ(master->focusedRow(), 0);
    EXPECT_EQ(orders->rowCount(), 2);
    // The filter leaves only Gamma, and the focus and the detail rows follow it.
    master->setFilterText(QStringLiteral("CUSTOMERNAME"), QStringLiteral("gamma"));
    EXPECT_EQ(master->focusedValue(QStringLiteral("KEYID")).toInt(), 3);
    EXPECT_EQ(texts(orders, QStringLiteral("ITEM")), QStringList({"gear"}));
}

TEST_F(GridDbTest, FocusedLevelChangesAreSignalled)
{
    buildGrid();
    GridViewDecl other;
    other.name = QStringLiteral("tvOther");
    other.columns = {shownColumn(QStringLiteral("ITEM"))};
    other.model = dm.dtCoreDet->model();
    // A second top-level view over the orders dataset's model.
    GridView *otherView = grid->addView(other);
    showGrid();
    EXPECT_EQ(grid->focusedLevel(), master);
    EXPECT_EQ(grid->detailTabs(master)->count(), 2);

    QSignalSpy spy(grid.get(), &Grid::focusedLevelChanged);
    master->setFocusedRow(0);
    QTreeView *rows = orders->treeView();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(rows->model()->index(0, 0)).center());
    ASSERT_EQ(spy.count(), 1);
    // The signal gives the new level first, then the old one.
    EXPECT_EQ(spy[0][0].value<GridLevel *>(), orders);
    EXPECT_EQ(spy[0][1].value<GridLevel *>(), master);
    EXPECT_EQ(grid->focusedLevel(), orders);
    EXPECT_TRUE(orders->isDetail());

    // Choosing the other tab focuses its level.
    QTabWidget *tabs = grid->detailTabs(master);
    // Tab 1 is Payments.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].value<GridLevel *>(), payments);
    EXPECT_EQ(spy[1][1].value<GridLevel *>(), orders);

    // Making another view the active one focuses it, as the main window does when it switches.
    grid->setActiveView(otherView);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[2][0].value<GridLevel *>(), otherView);
    EXPECT_EQ(spy[2][1].value<GridLevel *>(), payments);
    // A level of a view that is not showing cannot take the focus.
    grid->setFocusedLevel(orders);
    EXPECT_EQ(grid->focusedLevel(), otherView);
}

TEST_F(GridDbTest, NavigatorInsertTakesTheMasterKeyAndCanBeIntercepted)
{
    buildGrid();
    // Both the edit right and the insert right are needed for Insert to act.
    orders->setEditable(true);
    orders->setInsertAllowed(true);
    master->setFocusedRow(2); // KEYID 3
    orders->navigatorClick(NavigatorButton::Insert);
    ASSERT_EQ(dm.dtCoreDet->state(), Dataset::State::Insert);
    // The new row takes the focused master's KEYID through the view's detailKeyField.
    EXPECT_EQ(dm.dtCoreDet->value(QStringLiteral("FKEYID")).toInt(), 3);
    // Gamma's "gear" plus the new row.
    EXPECT_EQ(orders->rowCount(), 2); // the new row shows under its master at once
    EXPECT_EQ(orders->focusedRow(), dm.dtCoreDet->currentRow());
    dm.dtCoreDet->setValue(QStringLiteral("ITEM"), QStringLiteral("cog"));
    orders->navigatorClick(NavigatorButton::Post);
    // gear and the posted cog.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE FKEYID=3")).toInt(), 2);

    // A screen that does the insert itself suppresses the grid's own.
    QList<NavigatorButton> seen;
    // Returning true means the screen handled the button; false lets the grid carry out its own
    // action.
    orders->setNavigatorInterceptor([&](GridView &, NavigatorButton b) {
        seen << b;
        if (b != NavigatorButton::Insert)
            return false;
        dm.dtCoreDet->append();
        dm.dtCoreDet->setValue(QStringLiteral("FKEYID"), 3);
        dm.dtCoreDet->setValue(QStringLiteral("ITEM"), QStringLiteral("own"));
        return true;
    });
    const int before = dm.dtCoreDet->recordCount();
    orders->navigatorClick(NavigatorButton::Insert);
    EXPECT_EQ(dm.dtCoreDet->recordCount(), before + 1);
    EXPECT_EQ(dm.dtCoreDet->value(QStringLiteral("ITEM")).toString(), QStringLiteral("own"));
    // Cancel is passed on, so the grid cancels the appended row.
    orders->navigatorClick(NavigatorButton::Cancel); // not intercepted: cancels the row
    EXPECT_EQ(seen, QList<NavigatorButton>({NavigatorButton::Insert, NavigatorButton::Cancel}));
    EXPECT_EQ(dm.dtCoreDet->recordCount(), before);
    EXPECT_EQ(orders->rowCount(), 2);

    // Without the right to insert, the button does nothing and is not offered.
    orders->setInsertAllowed(false);
    EXPECT_FALSE(orders->isNavigatorButtonEnabled(NavigatorButton::Insert));
    orders->navigatorClick(NavigatorButton::Insert);
    // The interceptor is not even called for a button that is not allowed.
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(GridDbTest, LeavingARowThatCannotBePostedKeepsItAndShowsTheDatabaseError)
{
    buildGrid();
    master->setEditable(true);
    master->setFocusedRow(0);
    const QModelIndex amount
        = master->tree()->index(0, master->column(QStringLiteral("AMOUNT"))->index());
    // setData succeeds because only the dataset's buffer changes. The table's CHECK (AMOUNT >= 0)
    // is met only when the post is made on leaving the row.
    ASSERT_TRUE(master->tree()->setData(amount, -5.0)); // the table refuses negative amounts
    EXPECT_EQ(dm.dtMainHdr->state(), Dataset::State::Edit);
    master->setFocusedRow(1);
    QApplication::processEvents();
    ASSERT_EQ(prompter.errors().size(), 1);
    // The failed post keeps the dataset and the grid on row 0, still in Edit.
    EXPECT_EQ(dm.dtMainHdr->currentRow(), 0);
    EXPECT_EQ(master->focusedRow(), 0);
    EXPECT_EQ(dm.dtMainHdr->state(), Dataset::State::Edit);
    master->navigatorClick(NavigatorButton::Cancel);
    EXPECT_EQ(dm.dtMainHdr->state(), Dataset::State::Browse);
    // Cancel restores Alpha's 100.50, so the total is back to 1,350.75.
    EXPECT_EQ(master->footerText(1), QStringLiteral("Total Amt: 1,350.75"));
}

TEST_F(GridDbTest, RowsArriveInSlicesAndAreSortedOnceAllAreIn)
{
    // With two rows per fetch, five customers arrive in batches of 2, 2 and 1. The view is built
    // before the dataset opens, so it sees them arrive.
    dm.dtMainHdr->setFetchBatchSize(2);
    GridViewDecl decl = customerDecl();
    decl.details.clear();
    decl.sortBy = {GridSortDecl {QStringLiteral("AMOUNT"), Qt::DescendingOrder}};
    GridView view(decl);
    openCustomers();
    EXPECT_LT(view.rowCount(), 5); // the first batch shows at once
    EXPECT_TRUE(view.isFetching());
    ASSERT_TRUE(waitFor([&] { return !view.isFetching() && view.rowCount() == 5; }));
    // The sort is applied once all rows are in: Gamma's 1000.25 comes first.
    ASSERT_TRUE(waitFor([&] {
        return texts(&view, QStringLiteral("CUSTOMERNAME")).value(0)
            == QStringLiteral("Gamma Works");
    }));
    // Delta's NULL amount comes last in descending order.
    EXPECT_EQ(texts(&view, QStringLiteral("CUSTOMERNAME")).last(), QStringLiteral("Delta Metals"));
    EXPECT_EQ(view.footerText(1), QStringLiteral("Total Amt: 1,350.75"));
}
