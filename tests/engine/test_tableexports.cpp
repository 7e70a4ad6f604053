// The exports that think in tables (spreadsheet, rich text) and the HTML export: rows and columns
// recovered from the pages, typed spreadsheet cells, and each file read back by a reader that is
// not ours.
#include "reports/engine/exporters.h"
#include "reports/engine/memorydatasource.h"
#include "reports/engine/pagegrid.h"
#include "reports/engine/reportplayer.h"
#include "tests/support/exportreaders.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;

namespace {

// Builds a text page item at r. t is split at each newline into separate lines, so "C\nC2" gives
// two lines, and every line gets a height of 4.
PageItem text(const QRectF &r, const QString &t)
{
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.rect = r;
    item.lines = t.split(QLatin1Char('\n'));
    item.lineHeight = 4;
    return item;
}

// Builds a line page item from (x1,y1) to (x2,y2) with pen width 0.5. The grid test later reads
// that width back from a slot's bottom border.
PageItem line(double x1, double y1, double x2, double y2)
{
    PageItem item;
    item.kind = PageItem::Kind::Line;
    item.line = QLineF(x1, y1, x2, y2);
    item.penWidth = 0.5;
    return item;
}

// Orders of one spreadsheet: a title, a column header, two rows with a number, a date and a
// total, over two pages (the second row is on the second page).
QByteArray orderLayout()
{
    ReportDocument doc;
    doc.title = QStringLiteral("Orders");
    ReportPage *page = doc.addPage();
    // The 8-high header plus two 30-high data bands make 68, more than the 60 of the page. So the
    // second order goes to page 2, and the tests expect two pages.
    page->paperHeight = 60;
    page->paper = QStringLiteral("Custom");
    ReportBand *head = page->addBand(BandType::PageHeader, QStringLiteral("Head"), 8);
    auto *title = head->add<TextObject>(QStringLiteral("Title"), QRectF(0, 0, 120, 7));
    title->text = QStringLiteral("Orders of May");
    title->font.bold = true;
    // The RTF test looks for this bottom frame, written as a bottom cell border.
    title->frame.bottom = true;
    ReportBand *rows = page->addBand(BandType::MasterData, QStringLiteral("Rows"), 30);
    rows->dataSet = QStringLiteral("Orders");
    // The number is a string in the data source ("00017"), so its cell must stay text and not
    // become 17.
    rows->add<TextObject>(QStringLiteral("No"), QRectF(0, 0, 30, 6))->text
        = QStringLiteral("[Orders.\"No\"]");
    auto *date = rows->add<TextObject>(QStringLiteral("Date"), QRectF(30, 0, 40, 6));
    date->text = QStringLiteral("[Orders.\"Date\"]");
    // This format and the one on amount are the ones the spreadsheet test expects to see
    // translated, as "dd/mm/yyyy" and "#,##0.00".
    date->displayFormat = QStringLiteral("dd/MM/yyyy");
    auto *amount = rows->add<TextObject>(QStringLiteral("Amount"), QRectF(70, 0, 50, 6));
    amount->text = QStringLiteral("[Orders.\"Amount\"]");
    amount->displayFormat = QStringLiteral("#,##0.00");
    amount->alignment = Qt::AlignRight | Qt::AlignTop;
    // The value sits inside other text, so the item gets no typed value. In the spreadsheet it
    // becomes the string "Amount in words: 99.999", with the amount unformatted.
    rows->add<TextObject>(QStringLiteral("Note"), QRectF(0, 7, 120, 6))->text
        = QStringLiteral("Amount in words: [Orders.\"Amount\"]");
    return doc.saveToBytes(false);
}

} // namespace

