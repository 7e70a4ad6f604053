// Rendering: pagination of bands over in-memory master-detail data with known contents.
#include "reports/engine/memorydatasource.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/renderer.h"
#include "reports/engine/reportplayer.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kx;

namespace {

constexpr int kMasters = 1000;

double amountOf(int master, int line)
{
    return (master * 7 + line * 3) % 100 + 0.25;
}

int detailCount(int master)
{
    // Masters 0, 1 and 2 get 1, 2 and 3 lines. Over 1000 masters: 334 × 1 + 333 × 2 + 333 × 3 =
    // 1999 lines.
    return master % 3 + 1;
}

int regionOf(int master)
{
    // Masters 0–249 are region 1 and 750–999 are region 4.
    return master / 250 + 1;
}

// Orders (1,000 masters in four regions) with 1 to 3 lines each, every band 5 mm high, so
// that a page body (277 mm - 8 mm footer - 10 mm header - 6 mm column header = 253 mm) holds
// exactly 50 bands.
class Rendering : public ::testing::Test
{
protected:
    Rendering()
        : orders(QStringLiteral("Orders"),
                 QStringList {QStringLiteral("KEYID"), QStringLiteral("Order No"),
                              QStringLiteral("Region")})
        , lines(QStringLiteral("Order Lines"),
                QStringList {QStringLiteral("FKEYID"), QStringLiteral("Item"),
                             QStringLiteral("Amount")})
    {
        for (int m = 0; m < kMasters; ++m) {
            // KEYID runs from 1 to 1000. Order No is padded to four digits, for example SO0003.
            orders.addRow({m + 1, QStringLiteral("SO%1").arg(m + 1, 4, 10, QLatin1Char('0')),
                           QStringLiteral("Region %1").arg(regionOf(m))});
            for (int l = 0; l < detailCount(m); ++l)
                lines.addRow({m + 1, QStringLiteral("Item %1").arg(l + 1), amountOf(m, l)});
        }
        // The master link uses KEYID = FKEYID, so the detail band prints only the lines of the
        // current order.
        lines.setMaster(&orders, QStringLiteral("KEYID"), QStringLiteral("FKEYID"));
        player.addDataSource(&orders);
        player.addDataSource(&lines);

        ReportPage *page = player.document().addPage();
        // Each band gets one text object as tall as the band. The object name is used later to
        // find its printed items.
        auto text = [](ReportBand *b, const QString &name, const QString &t) {
            b->add<TextObject>(name, QRectF(0, 0, 150, b->height))->text = t;
        };
        text(page->addBand(BandType::PageHeader, QStringLiteral("PageHeader"), 10),
             QStringLiteral("Head"), QStringLiteral("Orders page [Page#] of [TotalPages#]"));
        text(page->addBand(BandType::ColumnHeader, QStringLiteral("Columns"), 6),
             QStringLiteral("Cols"), QStringLiteral("Item / Amount"));
        ReportBand *group = page->addBand(BandType::GroupHeader, QStringLiteral("RegionHeader"), 5);
        group->condition = QStringLiteral("Orders.\"Region\"");
        text(group, QStringLiteral("GH"), QStringLiteral("[Orders.\"Region\"]"));
        ReportBand *master = page->addBand(BandType::MasterData, QStringLiteral("OrderRow"), 5);
        master->dataSet = QStringLiteral("Orders");
        text(master, QStringLiteral("MD"), QStringLiteral("[Line#] [Orders.\"Order No\"]"));
        ReportBand *detail = page->addBand(BandType::DetailData, QStringLiteral("LineRow"), 5);
        detail->dataSet = QStringLiteral("Order Lines");
        text(detail, QStringLiteral("DD"),
             QStringLiteral("[Line#] [Order Lines.\"Item\"] [Order Lines.\"Amount\"]"));
        text(page->addBand(BandType::GroupFooter, QStringLiteral("RegionFooter"), 5),
             QStringLiteral("GF"),
             QStringLiteral("[Orders.\"Region\"] total [SUM(Order Lines.\"Amount\", LineRow)] "
                            "orders [COUNT(OrderRow)]"));
        text(page->addBand(BandType::MasterFooter, QStringLiteral("AllOrders"), 5),
             QStringLiteral("MF"), QStringLiteral("All orders [COUNT(OrderRow)]"));
        text(page->addBand(BandType::PageFooter, QStringLiteral("PageFooter"), 8),
             QStringLiteral("PF"),
             QStringLiteral("Page total [SUM(Order Lines.\"Amount\", LineRow)]"));
        text(page->addBand(BandType::ReportSummary, QStringLiteral("Summary"), 5),
             QStringLiteral("RS"),
             QStringLiteral("Grand total [SUM(Order Lines.\"Amount\", LineRow)]"));
    }

