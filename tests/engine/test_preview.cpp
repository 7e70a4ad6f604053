// The preview window over the sample invoice: zoom, navigation, find, export, page setup,
// printing to a PDF printer, the player's modal preview, and a long list shown while it is laid
// out.
#include "reports/engine/memorydatasource.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/scriptfunctions.h"
#include "reports/engine/tool/jsondata.h"
#include "reports/engine/ui/pagesetupdialog.h"
#include "reports/engine/ui/pageview.h"
#include "reports/engine/ui/reportpreview.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/pdffiles.h"
#include "tests/support/tempdatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace kx;

namespace {

// The file is read from the sample folder of the source tree. If it cannot be opened, the function
// returns empty bytes, and the layout test expects loading those to throw "The report layout is
// empty."
QByteArray sampleBytes(const QString &name)
{
    QFile f(test::TempDatabase::sourceDir() + QStringLiteral("/reports/engine/tool/samples/")
            + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets the sample invoice layout and its JSON data sets, fully prepared, shown in a 900
// x 700 preview.
class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sources = loadJsonDataSets(sampleBytes(QStringLiteral("invoice.json")));
        player.loadFromBytes(sampleBytes(QStringLiteral("invoice.fr3")));
        // The player is given raw pointers. sources owns the data sets and is declared before
        // player, so members are destroyed in reverse order and the player goes before the data it
        // points to.
        for (const auto &s : sources)
            player.addDataSource(s.get());
        // prepare lays out the whole report before the preview is built, so the preview opens on
        // finished pages.
        player.prepare();
        preview = std::make_unique<ReportPreview>(player);
        preview->resize(900, 700);
        preview->show();
    }

    // While this member lives, NumToLetters stays registered; the registration test shows that a
    // registration ends with its object.
    NumToLettersFunction numToLetters;
    // The tests read the errors and informations this prompter recorded, and give it file names to
    // answer save dialogs through files.
    test::FakePrompter prompter;
    std::vector<std::unique_ptr<MemoryDataSource>> sources;
    ReportPlayer player;
    std::unique_ptr<ReportPreview> preview;
    // Exports go into this temporary directory, which QTemporaryDir deletes with the fixture.
    QTemporaryDir dir;
};

} // namespace

TEST_F(Preview, OpensAtFullSizeOnTheFirstPageWithoutEditing)
{
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.0);
    EXPECT_EQ(preview->cbZoom->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_EQ(preview->pageCount(), 2);
    // The label may have padding, so it is trimmed before comparing.
    EXPECT_EQ(preview->lblPageCount->text().trimmed(), QStringLiteral("of 2"));
    QStringList texts;
    for (QAction *a : preview->toolBar()->actions())
        texts << a->text();
    for (const char *absent : {"Edit", "Design", "Outline"})
        EXPECT_FALSE(texts.contains(QLatin1String(absent)));
    // 100 % is the paper's size on the screen: an A4 page is 210 mm wide.
    EXPECT_NEAR(preview->pageView()->pageRect(0).width(),
                210 * preview->pageView()->logicalDpiX() / 25.4, 0.5);
    // Pending events are processed first, so the screenshot shows the preview after layout and
    // painting.
    QApplication::processEvents();
    preview->grab().save(QStringLiteral("/tmp/engine-preview.png"));
}

TEST_F(Preview, ZoomAndNavigation)
{
    // From the last page, next stays on page 2 and its action is disabled. goToPage(9) is limited
    // to the last page, 2.
    preview->nextPage();
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_FALSE(preview->actNext->isEnabled());
    preview->nextPage();
    EXPECT_EQ(preview->currentPage(), 2);
    preview->firstPage();
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_FALSE(preview->actPrior->isEnabled());
    preview->goToPage(9);
    EXPECT_EQ(preview->currentPage(), 2);
    preview->lastPage();
    EXPECT_EQ(preview->cePage->value(), 2);

    // The zoom steps seen here are 1.0 to 1.25, then 1.25 to 1.0 to 0.75 after two zoomOut calls.
    preview->zoomIn();
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.25);
    EXPECT_EQ(preview->currentPage(), 2); // zooming keeps the page
    preview->zoomOut();
    preview->zoomOut();
    EXPECT_DOUBLE_EQ(preview->zoom(), 0.75);
    // After fitWholePage, the whole page height fits in the viewport. Fitting the width afterwards
    // must give a wider page than fitting the whole page.
    preview->fitWholePage();
    const QRectF page = preview->pageView()->pageRect(0);
    EXPECT_LE(page.height(), preview->pageView()->viewport()->height());
    preview->fitPageWidth();
    EXPECT_GT(preview->pageView()->pageRect(0).width(), page.width());
}

