// Arranging a grid view over a real dataset: the column chooser, layout files, popup cells, and
// screenshots of a grouped view and of a master with two detail tabs.
#include "tests/grid/griddbfixture.h"

#include "shell/grid/columnchooser.h"
#include "shell/grid/gridcolumnmime.h"
#include "shell/grid/gridfooterbar.h"
#include "shell/grid/gridheader.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridstyles.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

using namespace kx;
using kx::test::GridDbTest;

namespace {

// Delivers a dragged column to a drop target the way a drag and drop ends.
void dropColumn(
    QWidget *target, GridView *view, GridColumn *column, const QString &origin, QPoint pos)
{
    // The mime data carries the view, the column's index and where the drag began; these tests use
    // the origins "header" and "chooser". The unique_ptr keeps it alive through both events and
    // frees it after them.
    std::unique_ptr<QMimeData> mime(GridColumnMime::create(view, column->index(), origin));
    // The enter event goes first so the target can accept the drag before the drop arrives, as in
    // a real drag.
    QDragEnterEvent enter(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(pos), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

int colourCount(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

TEST_F(GridDbTest, ChooserOffersHiddenColumnsAndTakesHeadersToHide)
{
    buildGrid();
    showGrid();
    // "never" columns are not offered.
    EXPECT_EQ(master->chooserColumnNames(), QStringList({"tvCustomerEMAIL"}));
    master->showColumnChooser();
    ColumnChooser *chooser = master->columnChooser();
    EXPECT_EQ(chooser->captions(), QStringList({"Email"}));

    GridColumn *terms = master->column(QStringLiteral("TERMS"));
    // A column dragged from the header onto the chooser's list is hidden and its caption joins the
    // list.
    dropColumn(chooser->list()->viewport(), master, terms, QStringLiteral("header"), QPoint(5, 5));
    EXPECT_FALSE(terms->isVisible());
    EXPECT_EQ(chooser->captions(), QStringList({"Email", "Terms"}));
    EXPECT_FALSE(master->visibleColumnNames().contains(QStringLiteral("tvCustomerTERMS")));

    // Email dragged from the chooser onto the left half of the second header.
    GridHeader *header = master->header();
    const int contact = master->column(QStringLiteral("CONTACT"))->index();
    // The point lies 3 pixels into CONTACT's section, in its left half, so EMAIL is placed before
    // CONTACT and not after it.
    const QPoint at(header->sectionViewportPosition(contact) + 3, 5);
    dropColumn(header->viewport(), master, master->column(QStringLiteral("EMAIL")),
               QStringLiteral("chooser"), at);
    // TERMS, hidden above, stays out; EMAIL now sits between the name and the contact.
    EXPECT_EQ(master->visibleColumnNames(),
              QStringList({"tvCustomerCUSTOMERNAME", "tvCustomerEMAIL", "tvCustomerCONTACT",
                           "tvCustomerGROUPING", "tvCustomerAMOUNT"}));
    EXPECT_EQ(chooser->captions(), QStringList({"Terms"}));

    // A "never" column cannot be shown, whatever is dropped.
    dropColumn(header->viewport(), master, master->column(QStringLiteral("KEYID")),
               QStringLiteral("chooser"), at);
    EXPECT_FALSE(master->visibleColumnNames().contains(QStringLiteral("tvCustomerKEYID")));
}

TEST_F(GridDbTest, LayoutFileBringsBackColumnsSortingAndGroupingButNotTheFilter)
{
    buildGrid();
    // Each kind of change the layout file records is made here. The filter "alpha" leaves Alpha
    // Trading alone.
    master->setColumnVisible(master->column(QStringLiteral("TERMS")), false);
    master->moveColumn(master->column(QStringLiteral("AMOUNT")), 0);
    master->sortBy(QStringLiteral("CONTACT"), Qt::DescendingOrder);
    master->groupBy(QStringLiteral("GROUPING"));
    master->setColumnWidth(master->column(QStringLiteral("CONTACT")), 222);
    master->setFilterText(QStringLiteral("CUSTOMERNAME"), QStringLiteral("alpha"));
    ASSERT_EQ(master->rowCount(), 1);
    // With no argument the file is named after the view and written to the application folder
    // SetUp chose.
    ASSERT_TRUE(master->storeLayout());
    EXPECT_TRUE(QFileInfo::exists(QDir(db.folder()).filePath(QStringLiteral("tvCustomer.lyt"))));
    GridLayout stored;
    QString error;
    ASSERT_TRUE(GridLayoutFile::read(master->layoutFileName(), &stored, &error));
    ASSERT_EQ(stored.filter.size(), 1); // the filter is kept in the file...
    EXPECT_EQ(stored.summaries.size(), 2);

    // ...but a new widget loading the file takes only columns, sorting and grouping.
    GridViewDecl decl = customerDecl();
    decl.details.clear();
    // Same view name, hence the same layout file, but without detail views.
    GridView fresh(decl);
    fresh.resize(800, 300);
    ASSERT_TRUE(fresh.loadLayout());
    EXPECT_FALSE(fresh.column(QStringLiteral("TERMS"))->isVisible());
    // GROUPING is missing from the visible names while the view is grouped by it; AMOUNT is first,
    // as moved.
    EXPECT_EQ(fresh.visibleColumnNames(),
              QStringList({"tvCustomerAMOUNT", "tvCustomerCUSTOMERNAME", "tvCustomerCONTACT"}));
    ASSERT_EQ(fresh.sorting().size(), 1);
    EXPECT_EQ(fresh.sorting()[0].field, QStringLiteral("CONTACT"));
    EXPECT_EQ(fresh.sorting()[0].order, Qt::DescendingOrder);
    ASSERT_EQ(fresh.grouping().size(), 1);
    EXPECT_EQ(fresh.grouping()[0].field, QStringLiteral("GROUPING"));
    EXPECT_TRUE(fresh.filterText(QStringLiteral("CUSTOMERNAME")).isEmpty());
    // All five rows show because the stored filter is not applied.
    EXPECT_EQ(fresh.rowCount(), 5);
    // Widths are compared by position in the layout; position 1 is the contact column here.
    EXPECT_EQ(fresh.currentLayout().columns[1].width, 222); // the contact column's width
    EXPECT_TRUE(prompter.shown.isEmpty());

    // The designed layout comes back on request; a missing file leaves it, silently.
    fresh.restoreDesignedLayout();
    EXPECT_TRUE(fresh.column(QStringLiteral("TERMS"))->isVisible());
    EXPECT_TRUE(fresh.grouping().isEmpty());
    QFile::remove(master->layoutFileName());
    // A missing file returns false, changes nothing and shows no message.
    EXPECT_FALSE(fresh.loadLayout());
    EXPECT_TRUE(fresh.column(QStringLiteral("TERMS"))->isVisible());
    EXPECT_TRUE(prompter.shown.isEmpty());

    // A file that cannot be written reports why.
    const QString blocked = QDir(db.folder()).filePath(QStringLiteral("no-such-folder/x.lyt"));
    EXPECT_FALSE(master->storeLayout(blocked));
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.errors()[0].contains(QStringLiteral("x.lyt")));
}

TEST_F(GridDbTest, PopupCellResetsItsResultToCancelOnEachOpening)
{
    // The panel lives on a form of its own, as the popup-panel form's panels do.
    QWidget form;
    auto *panel = new QWidget(&form);
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("End Process"), panel));
    auto *ok = new QPushButton(QStringLiteral("OK"), panel);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // closeWith ends whichever popup holds the panel, giving it the result.
    QObject::connect(ok, &QPushButton::clicked, panel,
                     [panel] { GridPopup::closeWith(panel, PopupResult::Ok); });
    QObject::connect(cancel, &QPushButton::clicked, panel,
                     [panel] { GridPopup::closeWith(panel, PopupResult::Cancel); });
    // The panel stays hidden on its form until a popup takes it.
    panel->hide();

    QList<PopupResult> atOpening, atClosing;
    QList<int> rows;
    GridViewDecl decl = customerDecl();
    decl.details.clear();
    GridColumnDecl action
        = actionColumn(QStringLiteral("tvCustomerEndProcess"), QStringLiteral("End Process"));
    action.popupPanel = panel;
    action.onPopup = [&](GridPopupEvent &e) {
        // Both the event's result and the active popup's result are recorded, so each opening adds
        // two entries.
        atOpening << e.result << GridPopup::active()->result();
        rows << e.row;
    };
    action.onCloseQuery = [&](GridPopupEvent &e) {
        atClosing << e.result;
    };
    action.canOpen = [](const GridView &v, int row) {
        // Only RETAIL rows open: row 0 (Alpha) and row 2 (Gamma), not row 1 (Beta).
        return v.value(row, QStringLiteral("GROUPING")).toString() == QLatin1String("RETAIL");
    };
    decl.columns << action;
    // decl.model was already taken from dtMainHdr; opening it here fills the view built next.
    openCustomers();
    GridView view(decl);
    view.resize(700, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    GridColumn *col = view.column(QStringLiteral("tvCustomerEndProcess"));

    view.clickCellButton(col, 0);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_EQ(GridPopup::active(), nullptr) << "a view that may not be edited opens nothing";
    view.setEditable(true);
    view.clickCellButton(col, 0);
    ASSERT_NE(GridPopup::active(), nullptr);
    // The panel's window is now the popup, so it was moved into it.
    EXPECT_EQ(panel->window(), GridPopup::active());
    QSignalSpy closed(&view, &GridView::popupClosed);
    ok->click();
    EXPECT_EQ(atClosing, QList<PopupResult>({PopupResult::Ok}));
    ASSERT_EQ(closed.count(), 1);
    // The third argument of popupClosed carries the result.
    EXPECT_EQ(closed[0][2].value<PopupResult>(), PopupResult::Ok);
    EXPECT_EQ(panel->parentWidget(), &form); // given back to its form, hidden
    EXPECT_TRUE(panel->isHidden());

    view.clickCellButton(col, 2); // the next opening starts from Cancel again
    ASSERT_NE(GridPopup::active(), nullptr);
    // Escape closes this opening with Cancel, as atClosing shows.
    QTest::keyClick(cancel, Qt::Key_Escape);
    // Two openings, each recording two Cancels, show the result is reset before every opening and
    // not left at the earlier Ok.
    EXPECT_EQ(atOpening,
              QList<PopupResult>({PopupResult::Cancel, PopupResult::Cancel, PopupResult::Cancel,
                                  PopupResult::Cancel}));
    EXPECT_EQ(atClosing, QList<PopupResult>({PopupResult::Ok, PopupResult::Cancel}));
    EXPECT_EQ(rows, QList<int>({0, 2}));
    // Opening the cell's popup moved the focus to its row.
    EXPECT_EQ(view.focusedRow(), 2);

    // canOpen refuses the row, so no popup appears and onPopup is not called.
    view.clickCellButton(col, 1); // a WHOLESALE row: the cell does not open
    EXPECT_EQ(GridPopup::active(), nullptr);
    EXPECT_EQ(rows.size(), 2);
}

TEST_F(GridDbTest, ScreenshotsOfAGroupedViewAndOfAMasterWithTwoDetailTabs)
{
    buildGrid();
    master->groupBy(QStringLiteral("GROUPING"));
    master->expandAll();
    // Beta and Epsilon have TERMS 0 and are drawn in red.
    master->column(QStringLiteral("TERMS"))->decl().onDraw = [](GridCellDraw &c) {
        if (c.value(QStringLiteral("TERMS")).toInt() == 0)
            c.textColor = Qt::red;
    };
    // The tabs are hidden so the grouped shot shows only the master.
    grid->detailTabs(master)->hide();
    showGrid();
    QTest::qWait(50);
    const QImage grouped = grid->grab().toImage();
    keepShot(grouped, QStringLiteral("grid-grouped.png"));
    const GridStyleSheet &st = gridStyle();
    // Each style colour must cover enough pixels to show its part was painted.
    EXPECT_GT(colourCount(grouped, st.group), 200); // group rows
    EXPECT_GT(colourCount(grouped, st.footer), 1000); // group footers and the footer
    EXPECT_GT(colourCount(grouped, st.groupByBox), 1000); // the group-by box
    EXPECT_GT(colourCount(grouped, st.header), 1000);
    auto *bar = master->findChild<GridFooterBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->cellText(master->column(QStringLiteral("AMOUNT"))->index()),
              QStringLiteral("Total Amt: 1,350.75"));

    master->clearGrouping();
    grid->detailTabs(master)->show();
    // Row 2 is Gamma, KEYID 3, whose only order is "gear".
    master->setFocusedRow(2);
    master->treeView()->setFocus();
    QTest::qWait(50);
    const QImage details = grid->grab().toImage();
    keepShot(details, QStringLiteral("grid-master-detail.png"));
    QTabWidget *tabs = grid->detailTabs(master);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Orders"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Payments"));
    EXPECT_TRUE(orders->isVisible());
    EXPECT_EQ(texts(orders, QStringLiteral("ITEM")), QStringList({"gear"}));
    EXPECT_GT(colourCount(details, st.selection), 500); // the focused master row
}