    // The texts of all items of the named object on the page, joined with '|' in item order. An
    // empty string means there are none.
    static QString textOf(const PreparedPage &page, const QString &object)
    {
        QStringList found;
        for (const PageItem &item : page.items) {
            if (item.objectName == object)
                found.append(item.text());
        }
        return found.join(QLatin1Char('|'));
    }

    MemoryDataSource orders;
    MemoryDataSource lines;
    ReportPlayer player;
};

} // namespace

TEST_F(Rendering, MasterDetailPagesBandOrderGroupFootersAndPageTotals)
{
    player.prepare();
    const PageDocument &doc = player.pages();

    // The body bands in the order the data gives them.
    QStringList expected;
    // Each region opens with its header at masters 0, 250, 500 and 750, and closes with its footer
    // after masters 249, 499, 749 and 999.
    for (int m = 0; m < kMasters; ++m) {
        if (m % 250 == 0)
            expected << QStringLiteral("RegionHeader");
        expected << QStringLiteral("OrderRow");
        for (int l = 0; l < detailCount(m); ++l)
            expected << QStringLiteral("LineRow");
        if (m % 250 == 249)
            expected << QStringLiteral("RegionFooter");
    }
    expected << QStringLiteral("AllOrders") << QStringLiteral("Summary");
    ASSERT_EQ(expected.size(), 4 + 1000 + 1999 + 4 + 2);
    // 3009 body bands at 50 a page give ceil(60.18) = 61 pages. The last page holds 3009 − 3000 =
    // 9 bands.
    const int pages = static_cast<int>(std::ceil(expected.size() / 50.0));
    ASSERT_EQ(doc.pageCount(), pages); // 61

    QStringList body;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const PreparedPage &page = doc.pages.at(p);
        ASSERT_GE(page.bands.size(), 3);
        EXPECT_EQ(page.bands.at(0).name, QStringLiteral("PageHeader"));
        EXPECT_EQ(page.bands.at(1).name, QStringLiteral("Columns"));
        EXPECT_EQ(page.bands.last().name, QStringLiteral("PageFooter"));
        // The page footer starts at 297 − 10 − 8 = 279 mm: the paper height minus the bottom
        // margin and the footer's height.
        EXPECT_DOUBLE_EQ(page.bands.last().top, 297 - 10 - 8);
        const int bodyBands = static_cast<int>(page.bands.size()) - 3;
        EXPECT_EQ(bodyBands, p < pages - 1 ? 50 : expected.size() - 50 * (pages - 1)) << p;
        // The loop starts at index 2 and stops before the last band, skipping the page header, the
        // column header and the page footer.
        for (int b = 2; b < page.bands.size() - 1; ++b)
            body << page.bands.at(b).name;
        EXPECT_EQ(textOf(page, QStringLiteral("Head")),
                  QStringLiteral("Orders page %1 of %2").arg(p + 1).arg(pages));

        // The page total is the sum of the amounts printed on that page.
        static const QRegularExpression amount(QStringLiteral("^\\d+ Item \\d ([\\d.]+)$"));
        double sum = 0;
        for (const PageItem &item : page.items) {
            if (item.objectName == QLatin1String("DD"))
                sum += amount.match(item.text()).captured(1).toDouble();
        }
        // Expected numbers use 'g' with 15 digits, matching how the test expects the renderer to
        // print sums.
        EXPECT_EQ(textOf(page, QStringLiteral("PF")),
                  QStringLiteral("Page total %1").arg(sum, 0, 'g', 15))
            << "page " << p + 1;
    }
    EXPECT_EQ(body, expected);

    // Group footers: each region's total and number of orders, read from the region's own rows.
    QStringList footers;
    double grand = 0;
    for (int region = 1; region <= 4; ++region) {
        double total = 0;
        // Each region's total is summed from the data itself, not from what was printed.
        for (int m = (region - 1) * 250; m < region * 250; ++m) {
            for (int l = 0; l < detailCount(m); ++l)
                total += amountOf(m, l);
        }
        grand += total;
        footers
            << QStringLiteral("Region %1 total %2 orders 250").arg(region).arg(total, 0, 'g', 15);
    }
    QStringList printed;
    for (const PreparedPage &page : doc.pages) {
        const QString gf = textOf(page, QStringLiteral("GF"));
        if (!gf.isEmpty())
            printed << gf.split(QLatin1Char('|'));
    }
    EXPECT_EQ(printed, footers);
    EXPECT_EQ(textOf(doc.pages.last(), QStringLiteral("MF")), QStringLiteral("All orders 1000"));
    EXPECT_EQ(textOf(doc.pages.last(), QStringLiteral("RS")),
              QStringLiteral("Grand total %1").arg(grand, 0, 'g', 15));

    // Line numbers count master rows through the report and detail rows within their master.
    EXPECT_EQ(textOf(doc.pages.at(0), QStringLiteral("MD")).section(QLatin1Char('|'), 2, 2),
              QStringLiteral("3 SO0003"));
    // Sections 3 to 5 are the three lines of master 2. The masters before it had 1 and 2 lines,
    // filling sections 0 to 2. Their numbering restarting at 1 shows that detail line numbers
    // count within their master.
    EXPECT_EQ(textOf(doc.pages.at(0), QStringLiteral("DD")).section(QLatin1Char('|'), 3, 5),
              QStringLiteral("1 Item 1 %1|2 Item 2 %2|3 Item 3 %3")
                  .arg(amountOf(2, 0), 0, 'g', 15)
                  .arg(amountOf(2, 1), 0, 'g', 15)
                  .arg(amountOf(2, 2), 0, 'g', 15));

    // Every source was opened and closed once per run, though the report ran twice for
    // [TotalPages#].
    EXPECT_EQ(orders.openCount(), 1);
    EXPECT_EQ(orders.closeCount(), 1);
    EXPECT_EQ(lines.openCount(), 1);
    EXPECT_FALSE(lines.isOpen());
}

