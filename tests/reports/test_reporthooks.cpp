// The report pieces wired into the main window over the delivered database: report data
// sources built at start-up and freed at the end, and the filter panel dropping down from the
// "Filters And Orders" columns of the report catalogue.
#include "reports/reportdataset.h"
#include "reports/reportdatasources.h"
#include "reports/ui/filterpanel.h"
#include "reports/ui/reporthooks.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridview.h"
#include "shell/tfrmrptfilters.h"
#include "tests/shell/mainwindowfixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>

using namespace kx;

namespace {

class ReportHooksTest : public kx::test::MainWindowTest
{
protected:
    void SetUp() override
    {
        // The hooks are registered into `modules` before the base fixture's SetUp runs. The first
        // test expects the report data sets to be built once the window exists.
        registerReportHooks(modules);
        MainWindowTest::SetUp();
    }
};

// This is a filter-and-order text. The `<*DS*>` line names the data source as caption|component,
// and the `<*ORDER*>` line lists caption=field sort pairs. Each later line is one condition:
// source|caption|field|operator|value|connector. Here the single condition is KEYFOLDER = 1 with
// no connector, and the second test rewrites its value to 2.
const QString kText = QStringLiteral("<*DS*>Work Order|rptdsWOHdr\r\n"
                                     "<*ORDER*>|WO No=WORKORDERNO\r\n"
                                     "rptdsWOHdr|Folder|KEYFOLDER|=|1|\r\n");

} // namespace

TEST_F(ReportHooksTest, DefinedSourcesLiveWithTheMainWindow)
{
    // The number of data sets built for the window must match the DSDEFINITION rows of type 5, so
    // every defined source is built and none is added.
    const QList<ReportDataSet *> built = builtReportDataSets(dm);
    EXPECT_EQ(built.size(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM DSDEFINITION "
                                    "WHERE DSTYPE = 5"))
                  .toInt());
    ReportDataSet *orders = FindReportDataSet(dm, QStringLiteral("Work Order"));
    ReportDataSet *flow = FindReportDataSet(dm, QStringLiteral("Work Order Process Flow"));
    ASSERT_TRUE(orders && flow);
    // The master link holds at both levels: between the report data sets and between their
    // underlying datasets.
    EXPECT_EQ(flow->master(), orders);
    EXPECT_EQ(flow->dataset()->masterSource(), orders->dataset());

    // Destroying the main window frees the built sets, so lookups by name return null afterwards.
    // The fixed list of report data sets still holds 15 entries.
    w.reset();
    EXPECT_EQ(FindReportDataSet(dm, QStringLiteral("Work Order")), nullptr);
    EXPECT_TRUE(builtDatasets(dm).isEmpty());
    EXPECT_EQ(reportDataSets(dm).size(), 15);
}

TEST_F(ReportHooksTest, FilterPanelDropsDownFromTheCatalogue)
{
    logInAdmin();
    Tfrmrptfilters form;
    // The popup form is set before the view is shown, and the panel is expected to be parented to
    // it.
    w->setPopupForm(&form);
    // This is a catalogue title with key 5001 whose RPTFILTER holds kText, so opening its filter
    // cell loads that text into the panel.
    exec(QStringLiteral("INSERT INTO RPTHEADER (KEYID, RPTNAME, GROUPING, DEFAULTRPT, SYSTEMRPT, "
                        "KEYFOLDER, RPTFILTER) VALUES (:K, 'Mine', 'AAA', 0, 0, 1, :F)"),
         {5001, kText});
    ASSERT_TRUE(w->ShowView(1000));
    QCoreApplication::processEvents();

    GridView *titles = w->levelView(1000);
    ASSERT_NE(titles, nullptr);
    GridColumn *column = titles->column(QStringLiteral("RPTFILTER"));
    ASSERT_NE(column, nullptr);
    auto *panel = qobject_cast<FilterPanel *>(column->popupPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), &form);
    ASSERT_NE(w->levelView(1001), nullptr);
    // The level-1001 view reuses the same panel object as level 1000, so one panel serves both
    // grids.
    EXPECT_EQ(w->levelView(1001)->column(QStringLiteral("RPTFILTER"))->popupPanel(), panel);
    // The data source box knows the defined report data sources too.
    EXPECT_GE(panel->cbDS->findText(QStringLiteral("Work Order")), 0);

    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 5001));
    // This opens the filter cell on the row of title 5001. The panel parses kText: the label shows
    // the `<*DS*>` line without its prefix, and the single condition line becomes one filter row.
    titles->openPopup(column, dm.dtMainHdr->currentRow());
    ASSERT_NE(GridPopup::active(), nullptr) << "the filter cell did not open";
    EXPECT_EQ(panel->lblDS->text(), "Work Order|rptdsWOHdr");
    EXPECT_EQ(panel->cxlvColumns->topLevelItemCount(), 11);
    EXPECT_EQ(panel->filterRowCount(), 1);
    // Only the value cell of row 0 changes. OK closes the popup and writes the text back, so the
    // stored RPTFILTER differs from kText only in "|=|1|" becoming "|=|2|".
    panel->setFilterCell(0, FilterPanel::cvFilterValue, QStringLiteral("2"));
    panel->jvbtnOkClick();
    EXPECT_EQ(GridPopup::active(), nullptr);
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT RPTFILTER FROM RPTHEADER WHERE KEYID = 5001")).toString(),
        QString(kText).replace(QStringLiteral("|=|1|"), QStringLiteral("|=|2|")));
}