TEST(PageGrid, RowsAndColumnsFromTextEdgesWithBordersAndOverlaps)
{
    PageDocument doc;
    PreparedPage page;
    page.size = QSizeF(100, 100);
    PageItem a = text(QRectF(10, 10, 40, 5), QStringLiteral("A"));
    a.frame.setAll(true);
    page.items.push_back(a);
    page.items.push_back(text(QRectF(50.2, 10, 30, 5), QStringLiteral("B"))); // 50.2 is 50
    page.items.push_back(text(QRectF(10, 15, 70, 10), QStringLiteral("C\nC2")));
    page.items.push_back(text(QRectF(10, 15, 20, 5), QStringLiteral("D"))); // under C: folded
    page.items.push_back(line(10, 30, 80, 30));
    doc.pages.append(page);
    page.items.clear();
    page.items.push_back(text(QRectF(50, 5, 30, 5), QStringLiteral("E")));
    doc.pages.append(page);

    const PageGrid g = PageGrid::build(doc);
    // The edges come from the left and right of each text item: 10, 30 (D's right), 50 (A's right,
    // and B's left at 50.2) and 80. B's right at 80.2 also counts as 80.
    EXPECT_EQ(g.columnEdges, QList<double>({10, 30, 50, 80}));
    ASSERT_EQ(g.rowCount(), 4 + 1); // page 1: 10,15,20,25,30; page 2: 5,10
    EXPECT_EQ(g.pageFirstRow, QList<int>({0, 4}));
    EXPECT_EQ(g.rows.at(4).page, 1);

    // D lies inside C, so only A, B, C and E make blocks.
    ASSERT_EQ(g.blocks.size(), 4u);
    const GridBlock &ba = g.blocks.at(0);
    EXPECT_EQ(ba.row, 0);
    EXPECT_EQ(ba.column, 0);
    // A runs from 10 to 50, which covers the columns 10–30 and 30–50.
    EXPECT_EQ(ba.columnSpan, 2);
    EXPECT_EQ(g.blocks.at(1).column, 2);
    const GridBlock &bc = g.blocks.at(2);
    // C runs from y 15 to 25, which covers rows 15–20 and 20–25, and from x 10 to 80, which covers
    // all three columns.
    EXPECT_EQ(bc.rowSpan, 2);
    EXPECT_EQ(bc.columnSpan, 3);
    // The folded D's text comes after C's own lines.
    EXPECT_EQ(bc.lines, QStringList({"C", "C2", "D"}));
    EXPECT_TRUE(bc.folded);
    // E on page 2 takes the row after page 1's four rows. Its x range of 50–80 matches B's column.
    EXPECT_EQ(g.blocks.at(3).row, 4);
    EXPECT_EQ(g.blocks.at(3).column, 2);

    // A's frame on its slots and their neighbours; the line under C as the top of row 4 (none
    // on its page), i.e. the bottom of row 3.
    EXPECT_TRUE(g.slot(0, 0).top.any());
    // A spans columns 0 and 1, so its right edge lands on slot(0,1). The neighbour slot(0,2)
    // carries the same border as its left.
    EXPECT_TRUE(g.slot(0, 1).right.any());
    EXPECT_TRUE(g.slot(0, 2).left.any());
    // A's bottom at y=15 shows as the top of row 1.
    EXPECT_TRUE(g.slot(1, 0).top.any());
    // B has no frame.
    EXPECT_FALSE(g.slot(0, 2).top.any());
    EXPECT_TRUE(g.slot(3, 2).bottom.any());
    // The border width is the line's pen width.
    EXPECT_DOUBLE_EQ(g.slot(3, 0).bottom.width, 0.5);
}