TEST_F(Rendering, KeptTogetherGroupsStartOnANewPageWhenTheyDoNotFit)
{
    // Eight-order groups (6 + 8 * (1..3 lines) bands) do not all fit behind each other.
    player.clear();
    // Margins of 10 mm on every side leave a body of 277 mm; there are no page bands.
    ReportPage *page = player.document().addPage();
    page->margins = QMarginsF(10, 10, 10, 10);
    ReportBand *group = page->addBand(BandType::GroupHeader, QStringLiteral("G"), 5);
    // KEYID 1–8 give group 0 and 9–16 give group 1, so the 1000 orders form 125 groups of eight.
    group->condition = QStringLiteral("Math.floor((Orders.\"KEYID\" - 1) / 8)");
    group->keepTogether = true;
    group->add<TextObject>(QStringLiteral("GH"), QRectF(0, 0, 50, 5))->text
        = QStringLiteral("Group [Math.floor((Orders.\"KEYID\" - 1) / 8)]");
    ReportBand *master = page->addBand(BandType::MasterData, QStringLiteral("M"), 5);
    master->dataSet = QStringLiteral("Orders");
    master->add<TextObject>(QStringLiteral("MD"), QRectF(0, 0, 50, 5))->text
        = QStringLiteral("[Orders.\"KEYID\"]");
    ReportBand *detail = page->addBand(BandType::DetailData, QStringLiteral("D"), 5);
    detail->dataSet = QStringLiteral("Order Lines");
    page->addBand(BandType::GroupFooter, QStringLiteral("F"), 5)
        ->add<TextObject>(QStringLiteral("GF"), QRectF(0, 0, 80, 5))
        ->text
        = QStringLiteral("End of [Math.floor((Orders.\"KEYID\" - 1) / 8)]: [COUNT(M)] orders, "
                         "[SUM(Order Lines.\"Amount\", D)]");
    player.prepare();

    // A group never spans two pages, and each footer counts its own group only.
    const PageDocument &doc = player.pages();
    int groups = 0;
    for (const PreparedPage &p : doc.pages) {
        // open goes up at each group header and down at each footer. Every other band must be
        // inside an open group, and the count must be back at 0 at the page's end, so no group
        // crosses a page.
        int open = 0;
        for (const PlacedBand &b : p.bands) {
            if (b.name == QLatin1String("G"))
                ++open;
            else if (b.name == QLatin1String("F"))
                --open;
            else
                EXPECT_EQ(open, 1) << "a row outside its group's page";
        }
        EXPECT_EQ(open, 0);
        for (const PageItem &item : p.items) {
            if (item.objectName != QLatin1String("GF"))
                continue;
            double total = 0;
            // groups counts the footers seen so far across all pages, and so picks the eight
            // masters of the footer being checked.
            for (int m = groups * 8; m < groups * 8 + 8; ++m) {
                for (int l = 0; l < detailCount(m); ++l)
                    total += amountOf(m, l);
            }
            EXPECT_EQ(item.text(),
                      QStringLiteral("End of %1: 8 orders, %2").arg(groups).arg(total, 0, 'g', 15));
            ++groups;
        }
    }
    EXPECT_EQ(groups, kMasters / 8);
    // Some groups moved: the pages are not filled to the last millimetre.
    EXPECT_GT(doc.pageCount(), std::ceil((kMasters / 8 * 2 + 1000 + 1999) * 5.0 / 277));
}

