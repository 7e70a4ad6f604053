// Layout files: round trip through our XML (plain and gzip), refusal of anything that is not one
// of our layouts, look-up of objects by name and appending lines to a text.
#include "reports/engine/gzip.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/reporterror.h"

#include <QImage>
#include <QBuffer>
#include <gtest/gtest.h>

using namespace kx;

namespace {

// A layout that uses every kind of object and every attribute away from its default.
ReportDocument fullLayout()
{
    // Every value set below differs from its default, so a writer or reader that dropped or reset
    // any attribute makes the byte comparison in expectSameLayout fail.
    ReportDocument doc;
    // The title holds <, >, & and double quotes, which the XML writer must escape and the reader
    // must turn back into the same characters.
    doc.title = QStringLiteral("Invoice <copy> & \"original\"");
    doc.description = QStringLiteral("Two lines\nof description");
    // The expression holds double quotes, so the variable's value also goes through XML escaping.
    doc.variables.append({QStringLiteral("Net"), QStringLiteral("Invoice.\"Rate\" * 2")});
    ReportPage *page = doc.addPage(QStringLiteral("Page1"));
    page->setPaper(QStringLiteral("Letter"));
    page->landscape = true;
    // The fractional left margin of 12.5 shows whether numbers are written without rounding.
    page->margins = QMarginsF(12.5, 8, 7, 15);

    ReportBand *header = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 30);
    header->printOnFirstPage = false;
    // The name MFILTER is looked up in expectSameLayout, in the round-trip test and in
    // FindObjectAndAppendLines, so renaming the object here breaks all three.
    TextObject *t = header->add<TextObject>(QStringLiteral("MFILTER"), QRectF(1, 2, 80.25, 6));
    // The text holds \r\n and text that is already entity-escaped, including "&amp;". After a
    // round trip it must come back exactly as these characters, not decoded a second time.
    t->text = QStringLiteral("Filters:\r\n[Invoice.\"Invoice No\"] <b>&amp;</b>");
    t->font.family = QStringLiteral("DejaVu Sans");
    t->font.size = 12.5;
    // This chained assignment sets bold, italic and underline all to true.
    t->font.bold = t->font.italic = t->font.underline = true;
    t->color = QColor(10, 20, 30);
    t->fill = QColor(217, 234, 247);
    t->alignment = Qt::AlignRight | Qt::AlignBottom;
    t->wordWrap = false;
    t->displayFormat = QStringLiteral("#,##0.00;(#,##0.00)");
    t->stretch = true;
    t->expressions = false;
    t->frame.left = t->frame.bottom = true;
    t->frame.width = 0.5;
    // An alpha of 128 checks that the frame colour keeps its transparency through the file.
    t->frame.color = QColor(255, 0, 0, 128);
    t->toBandBottom = true;

    // A 4 x 3 image is encoded to PNG in memory, so the picture holds real binary data.
    // expectSameLayout compares these bytes after loading.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    auto *pic = header->add<PictureObject>(QStringLiteral("Logo"), QRectF(100, 0, 30, 20));
    pic->imageData = png;
    pic->field = QStringLiteral("Company.\"Logo\"");
    pic->keepAspect = false;
    pic->center = false;
    pic->frame.setAll(true);

    ReportBand *group = page->addBand(BandType::GroupHeader, QStringLiteral("GroupHeader1"), 8);
    group->condition = QStringLiteral("Invoice.\"Sales Person\"");
    group->keepTogether = true;
    ReportBand *data = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
    data->dataSet = QStringLiteral("Invoice");
    data->stretch = true;
    data->pageBreakBefore = true;
    data->pageBreakAfter = true;
    auto *line = data->add<LineObject>(QStringLiteral("Line1"), QRectF(0, 0, 0, 5));
    line->penWidth = 0.3;
    line->color = Qt::darkGreen;
    // The negative x and the pen width of zero check that negative and zero numbers are kept and
    // not treated as missing.
    auto *rect = data->add<RectObject>(QStringLiteral("Rect1"), QRectF(-1, 0.5, 10, 4));
    rect->penWidth = 0;
    rect->fill = Qt::yellow;
    page->addBand(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 6);
    ReportBand *footer = page->addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 10);
    footer->printOnLastPage = false;

    // The second page has no name, and its paper size is given by width and height (100 x 150).
    // expectSameLayout compares it through size().
    ReportPage *second = doc.addPage();
    second->paper = QStringLiteral("Custom");
    second->paperWidth = 100;
    second->paperHeight = 150;
    // The summary band gets an empty name, so the file must also carry bands without names.
    second->addBand(BandType::ReportSummary, QString(), 20);
    return doc;
}