TEST_F(Preview, FindMovesThroughMatchesAndSaysWhenThereIsNone)
{
    ASSERT_TRUE(preview->findNext(QStringLiteral("drive shaft")));
    // highlight().page starts at 0 while currentPage() starts at 1, hence the - 1 when they are
    // compared below.
    const PageHit first = preview->pageView()->highlight();
    EXPECT_EQ(first.page, 0);
    int onSecondPage = 0;
    // Eight more searches for the same words must reach page 2 at least once. The preview must
    // also move to the page of the current match.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(preview->findNext(QStringLiteral("drive shaft")));
        onSecondPage += preview->pageView()->highlight().page == 1;
    }
    EXPECT_GT(onSecondPage, 0);
    EXPECT_EQ(preview->currentPage() - 1, preview->pageView()->highlight().page);
    // When nothing is found, findNext returns false and the prompter receives exactly one
    // information message.
    EXPECT_FALSE(preview->findNext(QStringLiteral("no such text")));
    EXPECT_EQ(prompter.informations(),
              QStringList {QStringLiteral("The text \"no such text\" was not found.")});
}

TEST_F(Preview, ExportThroughTheSaveDialog)
{
    // The queued name has no extension, and the test expects the export to write copy.pdf.
    prompter.files.enqueue(dir.filePath(QStringLiteral("copy")));
    ASSERT_TRUE(preview->exportTo(QStringLiteral("pdf")));
    EXPECT_TRUE(prompter.shown.contains(QStringLiteral("save: Export to PDF File")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("copy.pdf"))));

    // With no file name queued, the prompter's save dialog counts as cancelled: exportTo returns
    // false and no error is recorded.
    EXPECT_FALSE(preview->exportTo(QStringLiteral("jpeg"))); // cancelled: no file queued
    // A path inside a folder that does not exist makes the export fail with exactly one error,
    // beginning "The file ".
    prompter.files.enqueue(QStringLiteral("/nonexistent/folder/x.jpg"));
    EXPECT_FALSE(preview->exportTo(QStringLiteral("jpeg")));
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.errors().first().startsWith(QStringLiteral("The file ")));
}

TEST_F(Preview, PageSetupPreparesTheReportAgain)
{
    // The settings start from the first page of the loaded layout. Only the orientation changes.
    PageSettings landscape = PageSettings::of(*player.document().pages.front());
    landscape.landscape = true;
    ASSERT_TRUE(preview->applyPageSetup(landscape));
    // The first prepared page is ready when applyPageSetup returns; the rest are laid out while
    // the event loop runs.
    EXPECT_GE(preview->pageCount(), 1); // the first page at once, the rest from the event loop
    while (preview->isPreparing())
        QApplication::processEvents();
    // A4 in landscape is 297 x 210 mm: width and height swap.
    EXPECT_EQ(player.pages().pages.at(0).size, QSizeF(297, 210));
    EXPECT_GT(preview->pageCount(), 2); // fewer rows fit on a landscape page
    EXPECT_EQ(preview->lblPageCount->text().trimmed(),
              QStringLiteral("of %1").arg(preview->pageCount()));

    PageSettings crowded = landscape;
    // Left plus right margins are 300 mm, more than the 297 mm landscape width. The setup is
    // refused, and the earlier landscape pages stay as they were.
    crowded.margins = QMarginsF(150, 10, 150, 10);
    EXPECT_FALSE(preview->applyPageSetup(crowded));
    EXPECT_EQ(prompter.errors(),
              QStringList {QStringLiteral("The margins leave no room on the page.")});
    EXPECT_EQ(player.pages().pages.at(0).size, QSizeF(297, 210));

    PageSetupDialog dialog;
    dialog.setSettings(landscape);
    // After A5 is chosen, the test expects a width of 148 while landscape stays true, and a
    // disabled width box for a named paper.
    dialog.cbPaper->setCurrentText(QStringLiteral("A5"));
    EXPECT_EQ(dialog.settings().width, 148);
    EXPECT_TRUE(dialog.settings().landscape);
    EXPECT_FALSE(dialog.cePaperWidth->isEnabled());
}

TEST_F(Preview, PrintsToAPrinter)
{
    // The printer writes a PDF file instead of printing, so the result can be read back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    preview->print(printer);
    QFile f(dir.filePath(QStringLiteral("printed.pdf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The pattern excludes "/Pages", the page tree node, and counts only the page objects: one per
    // prepared page.
    EXPECT_EQ(
        QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))),
        2);
}

TEST(PreviewHandler, ShowReportOpensTheModalPreview)
{
    ReportPlayer player;
    // With no preview handler, showReport throws ReportError.
    const ReportPlayer::PreviewScope none(nullptr); // also undoes the installation below
    player.document().addPage()->addBand(BandType::ReportTitle, QStringLiteral("T"), 10);
    EXPECT_THROW(player.showReport(), ReportError);

    installReportPreview();
    QString seen;
    // A single-shot timer with interval 0 fires once the event loop runs, here the modal preview's
    // loop started inside showReport. It records the dialog's objectName, waits until preparing
    // ends, and closes the dialog so that showReport returns.
    QTimer::singleShot(0, [&seen] {
        if (auto *w = qobject_cast<ReportPreview *>(QApplication::activeModalWidget())) {
            seen = w->objectName();
            while (w->isPreparing())
                QApplication::processEvents();
            w->close();
        }
    });
    player.showReport();
    EXPECT_EQ(seen, QStringLiteral("ReportPreview"));
    // The report has only a 10 mm title band, so it prepares into one page.
    EXPECT_EQ(player.pages().pageCount(), 1);
}