TEST_F(Rendering, StretchingTitlesBreaksAndEmptyData)
{
    player.clear();
    ReportPage *page = player.document().addPage();
    ReportBand *title = page->addBand(BandType::ReportTitle, QStringLiteral("Title"), 10);
    title->add<TextObject>(QStringLiteral("T"), QRectF(0, 0, 100, 10))->text
        = QStringLiteral("Title");
    ReportBand *header = page->addBand(BandType::PageHeader, QStringLiteral("Header"), 10);
    header->printOnFirstPage = false;
    ReportBand *master = page->addBand(BandType::MasterData, QStringLiteral("M"), 6);
    master->dataSet = QStringLiteral("Orders");
    master->stretch = true;
    TextObject *memo = master->add<TextObject>(QStringLiteral("Memo"), QRectF(0, 0, 40, 6));
    memo->stretch = true;
    // Only KEYID 2 gets the long remark. The other rows print their Order No, which fits one line.
    memo->text
        = QStringLiteral("[IIf(Orders.\"KEYID\" == 2, 'a long remark that needs several lines "
                         "in a narrow box of forty millimetres', Orders.\"Order No\")]");
    auto *rule = master->add<LineObject>(QStringLiteral("Rule"), QRectF(45, 0, 0, 6));
    rule->toBandBottom = true;
    ReportBand *summary = page->addBand(BandType::ReportSummary, QStringLiteral("S"), 10);
    summary->pageBreakBefore = true;
    orders.setRows({{1, QStringLiteral("SO1"), QString()},
                    {2, QStringLiteral("SO2"), QString()},
                    {3, QStringLiteral("SO3"), QString()}});
    player.prepare();
    const PageDocument &doc = player.pages();
    ASSERT_EQ(doc.pageCount(), 2);
    const QList<PlacedBand> &b = doc.pages.at(0).bands;
    // The page header is not printed on the first page, so page 1 holds the title and the three
    // rows.
    ASSERT_EQ(b.size(), 4); // title, no header on the first page, three rows
    EXPECT_EQ(b.at(0).name, QStringLiteral("Title"));
    EXPECT_DOUBLE_EQ(b.at(1).height, 6);
    EXPECT_GT(b.at(2).height, 12); // the long remark stretched its row
    // Row 3 starts right below the stretched row 2, so stretching pushes the following bands down.
    EXPECT_DOUBLE_EQ(b.at(3).top, b.at(2).top + b.at(2).height);
    int checked = 0;
    for (const PageItem &item : doc.pages.at(0).items) {
        // On row 2, the rule's end must reach the stretched band's bottom, not stop at its 6 mm
        // design height.
        if (item.objectName == QLatin1String("Rule") && item.line.y1() == b.at(2).top) {
            EXPECT_DOUBLE_EQ(item.line.y2(), b.at(2).top + b.at(2).height);
            ++checked;
        }
        if (item.objectName == QLatin1String("Memo") && item.rect.top() == b.at(2).top) {
            EXPECT_GE(item.lines.size(), 3);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2);
    // The summary forces a page break before it. The page header appears on page 2 because that
    // page is not the first.
    EXPECT_EQ(doc.pages.at(1).bands.at(0).name, QStringLiteral("Header"));
    EXPECT_EQ(doc.pages.at(1).bands.at(1).name, QStringLiteral("S"));

    // No rows: the data band prints nothing, the rest still prints.
    orders.setRows({});
    player.prepare();
    ASSERT_EQ(player.pages().pageCount(), 2);
    EXPECT_EQ(player.pages().pages.at(0).bands.size(), 1);
    EXPECT_EQ(player.pages().pages.at(1).bands.last().name, QStringLiteral("S"));
}

TEST_F(Rendering, BandTallerThanAPageIsCutInsteadOfLoopingForever)
{
    player.clear();
    ReportPage *page = player.document().addPage();
    ReportBand *master = page->addBand(BandType::MasterData, QStringLiteral("M"), 5);
    master->dataSet = QStringLiteral("Orders");
    master->stretch = true;
    TextObject *t = master->add<TextObject>(QStringLiteral("Long"), QRectF(0, 0, 100, 5));
    t->stretch = true;
    // 300 lines cannot fit on a page. The band is limited to the 277 mm page body and its text is
    // cut, so each row takes exactly one page and the layout ends.
    t->text = QStringLiteral("[Array(300).fill('line').join('\\n')]");
    orders.setRows({{1, QStringLiteral("a"), QString()}, {2, QStringLiteral("b"), QString()}});
    player.prepare();
    ASSERT_EQ(player.pages().pageCount(), 2);
    for (const PreparedPage &p : player.pages().pages) {
        ASSERT_EQ(p.bands.size(), 1);
        EXPECT_DOUBLE_EQ(p.bands.at(0).height, 277);
        EXPECT_LT(p.items.at(0).lines.size(), 300);
    }
}

namespace {

// Every text item of every page but those of the object `except`: page, object, text, value.
QStringList printedTexts(const PageDocument &doc, const QString &except)
{
    // Each entry reads "page object text value format". When value and format are empty, the entry
    // ends in two spaces, as the expected strings below show.
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const PageItem &item : doc.pages.at(p).items) {
            if (item.kind == PageItem::Kind::Text && item.objectName != except)
                out << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(p)
                           .arg(item.objectName, item.text(), item.value.toString(),
                                item.displayFormat);
        }
    }
    return out;
}

} // namespace