// The byte comparison covers everything the writer writes. The field checks that follow name the
// attribute that differs when a comparison fails.
void expectSameLayout(const ReportDocument &a, const ReportDocument &b)
{
    // Writing both uncompressed compares every attribute the writer knows.
    EXPECT_EQ(a.saveToBytes(false), b.saveToBytes(false));
    // ASSERT here returns from this helper, so pages.at(1) below is never reached with fewer pages
    // than expected. fullLayout makes two pages.
    ASSERT_EQ(a.pages.size(), b.pages.size());
    const TextObject *ta = a.findText(QStringLiteral("MFILTER"));
    const TextObject *tb = b.findText(QStringLiteral("MFILTER"));
    // Both pointers are checked before they are used, so a lost object fails the test instead of
    // crashing it.
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(ta->text, tb->text);
    EXPECT_EQ(ta->font, tb->font);
    EXPECT_EQ(ta->frame, tb->frame);
    EXPECT_EQ(ta->fill, tb->fill);
    EXPECT_EQ(ta->alignment, tb->alignment);
    // findObject's result is cast without a null check. Both documents must hold an object called
    // Logo of picture kind.
    const auto *pa = static_cast<const PictureObject *>(a.findObject(QStringLiteral("Logo")));
    const auto *pb = static_cast<const PictureObject *>(b.findObject(QStringLiteral("Logo")));
    EXPECT_EQ(pa->imageData, pb->imageData);
    EXPECT_EQ(a.pages.at(0)->margins, b.pages.at(0)->margins);
    EXPECT_EQ(a.pages.at(1)->size(), b.pages.at(1)->size());
}

} // namespace

// The same document is saved and loaded twice: once plain and once gzip-compressed. isGzip
// confirms that the writer followed the flag, and one loadFromBytes call must read both forms.
TEST(Layout, RoundTripPlainAndCompressed)
{
    const ReportDocument doc = fullLayout();
    for (bool compress : {false, true}) {
        const QByteArray bytes = doc.saveToBytes(compress);
        EXPECT_EQ(isGzip(bytes), compress);
        ReportDocument loaded;
        loaded.loadFromBytes(bytes);
        expectSameLayout(doc, loaded);
        // The literal is repeated here instead of read from doc. A writer and reader that both
        // changed the text in the same way would still fail this check.
        EXPECT_EQ(loaded.findText(QStringLiteral("MFILTER"))->text,
                  QStringLiteral("Filters:\r\n[Invoice.\"Invoice No\"] <b>&amp;</b>"));
        EXPECT_EQ(loaded.variables, doc.variables);
        EXPECT_EQ(loaded.title, doc.title);
        EXPECT_EQ(loaded.description, doc.description);
        // findBand finds the group header by name in the loaded document. keepTogether must be
        // true there, as set in fullLayout.
        EXPECT_TRUE(loaded.findBand(QStringLiteral("GroupHeader1"))->keepTogether);
    }
}