TEST(SpreadsheetFormats, OurFormatsAsSpreadsheetFormats)
{
    const struct
    {
        const char *ours;
        const char *theirs;
    } numbers[] = {
        {"#,##0.00", "#,##0.00"},
        {"#,##0.##", "#,##0.##"},
        {"0", "0"},
        {"0,", "#,##0"}, // our comma only turns grouping on; theirs would scale
        {"##0.0%", "##0.0\"%\""}, // our % does not multiply by 100
        {"Net ##0 days;;C.O.D", "\"Net \"##0\" days\";\"-\"\"Net \"##0\" days\";\"C.O.D\""},
        {"$,0.00;($,0.00)", "\"$\"#,##0.00;\"($\"#,##0.00\")\""},
        {"'Total: '0.00", "\"Total: \"0.00"},
    };
    for (const auto &c : numbers)
        EXPECT_EQ(XlsxExporter::numberFormat(QString::fromLatin1(c.ours)),
                  QString::fromLatin1(c.theirs))
            << c.ours;
    const struct
    {
        const char *ours;
        const char *theirs;
    } dates[] = {
        {"dd/MM/yyyy", "dd/mm/yyyy"},     {"dd MMM yyyy", "dd mmm yyyy"},
        {"d.M.yy hh:mm", "d.m.yy hh:mm"}, {"hh:mm:ss.zzz", "hh:mm:ss.000"},
        {"h:mm AP", "h:mm AM/PM"},        {"'Week of' dd MMM", "\"Week of \"dd mmm"},
    };
    // A cell holds the number as printed.
    const struct
    {
        double value;
        const char *format;
        double cell;
    } cells[] = {
        {3276.398915, "#,##0.00", 3276.40},
        {-89.164225, "#,##0.00", -89.16},
        {2.5, "#,##0", 3},
        {-2.5, "0;(0)", -3},
        {1.23456, "#,##0.####", 1.2346},
        {30, "Net ##0 days;;C.O.D", 30},
        {0.125, "", 0.125},
        {7.5, "C.O.D", 7.5},
        {1234.5678, "'Total: '0.0", 1234.6},
    };
    for (const auto &c : cells)
        EXPECT_DOUBLE_EQ(XlsxExporter::cellNumber(c.value, QString::fromLatin1(c.format)), c.cell)
            << c.value << " " << c.format;
    // MM becomes mm, zzz becomes 000 and AP becomes AM/PM. A single-quoted literal becomes
    // double-quoted and takes the space after it.
    for (const auto &c : dates)
        EXPECT_EQ(XlsxExporter::dateFormat(QString::fromLatin1(c.ours)),
                  QString::fromLatin1(c.theirs))
            << c.ours;
}

// Each test gets a fresh temporary directory and a player prepared with two orders. orders is
// declared before player, so it is destroyed after it; the player only holds its raw pointer.
class TableExports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        orders = std::make_unique<MemoryDataSource>(QStringLiteral("Orders"),
                                                    QStringList({"No", "Date", "Amount"}));
        orders->addRow({QStringLiteral("00017"), QDate(2024, 5, 6), 1234.5});
        // 99.999 prints as "100.00" with "#,##0.00", which is why the spreadsheet holds the
        // integer 100.
        orders->addRow({QStringLiteral("00018"), QDate(2024, 5, 31), 99.999});
        player.loadFromBytes(orderLayout());
        player.addDataSource(orders.get());
        player.prepare();
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<MemoryDataSource> orders;
    ReportPlayer player;
};