namespace {

// A list of 3,000 numbered rows, 50 to a page under a header with the page count.
struct LongList
{
    // The page body is 277 mm. After the 27 mm header, 250 mm remain, which is 50 rows of 5 mm.
    // 3000 rows therefore fill 60 pages.
    LongList()
        : rows(QStringLiteral("Rows"), QStringList {QStringLiteral("No")})
    {
        for (int i = 1; i <= 3000; ++i)
            rows.addRow({i});
        ReportPage *page = player.document().addPage();
        ReportBand *head = page->addBand(BandType::PageHeader, QStringLiteral("Head"), 27);
        head->add<TextObject>(QStringLiteral("PageNo"), QRectF(0, 0, 100, 6))->text
            = QStringLiteral("Page [Page#] of [TotalPages#]");
        ReportBand *band = page->addBand(BandType::MasterData, QStringLiteral("Row"), 5);
        band->dataSet = QStringLiteral("Rows");
        // text is declared before rows and player, and every member is built before this
        // constructor body runs, so its value is ready here.
        band->add<TextObject>(QStringLiteral("No"), QRectF(0, 0, 100, 5))->text = text;
        player.addDataSource(&rows);
    }

    QString text = QStringLiteral("Row [Rows.\"No\"]");
    // rows is declared before player, so the player, which was given a pointer to rows, is
    // destroyed first.
    MemoryDataSource rows;
    ReportPlayer player;
    test::FakePrompter prompter;
};

} // namespace

// The preview of a report still being prepared shows its first page at once, the rest as it is
// laid out, and an export meanwhile writes every page.
TEST(PreviewWhilePreparing, FirstPageAtOnceTheRestLaterAndExportsAreWhole)
{
    LongList list;
    // startPreparing lays the report out in steps. The loop waits until the preview shows its
    // first page.
    list.player.startPreparing();
    ReportPreview preview(list.player);
    preview.show();
    while (preview.pageCount() == 0)
        QApplication::processEvents();
    ASSERT_TRUE(preview.isPreparing());
    // Fewer than 60 pages means that preparing is still under way.
    EXPECT_LT(preview.pageCount(), 60);
    // While the total is unknown, the label and [TotalPages#] show an ellipsis (U+2026) in place
    // of the count.
    EXPECT_TRUE(preview.lblPageCount->text().trimmed().endsWith(QChar(0x2026)));
    EXPECT_TRUE(list.player.pages().pages.at(0).text().startsWith(
        QStringLiteral("Page 1 of \u2026\nRow 1\n")));

    QTemporaryDir dir;
    list.prompter.files.enqueue(dir.filePath(QStringLiteral("all.pdf")));
    // An export during preparing first finishes preparing, so the file holds all 60 pages and the
    // label shows the final count.
    ASSERT_TRUE(preview.exportTo(QStringLiteral("pdf")));
    EXPECT_FALSE(preview.isPreparing());
    EXPECT_EQ(preview.pageCount(), 60);
    EXPECT_EQ(preview.lblPageCount->text().trimmed(), QStringLiteral("of 60"));
    EXPECT_EQ(test::pdfPageCountOfFile(dir.filePath(QStringLiteral("all.pdf"))), 60);
    // Page 60 begins with row 59 × 50 + 1 = 2951, and its count is filled in as 60.
    EXPECT_TRUE(list.player.pages().pages.at(59).text().startsWith(
        QStringLiteral("Page 60 of 60\nRow 2951\n")));
    preview.lastPage();
    EXPECT_EQ(preview.currentPage(), 60);
}

// A failure halfway through is shown and closes the preview; closing early stops preparing.
TEST(PreviewWhilePreparing, FailureHalfwayClosesThePreviewAndClosingStops)
{
    {
        LongList list;
        // The expression fails at row 2000, the first row on page 40. The preview reports the
        // error and closes itself, so the loop waits until it is hidden.
        list.player.findText(QStringLiteral("No"))->text
            = QStringLiteral("[Rows.\"No\" == 2000 ? null.x : 1]");
        list.player.startPreparing();
        ReportPreview preview(list.player);
        preview.show();
        while (preview.isVisible())
            QApplication::processEvents();
        EXPECT_FALSE(list.player.isPreparing());
        ASSERT_EQ(list.prompter.errors().size(), 1);
        // The error begins with the name of the failing object, "No".
        EXPECT_TRUE(list.prompter.errors().first().startsWith(QStringLiteral("No: ")))
            << qPrintable(list.prompter.errors().first());
    }
    LongList list;
    list.player.startPreparing();
    {
        // Closing the preview after its first page stops the player: it is left neither preparing
        // nor prepared.
        ReportPreview preview(list.player);
        preview.show();
        while (preview.pageCount() == 0)
            QApplication::processEvents();
        preview.close();
    }
    EXPECT_FALSE(list.player.isPreparing());
    EXPECT_FALSE(list.player.isPrepared());
}