// A minimal layout: one text whose attributes are all defaults. The root element must name format
// version 1, none of the listed attribute names may appear, and loading must bring the defaults
// back.
TEST(Layout, WriterLeavesOutDefaultsAndNamesTheFormatVersion)
{
    ReportDocument doc;
    ReportPage *p = doc.addPage(QStringLiteral("Page1"));
    p->addBand(BandType::MasterData, QStringLiteral("MasterData1"), 10)
        ->add<TextObject>(QStringLiteral("Memo1"), QRectF(0, 0, 20, 5));
    const QString xml = QString::fromUtf8(doc.saveToBytes(false));
    EXPECT_TRUE(xml.contains(QStringLiteral("<kxreport formatVersion=\"1\"")));
    // "paper=" includes the equals sign, so only an attribute named exactly paper counts, not one
    // whose name merely starts with it.
    for (const char *absent : {"fontSize", "paper=", "marginLeft", "stretch", "wordWrap", "align"})
        EXPECT_FALSE(xml.contains(QLatin1String(absent))) << absent;
    ReportDocument loaded;
    // This uses the default argument of saveToBytes. Whichever form that produces, loadFromBytes
    // must read it.
    loaded.loadFromBytes(doc.saveToBytes());
    // The object was called "Memo1". The lower-case look-up expects findText to match names
    // regardless of case.
    const TextObject *t = loaded.findText(QStringLiteral("memo1"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->font, FontStyle());
    EXPECT_TRUE(t->wordWrap);
    // No paper was set, so the loaded page must have the default size of 210 x 297 mm.
    EXPECT_EQ(loaded.pages.at(0)->size(), QSizeF(210, 297));
}

// Each case must be refused with a ReportError whose message contains the expected fragment. The
// document being loaded into must stay exactly as it was before.
TEST(Layout, RefusesWhatIsNotOneOfOurLayouts)
{
    const QByteArray valid = fullLayout().saveToBytes(false);
    QByteArray newer = valid;
    // Only the version number changes. The layout is otherwise valid, so the refusal can come only
    // from the version check.
    newer.replace("formatVersion=\"1\"", "formatVersion=\"7\"");
    QByteArray truncatedGzip = gzipCompress(valid);
    // Removing the last 40 bytes leaves data that starts like gzip but cannot be fully
    // decompressed. The test expects the "damaged" message here, unlike "gzip of something else",
    // which decompresses fine but is not a layout.
    truncatedGzip.chop(40);

    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"empty", QByteArray(), "The report layout is empty."},
        {"another program's XML layout",
         QByteArray(
             "<?xml version=\"1.0\"?><TfrxReport Version=\"6\"><TfrxReportPage/></TfrxReport>"),
         "The data is not a Kx report layout."},
        {"a PDF file", QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj"),
         "The data is not a Kx report layout."},
        {"plain text", QByteArray("hello"), "The data is not a Kx report layout."},
        {"gzip of something else", gzipCompress("just text"),
         "The data is not a Kx report layout."},
        {"damaged gzip", truncatedGzip, "The compressed layout is damaged."},
        {"newer format", newer, "The report layout was written in format 7 by a newer version"},
        {"no version", QByteArray("<kxreport><page/></kxreport>"), "no valid format version"},
        {"unknown element",
         QByteArray("<kxreport formatVersion=\"1\"><page><band type=\"masterData\"><chart/></band>"
                    "</page></kxreport>"),
         "(line 1): unknown element <chart>"},
        {"unknown attribute",
         QByteArray("<kxreport formatVersion=\"1\"><page colour=\"red\"/></kxreport>"),
         "unknown attribute \"colour\" of <page>"},
        {"unknown band type",
         QByteArray(
             "<kxreport formatVersion=\"1\"><page><band type=\"footer\"/></page></kxreport>"),
         "unknown band type \"footer\""},
        {"bad number",
         QByteArray(
             "<kxreport formatVersion=\"1\"><page>\n<band type=\"masterData\" height=\"1,5\"/>"
             "</page></kxreport>"),
         "(line 2): \"1,5\" is not a number in \"height\""},
        {"object without geometry",
         QByteArray("<kxreport formatVersion=\"1\"><page><band type=\"masterData\"><text x=\"1\"/>"
                    "</band></page></kxreport>"),
         "<text> needs the attribute \"y\""},
        {"broken XML",
         QByteArray("<kxreport formatVersion=\"1\"><page><band type=\"masterData\"></page>"),
         "The report layout cannot be read"},
        {"margins larger than the paper",
         QByteArray("<kxreport formatVersion=\"1\"><page width=\"50\" marginLeft=\"30\" "
                    "marginRight=\"30\"/></kxreport>"),
         "the margins leave no room on the page"},
    };
    // Each case starts from a fresh full layout. before is its plain serialisation, taken before
    // the failing load.
    for (const auto &c : cases) {
        ReportDocument doc = fullLayout();
        const QByteArray before = doc.saveToBytes(false);
        try {
            doc.loadFromBytes(c.bytes);
            // This line runs only when loadFromBytes returned without throwing, which means the
            // bad input was accepted.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message)))
                << c.what << ": " << e.message().toStdString();
        }
        // The same serialisation after the failure means the loader did not partly overwrite the
        // document before it gave up.
        EXPECT_EQ(doc.saveToBytes(false), before) << c.what << ": document changed";
    }
}

TEST(Layout, FindObjectAndAppendLines)
{
    ReportDocument doc = fullLayout();
    EXPECT_EQ(doc.findObject(QStringLiteral("Line1"))->kind(), ReportObject::Kind::Line);
    // Line1 exists but is a line object. findText returns null for objects that are not texts.
    EXPECT_EQ(doc.findText(QStringLiteral("Line1")), nullptr);
    EXPECT_EQ(doc.findObject(QStringLiteral("nothing")), nullptr);
    // An empty name finds no object.
    EXPECT_EQ(doc.findObject(QString()), nullptr);

    TextObject *memo = doc.findText(QStringLiteral("MFILTER"));
    // The text is cleared first, so lines() holds only the two appended lines. The test also
    // expects appending to an empty text to add no leading empty line.
    memo->text.clear();
    memo->appendLine(QStringLiteral("1. Customer = 'A' and"));
    memo->appendLine(QStringLiteral("2. Amount > 10"));
    EXPECT_EQ(
        memo->lines(),
        QStringList({QStringLiteral("1. Customer = 'A' and"), QStringLiteral("2. Amount > 10")}));

    // A copy is deep: changing it leaves the original alone.
    ReportDocument copy = doc;
    copy.findText(QStringLiteral("MFILTER"))->appendLine(QStringLiteral("3."));
    EXPECT_EQ(memo->lines().size(), 2);
}