TEST_F(TableExports, TextItemsKeepTheValueTheyPrint)
{
    const PageDocument &pages = player.pages();
    ASSERT_EQ(pages.pageCount(), 2);
    const PreparedPage &first = pages.pages.first();
    // Items are looked up by object name. Only the first page, which holds the first order, is
    // checked.
    QHash<QString, const PageItem *> byName;
    for (const PageItem &item : first.items)
        byName.insert(item.objectName, &item);
    // The text carries the printed string, while value keeps the raw number and displayFormat
    // keeps the format. The spreadsheet export types its cells from these.
    EXPECT_EQ(byName.value("Amount")->text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(byName.value("Amount")->value, QVariant(1234.5));
    EXPECT_EQ(byName.value("Amount")->displayFormat, QStringLiteral("#,##0.00"));
    EXPECT_EQ(byName.value("Date")->value, QVariant(QDate(2024, 5, 6)));
    EXPECT_FALSE(byName.value("No")->value.isValid()); // text stays text: "00017"
    EXPECT_FALSE(byName.value("Note")->value.isValid()); // text around the value
    EXPECT_FALSE(byName.value("Title")->value.isValid());
}

TEST_F(TableExports, SpreadsheetCellsAreTyped)
{
    const QString xlsx = path(QStringLiteral("orders.xlsx"));
    // The export is asked for under "xls", and the next line expects "xlsx" and "XLS" to find the
    // same exporter.
    ASSERT_EQ(player.exportTo(QStringLiteral("xls"), xlsx), QStringList({xlsx}));
    EXPECT_EQ(ReportExporters::find(QStringLiteral("xlsx")), ReportExporters::find("XLS"));
    // workbookCells comes back empty when its reader is missing, so the test is skipped rather
    // than failed.
    const QJsonArray cells = test::workbookCells(xlsx);
    if (cells.isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // The title appears twice, so one entry overwrites the other here. That is why the titles are
    // counted over the full array further down.
    QHash<QString, QJsonObject> byValue;
    for (const QJsonValue &v : cells)
        byValue.insert(v.toObject().value("value").toString(), v.toObject());
    const struct
    {
        const char *value;
        const char *type;
        const char *format;
    } expected[] = {
        {"Orders of May", "str", "General"},
        {"00017", "str", "General"},
        {"1234.5", "float", "#,##0.00"},
        {"100", "int", "#,##0.00"}, // 99.999 as printed: "100.00"
        {"2024-05-06 00:00:00", "datetime", "dd/mm/yyyy"},
        {"2024-05-31 00:00:00", "datetime", "dd/mm/yyyy"},
        {"Amount in words: 99.999", "str", "General"},
    };
    for (const auto &e : expected) {
        const QJsonObject c = byValue.value(QString::fromLatin1(e.value));
        ASSERT_FALSE(c.isEmpty()) << e.value;
        EXPECT_EQ(c.value("type").toString(), QLatin1String(e.type)) << e.value;
        EXPECT_EQ(c.value("format").toString(), QLatin1String(e.format)) << e.value;
    }
    // One sheet, the pages one under the other: the second order below the first, in the same
    // columns; the title repeats on page 2.
    const QJsonObject a = byValue.value("1234.5"), b = byValue.value("100");
    // The sheet stacks the pages, so both amounts share a column and the second lies lower.
    EXPECT_EQ(a.value("column"), b.value("column"));
    EXPECT_GT(b.value("row").toInt(), a.value("row").toInt());
    int titles = 0;
    for (const QJsonValue &v : cells)
        titles += v.toObject().value("value").toString() == QLatin1String("Orders of May");
    EXPECT_EQ(titles, 2);
}

TEST_F(TableExports, RichTextAndHtmlReadBack)
{
    const QString rtf = path(QStringLiteral("orders.rtf"));
    // The raw-byte checks on the RTF and HTML need no outside tool. Only the read-backs further
    // down are skipped when unrtf or a headless browser is missing.
    player.exportTo(QStringLiteral("rtf"), rtf);
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_TRUE(raw.startsWith("{\\rtf1"));
    EXPECT_EQ(raw.count("\\sect\\sectd"), 1); // a page break between the two pages
    EXPECT_TRUE(raw.contains("\\clbrdrb\\brdrs")); // the title's frame as a cell border

    const QString html = path(QStringLiteral("orders.html"));
    player.exportTo(QStringLiteral("html"), html);
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(h.readAll());
    // Each page is written as one element of class "p".
    EXPECT_EQ(page.count(QStringLiteral("class=\"p\"")), 2);
    EXPECT_TRUE(page.contains(QStringLiteral(">1,234.50<")));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>Orders</title>")));

    // rtfText comes back empty when unrtf is missing.
    const QString text = test::rtfText(rtf);
    if (text.isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    for (const char *t : {"Orders of May", "00017", "1,234.50", "31/05/2024", "100.00"})
        EXPECT_TRUE(text.contains(QLatin1String(t))) << t << "\n" << qPrintable(text);
    // The first order must come before the second in the text, just as the pages are ordered.
    EXPECT_LT(text.indexOf(QStringLiteral("00017")), text.indexOf(QStringLiteral("00018")));

    const QString png = path(QStringLiteral("orders.png"));
    // The HTML is rendered at 600×500 into a PNG, and the result is checked by pixels.
    if (!test::htmlScreenshot(html, png, QSize(600, 500)))
        GTEST_SKIP() << "no headless browser";
    QImage shot(png);
    ASSERT_FALSE(shot.isNull());
    // The white page with dark text on the grey background.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0x80, 0x80, 0x80));
    int dark = 0;
    // Every second pixel in each direction is sampled, and any pixel with a grey level under 60
    // counts as dark text.
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 60;
    EXPECT_GT(dark, 20);
}