// [TotalPages#] on its own in texts that do not stretch is filled in after one pass; the pages
// are the same as those of a counting pass first (forced here by a script using the count),
// also for a wrapped text cut to its box, a formatted count and a band cut at the page's end.
TEST_F(Rendering, PageCountFilledInAfterOnePassPrintsWhatACountingPassPrints)
{
    auto addCounts = [](ReportBand *b, double y) {
        // At 12 mm wide, the box can show only the start of its text. The expected texts below
        // show it cut to what fits.
        TextObject *wrapped = b->add<TextObject>(QStringLiteral("Wrapped"), QRectF(150, y, 12, 5));
        wrapped->text = QStringLiteral("of [TotalPages#] pages in all");
        TextObject *count = b->add<TextObject>(QStringLiteral("Count"), QRectF(165, y, 20, 5));
        count->text = QStringLiteral("[TotalPages#]");
        count->displayFormat = QStringLiteral("#,##0 pp");
    };
    // Using the count inside an expression makes the renderer count the pages in a separate pass
    // first. The Force object is then left out of the comparison.
    auto forceCounting = [](ReportBand *b) {
        b->add<TextObject>(QStringLiteral("Force"), QRectF(0, 0, 1, 1))->text
            = QStringLiteral("[TotalPages# * 1]");
    };
    // The same page is built twice: once without and once with forcing. Both printouts are
    // returned for comparison.
    auto both = [&](const std::function<void(ReportPage *)> &build) {
        QList<QStringList> printed;
        for (const bool force : {false, true}) {
            player.clear();
            ReportPage *page = player.document().addPage();
            build(page);
            if (force)
                forceCounting(page->bands.front().get());
            player.prepare();
            printed << printedTexts(player.pages(), QStringLiteral("Force"));
        }
        return printed;
    };

    const QList<QStringList> list = both([&](ReportPage *page) {
        ReportBand *head = page->addBand(BandType::PageHeader, QStringLiteral("Head"), 10);
        head->add<TextObject>(QStringLiteral("PageNo"), QRectF(0, 0, 100, 5))->text
            = QStringLiteral("Page [Page#] of [TotalPages#], [TotalPages#] in all");
        addCounts(head, 0);
        ReportBand *rows = page->addBand(BandType::MasterData, QStringLiteral("Rows"), 5);
        rows->dataSet = QStringLiteral("Orders");
        rows->add<TextObject>(QStringLiteral("No"), QRectF(0, 0, 50, 5))->text
            = QStringLiteral("[Orders.\"Order No\"]");
    });
    ASSERT_EQ(list.at(0), list.at(1));
    // 1000 rows under a 10 mm header: 267 mm hold 53 rows of 5 mm. ceil(1000 / 53) = 19 pages.
    EXPECT_TRUE(list.at(0).contains(QStringLiteral("0 PageNo Page 1 of 19, 19 in all  ")));
    // Page index 18 is the last page. The count keeps its raw value 19 next to the formatted text
    // "19 pp".
    EXPECT_TRUE(list.at(0).contains(QStringLiteral("18 Count 19 pp 19 #,##0 pp")));
    EXPECT_TRUE(list.at(0).contains(QStringLiteral("3 Wrapped of 19  ")));

    orders.setRows({{1, QStringLiteral("a"), QString()}, {2, QStringLiteral("b"), QString()}});
    const QList<QStringList> cut = both([&](ReportPage *page) {
        ReportBand *master = page->addBand(BandType::MasterData, QStringLiteral("M"), 5);
        master->dataSet = QStringLiteral("Orders");
        master->stretch = true;
        TextObject *t = master->add<TextObject>(QStringLiteral("Long"), QRectF(0, 0, 100, 5));
        t->stretch = true;
        t->text = QStringLiteral("[Array(300).fill('line').join('\\n')]");
        // The counts sit at y = 274, near the 277 mm cut. They must print the same in both passes
        // even though the band is cut there.
        addCounts(master, 274);
    });
    ASSERT_EQ(cut.at(0), cut.at(1));
    EXPECT_TRUE(cut.at(0).contains(QStringLiteral("1 Count 2 pp 2 #,##0 pp")));
    EXPECT_TRUE(cut.at(0).contains(QStringLiteral("1 Wrapped of 2  ")));
}

// Prepared in steps, the first pages are there before the last one is laid out; only their page
// count is filled in at the end.
TEST_F(Rendering, PagesArriveWhileTheRestIsLaidOut)
{
    // The fully prepared pages serve as the reference for the stepped run below.
    player.prepare();
    const PageDocument whole = player.pages();
    ASSERT_GT(whole.pageCount(), 10);

    ReportRenderer renderer(player.document(), player.dataSources());
    renderer.start();
    // step returns true while work remains. The loop runs only until the first page is complete.
    while (renderer.completePages() < 1)
        ASSERT_TRUE(renderer.step());
    EXPECT_LT(renderer.document().pageCount(), 3);
    const QString first = renderer.document().pages.at(0).text();
    EXPECT_TRUE(first.startsWith(QStringLiteral("Orders page 1 of \u2026\n")))
        << qPrintable(first.left(80));
    // Replacing the ellipsis with the final count turns the early page 1 into the finished page 1,
    // so the page count is the only thing filled in later.
    EXPECT_EQ(QString(first).replace(QChar(0x2026), QString::number(whole.pageCount())),
              whole.pages.at(0).text());
    while (renderer.step()) { }
    EXPECT_TRUE(renderer.isFinished());
    EXPECT_EQ(renderer.completePages(), whole.pageCount());
    // takeDocument hands over the stepped pages. Each page's text must match the reference pages.
    const PageDocument stepped = renderer.takeDocument();
    ASSERT_EQ(stepped.pageCount(), whole.pageCount());
    for (int p = 0; p < whole.pageCount(); ++p)
        EXPECT_EQ(stepped.pages.at(p).text(), whole.pages.at(p).text()) << p;
}

TEST_F(Rendering, LayoutMistakesAreReported)
{
    const struct
    {
        BandType type;
        const char *message;
    } cases[] = {
        {BandType::DetailData, "has no master data band above it"},
        {BandType::GroupFooter, "has no master data band above it"},
        {BandType::GroupHeader, "has no condition"},
    };
    for (const auto &c : cases) {
        player.clear();
        // A band of each type on its own lacks what it needs: a master data band above it, or a
        // condition for a group header.
        player.document().addPage()->addBand(c.type, QStringLiteral("Lonely"), 5);
        try {
            player.prepare();
            ADD_FAILURE() << c.message;
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message)))
                << e.message().toStdString();
        }
    }
    player.clear();
    // No data source named "Invoice" was added; only Orders and Order Lines exist. prepare throws,
    // and the player is left not prepared.
    player.document().addPage()->addBand(BandType::MasterData, QStringLiteral("M"), 5)->dataSet
        = QStringLiteral("Invoice");
    EXPECT_THROW(player.prepare(), ReportError);
    EXPECT_FALSE(player.isPrepared());
}
