// The designer window: a layout built through its commands undone, redone and saved through the
// save event; each ban and what it disables; the data tree; a field dropped on a band printed in
// the preview; editing on the canvas with mouse and keyboard; the property and expression
// editors; the program's way in through the report player; screenshots of an invoice layout.
#include "reports/engine/designer/datatree.h"
#include "reports/engine/designer/designcanvas.h"
#include "reports/engine/designer/designdocument.h"
#include "reports/engine/designer/designerdialogs.h"
#include "reports/engine/designer/expressioneditor.h"
#include "reports/engine/designer/propertyeditor.h"
#include "reports/engine/designer/reportdesigner.h"
#include "reports/engine/memorydatasource.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/scriptfunctions.h"
#include "reports/engine/tool/jsondata.h"
#include "reports/engine/ui/pagesetupdialog.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kx;

namespace {

// Plain, uncompressed form of a layout, so that states can be compared byte for byte; the save
// path checked later produces compressed bytes instead.
QByteArray xml(const ReportDocument &doc)
{
    return doc.saveToBytes(false);
}

// Reads a sample from the source tree; a file that cannot be opened yields empty bytes, which the
// callers then load as they are.
QByteArray sampleBytes(const QString &name)
{
    QFile f(test::TempDatabase::sourceDir() + QStringLiteral("/reports/engine/tool/samples/")
            + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Texts of the direct children only, in order; a null item gives an empty list because the loop
// condition checks it before each access.
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Fixture for every designer test: two in-memory data sources and a one-page layout that a test
// may change before it calls open().
class Designer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Invoice has three fields; KEYID carries true as its third value, and the data tree and
        // the field lists below are expected to leave it out. Its two rows hold the amounts 120.5
        // and 80 that the preview test looks for.
        invoice = std::make_unique<MemoryDataSource>(
            QStringLiteral("Invoice"),
            QList<ReportField> {{QStringLiteral("INVNO"), QStringLiteral("Invoice No")},
                                {QStringLiteral("KEYID"), QStringLiteral("KEYID"), true},
                                {QStringLiteral("AMOUNT"), QStringLiteral("Amount")}});
        invoice->addRow({QStringLiteral("INV-001"), 1, 120.5});
        invoice->addRow({QStringLiteral("INV-002"), 2, 80.0});
        company = std::make_unique<MemoryDataSource>(QStringLiteral("Company"),
                                                     QStringList {QStringLiteral("Company Name")});
        company->addRow({QStringLiteral("Fabrion")});

        // The page gets a 20 mm page header holding Title at 0,0 (60 by 8 mm) and Company at 100,0
        // (80 by 8 mm), and an 8 mm master data band bound to Invoice holding a 10 by 6 mm LineNo
        // text. The mouse, keyboard and align tests work out their expected geometry from these
        // numbers.
        ReportPage *page = layout.addPage();
        ReportBand *header = page->addBand(BandType::PageHeader, QStringLiteral("Header"), 20);
        header->add<TextObject>(QStringLiteral("Title"), QRectF(0, 0, 60, 8))->text
            = QStringLiteral("INVOICE");
        header->add<TextObject>(QStringLiteral("Company"), QRectF(100, 0, 80, 8))->text
            = QStringLiteral("[Company.\"Company Name\"]");
        ReportBand *lines = page->addBand(BandType::MasterData, QStringLiteral("Lines"), 8);
        lines->dataSet = QStringLiteral("Invoice");
        lines->add<TextObject>(QStringLiteral("LineNo"), QRectF(0, 0, 10, 6))->text
            = QStringLiteral("[Line#]");
    }

    // Builds a new designer over the fixture layout and both sources, in that order. Showing it
    // and processing events lets the widgets take their sizes before tests map millimetres to
    // viewport pixels. Each call makes a separate window, so a test can open several in turn.
    std::unique_ptr<ReportDesigner> open(DesignerBans bans = {})
    {
        auto d = std::make_unique<ReportDesigner>(
            layout, QList<ReportDataSource *> {invoice.get(), company.get()}, bans);
        d->resize(1200, 820);
        d->show();
        QApplication::processEvents();
        return d;
    }

    // Looks in the designer's own layout, where its edits are checked; null when nothing has that
    // name.
    static ReportBand *band(ReportDesigner &d, const char *name)
    {
        return d.layout().findBand(QLatin1String(name));
    }
    static ReportObject *object(ReportDesigner &d, const char *name)
    {
        return d.layout().findObject(QLatin1String(name));
    }
    // Viewport position of a point given in millimetres within a band.
    static QPoint at(DesignCanvas *c, const ReportBand *b, QPointF mm)
    {
        // bandBody gives the band's area in page millimetres, so the offset is added there and
        // toView converts the sum to viewport pixels; toPoint rounds, so the point can miss the
        // exact millimetre by up to half a pixel.
        return c->toView(c->bandBody(b).topLeft() + mm).toPoint();
    }
    static void drag(QWidget *vp, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        // Press, a move to the midpoint, a move to the end, then release: the intermediate move
        // gives the canvas motion between press and release, as a real drag does.
        QTest::mousePress(vp, Qt::LeftButton, mods, from);
        QTest::mouseMove(vp, (from + to) / 2);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, mods, to);
    }

    // Stands in for message boxes and file dialogs: tests queue answers and file names on it and
    // read back the errors, questions and informations it recorded.
    test::FakePrompter prompter;
    NumToLettersFunction numToLetters;
    std::unique_ptr<MemoryDataSource> invoice;
    std::unique_ptr<MemoryDataSource> company;
    // The layout that open() hands to the designer; tests that change it do so before opening.
    ReportDocument layout;
};

} // namespace

TEST_F(Designer, LayoutBuiltThroughItsCommandsUndoesRedoesAndSavesThroughTheSaveEvent)
{
    layout = ReportDocument(); // an empty layout: the designer starts on one blank page
    auto d = open();
    DesignCanvas *c = d->canvas();
    // states[i] is the layout after i commands, starting from the empty one. done() must follow
    // each step that pushes exactly one command, so that after any undo or redo the undo stack's
    // index selects the matching snapshot.
    QList<QByteArray> states {xml(d->layout())};
    auto done = [&] {
        states.append(xml(d->layout()));
    };

    ReportBand *header = d->insertBand(BandType::PageHeader);
    done();
    ReportBand *lines = d->insertBand(BandType::MasterData);
    done();
    ASSERT_TRUE(header && lines);
    // apply returns false when the editor refuses a value; asserting it stops the test before the
    // snapshots and the undo stack drift apart.
    ASSERT_TRUE(
        d->propertyEditor()->apply(QStringLiteral("band.dataSet"), QStringLiteral("Invoice")));
    done();
    // A text drawn with the tool on the header, a line inserted, a field dropped on the lines.
    d->actInsertText->trigger();
    // With the text tool active, a drag from 2,1 to 52,9 mm on the header draws one text object
    // there.
    drag(c->viewport(), at(c, header, {2, 1}), at(c, header, {52, 9}));
    ASSERT_EQ(header->objects.size(), 1u);
    done();
    ASSERT_TRUE(d->propertyEditor()->apply(QStringLiteral("text.text"), QStringLiteral("INVOICE")));
    done();
    ASSERT_TRUE(d->propertyEditor()->apply(QStringLiteral("font.size"), 16.0));
    done();
    // A line is given as a zero-height rectangle: 180 mm wide, 12 mm down the header.
    ASSERT_TRUE(c->insertObject(DesignCanvas::Tool::Line, header, QRectF(0, 12, 180, 0)));
    done();
    // dropField takes page millimetres, so the position is built from the band body as at() does,
    // without the step to pixels.
    ASSERT_TRUE(c->dropField(QStringLiteral("Invoice"), QStringLiteral("Invoice No"),
                             c->bandBody(lines).topLeft() + QPointF(20, 1)));
    done();
    // Right arrow moves the field just dropped, which stays selected, by one grid step as one
    // command.
    QTest::keyClick(c, Qt::Key_Right);
    done();
    // Copy leaves the layout unchanged, so copy and paste together count as one step.
    d->actCopy->trigger();
    d->actPaste->trigger();
    done();
    // Moves the selected band one place up.
    ASSERT_TRUE(d->moveBand(-1));
    done();
    ASSERT_TRUE(d->addPage());
    done();

    // There is one command per done() call, and states holds one extra entry for the starting
    // layout.
    EXPECT_EQ(d->document().undoStack().count(), states.size() - 1);
    // After each undo the stack index equals the number of commands still applied, which is the
    // position of the expected snapshot.
    while (d->actUndo->isEnabled()) {
        d->actUndo->trigger();
        EXPECT_EQ(xml(d->layout()), states.at(d->document().undoStack().index()));
    }
    EXPECT_EQ(xml(d->layout()), states.first());
    while (d->actRedo->isEnabled()) {
        d->actRedo->trigger();
        EXPECT_EQ(xml(d->layout()), states.at(d->document().undoStack().index()));
    }
    EXPECT_EQ(xml(d->layout()), states.last());
    // The window title ends with " *" while the layout differs from what was last saved.
    EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral(" *")));

    QByteArray saved;
    // The handler receives the bytes to store; returning true reports the save as done.
    d->setSaveHandler([&](const QByteArray &bytes) {
        saved = bytes;
        return true;
    });
    d->actSave->trigger();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(saved.startsWith("\x1f\x8b")); // compressed, as layouts are stored
    ReportDocument loaded;
    // Loading the saved bytes and saving them again in plain form must give the same bytes as the
    // designer's layout.
    loaded.loadFromBytes(saved);
    EXPECT_EQ(xml(loaded), xml(d->layout()));
    EXPECT_FALSE(xml(loaded).contains("wordWrap=")); // default values are left out
    // A save that succeeds clears the modified flag and the mark in the title.
    EXPECT_FALSE(d->document().isModified());
    EXPECT_FALSE(d->windowTitle().endsWith(QStringLiteral(" *")));
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('\n').toStdString();
}

TEST_F(Designer, RefusedSaveKeepsTheChangesAndClosingAsksFirst)
{
    auto d = open();
    // Counts calls to the handler; accept decides what each call reports.
    int saves = 0;
    bool accept = false;
    d->setSaveHandler([&](const QByteArray &) {
        ++saves;
        return accept;
    });
    d->canvas()->selectObjects({object(*d, "Title")});
    d->canvas()->moveSelection(5, 0);
    // The handler returns false, so save fails, one error is shown and the layout stays modified.
    EXPECT_FALSE(d->save());
    EXPECT_EQ(prompter.errors(), QStringList {QStringLiteral("The report could not be saved.")});
    EXPECT_TRUE(d->document().isModified());

    // No: closes without saving.
    prompter.answers.enqueue(false);
    // Closing with unsaved changes asks one question; the queued "no" closes without calling the
    // handler again, so saves stays at 1.
    d->reject();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(prompter.questions().size(), 1);

    // Yes with a save that works: saved, then closed.
    auto d2 = open();
    d2->setSaveHandler([&](const QByteArray &) {
        ++saves;
        return true;
    });
    d2->canvas()->selectObjects({object(*d2, "Title")});
    d2->canvas()->deleteSelection();
    // The queued "yes" saves through the handler before closing, which makes the second call.
    prompter.answers.enqueue(true);
    d2->reject();
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(d2->isVisible());

    // Saving banned (a system layout): closing stores nothing and asks nothing.
    prompter.clear();
    // Every ban except Preview, Save among them; the prompter was cleared just before, so the
    // check below sees only what this designer shows.
    auto d3 = open(allDesignerBans() & ~DesignerBans(DesignerBan::Preview));
    d3->canvas()->selectObjects({object(*d3, "Title")});
    d3->canvas()->moveSelection(5, 0);
    d3->reject();
    EXPECT_FALSE(d3->isVisible());
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(Designer, ProgramOpensItThroughTheReportPlayer)
{
    ReportPlayer player;
    player.loadFromBytes(layout.saveToBytes());
    player.addDataSource(invoice.get());
    player.addDataSource(company.get());
    const ReportPlayer::DesignerScope none(nullptr); // also undoes the installation below
    // With no designer installed in this scope, designReport throws rather than opening anything.
    EXPECT_THROW(player.designReport({}, {}), ReportError);

    installReportDesigner();
    const DesignerBans bans = DesignerBan::NewReport | DesignerBan::LoadFromFile;
    QByteArray stored;
    bool sawDesigner = false;
    // designReport blocks in the designer's modal loop, so the checks are queued on a zero timer
    // that fires inside that loop while the designer is the active modal widget; reject() at the
    // end lets designReport return.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<ReportDesigner *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        sawDesigner = true;
        EXPECT_EQ(d->bans(), bans);
        EXPECT_FALSE(d->actNew->isEnabled());
        EXPECT_FALSE(d->actOpen->isEnabled());
        EXPECT_TRUE(d->actSave->isEnabled());
        EXPECT_NE(d->dataTree()->dataSetItem(QStringLiteral("Invoice")), nullptr);
        // A page footer is added and saved so that the player's document can be checked for the
        // band under its generated name.
        d->insertBand(BandType::PageFooter);
        d->save();
        d->reject();
    });
    // The handler returning true makes the player keep the layout that was saved.
    player.designReport(bans, [&](const QByteArray &bytes) {
        stored = bytes;
        return true;
    });
    EXPECT_TRUE(sawDesigner);
    ASSERT_FALSE(stored.isEmpty());
    // The player holds what was saved.
    EXPECT_NE(player.document().findBand(QStringLiteral("PageFooter1")), nullptr);
    // The stored bytes and the player's document must hold the same layout.
    ReportDocument fromBytes;
    fromBytes.loadFromBytes(stored);
    EXPECT_EQ(xml(fromBytes), xml(player.document()));
}

TEST_F(Designer, EachBanDisablesWhatItNames)
{
    // Two pages, no band of a kind a page has once, and objects on the clipboard: every action
    // has something to act on.
    layout.pages.front()->bands.front()->type = BandType::GroupHeader;
    // A second page with its own band gives the page deletion something to delete.
    layout.addPage()->addBand(BandType::MasterData, QStringLiteral("Other"), 10);
    {
        // Copying Title in a throwaway designer leaves it on the clipboard for the paste attempts
        // under the insert ban.
        auto d = open();
        d->canvas()->selectObjects({object(*d, "Title")});
        d->actCopy->trigger();
    }
    // Object names are sorted, so the order in which the designer lists banned actions does not
    // matter.
    const auto names = [](const QList<QAction *> &actions) {
        QStringList list;
        for (QAction *a : actions)
            list << a->objectName();
        list.sort();
        return list;
    };
    // For each ban: the object names of the actions it must disable, and an attempt through direct
    // calls that avoid those actions, returning true if anything took effect.
    const struct
    {
        DesignerBan ban;
        QStringList actions;
        // Tries what the ban forbids without the actions; true when something happened.
        std::function<bool(ReportDesigner &)> tryIt;
    } cases[] = {
        {DesignerBan::InsertObjects,
         {"actBandColumnHeader", "actBandDetailData", "actBandGroupFooter", "actBandGroupHeader",
          "actBandMasterData", "actBandMasterFooter", "actBandPageFooter", "actBandPageHeader",
          "actBandReportSummary", "actBandReportTitle", "actInsertBand", "actInsertLine",
          "actInsertPicture", "actInsertRect", "actInsertText", "actPaste"},
         [](ReportDesigner &d) {
             // Every route to a new object is tried: choosing a tool, inserting a rectangle,
             // dropping a field, inserting a band and pasting. The || chain skips later tries once
             // one succeeds, but the result is already true by then. Lines must keep its one
             // object and the data tree must not start drags.
             DesignCanvas *c = d.canvas();
             ReportBand *lines = d.layout().findBand(QStringLiteral("Lines"));
             c->setTool(DesignCanvas::Tool::Text);
             bool any = c->tool() != DesignCanvas::Tool::Select;
             any = any || c->insertObject(DesignCanvas::Tool::Rect, lines, QRectF(0, 0, 5, 5));
             any = any
                 || c->dropField(QStringLiteral("Invoice"), QStringLiteral("Amount"),
                                 c->bandBody(lines).topLeft() + QPointF(30, 1));
             any = any || d.insertBand(BandType::GroupHeader);
             c->selectBand(lines);
             c->paste();
             return any || lines->objects.size() != 1 || d.dataTree()->dragEnabled();
         }},
        {DesignerBan::DeletePages,
         {"actDeletePage"},
         [](ReportDesigner &d) {
             return d.deletePage();
         }},
        {DesignerBan::CreatePages,
         {"actAddPage"},
         [](ReportDesigner &d) {
             return d.addPage() != nullptr;
         }},
        {DesignerBan::PageOptions,
         {"actPageSetup"},
         [](ReportDesigner &d) {
             // Landscape differs from the page as it is set up, so applying it would change the
             // layout if the ban let it through.
             PageSettings s;
             s.landscape = true;
             // With nothing selected the property editor shows page fields, whose editors must be
             // disabled and whose apply must be refused.
             d.canvas()->clearSelection();
             return d.applyPageSettings(s)
                 || d.propertyEditor()->editor(QStringLiteral("page.marginLeft"))->isEnabled()
                 || d.propertyEditor()->apply(QStringLiteral("page.paper"), QStringLiteral("A5"));
         }},
        {DesignerBan::NewReport,
         {"actNew"},
         [](ReportDesigner &d) {
             return d.newReport();
         }},
        {DesignerBan::LoadFromFile,
         {"actOpen"},
         [](ReportDesigner &d) {
             return d.openFile();
         }},
        {DesignerBan::Save,
         {"actSave", "actSaveToFile"},
         [](ReportDesigner &d) {
             bool called = false;
             // The flag catches a call to the handler even if save itself reports failure.
             d.setSaveHandler([&](const QByteArray &) { return called = true; });
             return d.save() || d.saveToFile() || called;
         }},
        {DesignerBan::Preview,
         {"actPreview"},
         [](ReportDesigner &d) {
             return d.preparePreview() != nullptr;
         }},
        {DesignerBan::EditVariables,
         {"actVariables"},
         [](ReportDesigner &d) {
             return d.editVariables();
         }},
        {DesignerBan::ReportOptions,
         {"actReportOptions"},
         [](ReportDesigner &d) {
             // With nothing selected the property editor shows the report fields, which must be
             // disabled.
             d.canvas()->clearSelection();
             return d.reportOptions()
                 || d.propertyEditor()->editor(QStringLiteral("report.title"))->isEnabled();
         }},
        {DesignerBan::ReportData,
         {"actReportData"},
         [](ReportDesigner &d) {
             // With a data band selected the property editor offers band.dataSet, which must be
             // disabled and refuse a change.
             d.canvas()->selectBand(d.layout().findBand(QStringLiteral("Lines")));
             return d.reportData()
                 || d.propertyEditor()->editor(QStringLiteral("band.dataSet"))->isEnabled()
                 || d.propertyEditor()->apply(QStringLiteral("band.dataSet"),
                                              QStringLiteral("Company"));
         }},
    };
    // One case per ban, so a ban added without a case fails here.
    ASSERT_EQ(std::size(cases), designerBanList().size());

    // Collected from a designer with no bans, where every action that any ban names must be
    // enabled.
    QList<QAction *> everyBanned;
    {
        auto free = open();
        for (DesignerBan b : designerBanList())
            everyBanned += free->actionsBannedBy(b);
        for (QAction *a : everyBanned)
            EXPECT_TRUE(a->isEnabled()) << "without bans: " << a->objectName().toStdString();
        free->reject();
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(designerBanText(c.ban).toStdString());
        auto d = open(c.ban);
        QStringList expected = c.actions;
        expected.sort();
        EXPECT_EQ(names(d->actionsBannedBy(c.ban)), expected);
        // Only the actions of the ban under test are disabled; those of every other ban stay
        // enabled.
        for (DesignerBan other : designerBanList()) {
            for (QAction *a : d->actionsBannedBy(other))
                EXPECT_EQ(a->isEnabled(), other != c.ban) << a->objectName().toStdString();
        }
        // Snapshot to show that the attempt changed nothing.
        const QByteArray before = xml(d->layout());
        // Any file dialog opened by the attempt would take this queued name, so finding it still
        // queued shows that none was opened.
        prompter.files.enqueue(QStringLiteral("/tmp/kx-designer-ban-probe.fr3"));
        EXPECT_FALSE(c.tryIt(*d));
        EXPECT_EQ(xml(d->layout()), before);
        EXPECT_EQ(prompter.files.size(), 1); // no file dialog was opened
        prompter.files.clear();
        d->reject();
    }
}

TEST_F(Designer, DataTreeListsDataSetsWithoutHiddenFields)
{
    auto d = open();
    DataTree *tree = d->dataTree();
    // Sources appear in the order they were passed to the designer.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Invoice"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Company"));
    // KEYID is left out, so Invoice lists two fields.
    EXPECT_EQ(childTexts(tree->dataSetItem(QStringLiteral("Invoice"))),
              (QStringList {QStringLiteral("Invoice No"), QStringLiteral("Amount")}));
    // The expression editor offers the same fields.
    ExpressionEditor editor(d->layout(), {invoice.get(), company.get()},
                            ExpressionEditor::Mode::Expression);
    // The expression editor is built from the same layout and sources, and its tree is searched by
    // exact text at any depth.
    const QList<QTreeWidgetItem *> sets = editor.tvItems->findItems(
        QStringLiteral("Invoice"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(childTexts(sets.first()),
              (QStringList {QStringLiteral("Invoice No"), QStringLiteral("Amount")}));
}

TEST_F(Designer, FieldDroppedOnABandPrintsItsValueInThePreview)
{
    auto d = open();
    DesignCanvas *c = d->canvas();
    ReportBand *lines = band(*d, "Lines");
    // Child 1 is Amount because the hidden KEYID is not listed, which leaves Invoice No at 0.
    QTreeWidgetItem *amount = d->dataTree()->dataSetItem(QStringLiteral("Invoice"))->child(1);
    ASSERT_EQ(amount->text(0), QStringLiteral("Amount"));
    // The model's mime data is what a real drag from the tree would carry.
    std::unique_ptr<QMimeData> mime(
        d->dataTree()->model()->mimeData({d->dataTree()->indexFromItem(amount)}));
    ASSERT_TRUE(mime);

    // The fractional position tests snapping: 40.2 and 1.3 mm come down to 40 and 1.
    const QPoint pos = at(c, lines, {40.2, 1.3});
    // Enter, move and drop are each checked as accepted, since a view that ignores the enter event
    // is not sent the drop.
    QDragEnterEvent enter(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(pos, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());

    // The dropped text is added after LineNo and left selected.
    ASSERT_EQ(lines->objects.size(), 2u);
    const auto *text = dynamic_cast<const TextObject *>(lines->objects.back().get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, QStringLiteral("[Invoice.\"Amount\"]"));
    EXPECT_EQ(text->geometry.topLeft(), QPointF(40, 1)); // on the 1 mm grid
    EXPECT_EQ(c->selectedObjects(), QList<ReportObject *> {const_cast<TextObject *>(text)});

    // The preview runs over both Invoice rows, so both amounts print, 80.0 as "80", along with the
    // company name from the other source.
    std::unique_ptr<ReportPlayer> player = d->preparePreview();
    ASSERT_TRUE(player);
    const QString printed = player->pages().pages.first().text();
    EXPECT_TRUE(printed.contains(QStringLiteral("120.5"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("80"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Fabrion")));

    // Dropped outside every band: nothing.
    QDropEvent off(QPointF(2, 2), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    // A viewport point near the corner, outside every band body.
    QApplication::sendEvent(c->viewport(), &off);
    EXPECT_EQ(lines->objects.size(), 2u);
}

TEST_F(Designer, MouseMovesResizesAndSelectsOnTheGrid)
{
    auto d = open();
    DesignCanvas *c = d->canvas();
    // At zoom 2 each millimetre spans more pixels, so points from at() fall closer to the
    // millimetre asked for.
    c->setZoom(2.0);
    QWidget *vp = c->viewport();
    ReportBand *header = band(*d, "Header");
    ReportBand *lines = band(*d, "Lines");
    ReportObject *title = object(*d, "Title");
    ReportObject *companyText = object(*d, "Company");

    // Click selects; a drag moves by whole grid steps.
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(c, header, {10, 4}));
    // The click at 10,4 lands inside Title, which spans 0 to 60 by 0 to 8.
    EXPECT_EQ(c->selectedObjects(), QList<ReportObject *> {title});
    // The drag covers 12.3 by 5.8 mm; in whole grid steps that is 12 and 6, so Title moves from
    // 0,0 to 12,6.
    drag(vp, at(c, header, {10, 4}), at(c, header, {22.3, 9.8}));
    EXPECT_EQ(title->geometry, QRectF(12, 6, 60, 8));
    // Dragged onto the data band, it goes there.
    drag(vp, at(c, header, {30, 8}), at(c, lines, {30, 2}));
    // 30,8 lies inside Title (now 12 to 72 by 6 to 14); released over Lines, it moves to that band
    // with x kept at 12 and y at the band's top.
    EXPECT_EQ(d->document().bandOf(title), lines);
    EXPECT_EQ(title->geometry.topLeft(), QPointF(12, 0));
    // One undo brings back both the band and the position.
    d->actUndo->trigger();
    EXPECT_EQ(d->document().bandOf(title), header);
    EXPECT_EQ(title->geometry, QRectF(12, 6, 60, 8));

    // The bottom right handle resizes, snapped.
    const QRectF r = c->objectRect(title);
    // In band terms the corner moves from 72,14 to 82.4,16.2, which snaps to 82,16 and gives 70 by
    // 10.
    drag(vp, c->toView(r.bottomRight()).toPoint(),
         c->toView(r.bottomRight() + QPointF(10.4, 2.2)).toPoint());
    EXPECT_EQ(title->geometry, QRectF(12, 6, 70, 10));

    // A rubber band from empty room picks up what it touches; shift-click adds and removes.
    drag(vp, at(c, header, {5, 17}), at(c, header, {150, 5}));
    // Starting at 5,17, below Title's new bottom at 16, the rubber band reaches 150,5 and touches
    // both Title and Company.
    EXPECT_EQ(c->selectedObjects().size(), 2);
    // 120,4 lies inside Company (100 to 180 by 0 to 8): the first shift-click drops it from the
    // selection, the second adds it back after Title.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(c, header, {120, 4}));
    EXPECT_EQ(c->selectedObjects(), QList<ReportObject *> {title});
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(c, header, {120, 4}));
    EXPECT_EQ(c->selectedObjects(), (QList<ReportObject *> {title, companyText}));

    // The bottom edge of a band sets its height.
    const QRectF body = c->bandBody(lines);
    // The band's bottom edge is dragged 4.2 mm down: 8 + 4.2 = 12.2 snaps to 12, and undo gives
    // back 8.
    drag(vp, c->toView(QPointF(body.center().x(), body.bottom())).toPoint(),
         c->toView(QPointF(body.center().x(), body.bottom() + 4.2)).toPoint());
    EXPECT_DOUBLE_EQ(lines->height, 12);
    d->actUndo->trigger();
    EXPECT_DOUBLE_EQ(lines->height, 8);

    // Without snapping positions follow the mouse.
    c->setSnapToGrid(false);
    // Without snapping a 5 mm drag puts Title near 12 + 5 = 17, off by the pixel rounding of at(),
    // so it is expected close to but not exactly 17.
    c->selectObjects({title});
    drag(vp, at(c, header, {20, 8}), at(c, header, {25, 8}));
    EXPECT_NEAR(title->geometry.x(), 17, 0.3);
    EXPECT_NE(title->geometry.x(), 17);
}

TEST_F(Designer, KeyboardNudgesAndResizesSelectedObjects)
{
    auto d = open();
    DesignCanvas *c = d->canvas();
    ReportObject *title = object(*d, "Title");
    // With a 2.5 mm grid, plain arrows step by 2.5, so Right and Down take Title from 0,0 to
    // 2.5,2.5.
    c->setGridSize(2.5);
    c->selectObjects({title});
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Right);
    QTest::keyClick(c, Qt::Key_Down);
    EXPECT_EQ(title->geometry.topLeft(), QPointF(2.5, 2.5));
    // Ctrl with an arrow moves by a fine step that ignores the grid: 2.5 - 0.1 = 2.4.
    QTest::keyClick(c, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(title->geometry.x(), 2.4);
    // Shift with an arrow resizes by one grid step: width 60 + 2.5 = 62.5.
    QTest::keyClick(c, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(title->geometry.width(), 62.5);
    const int steps = d->document().undoStack().count();
    // A held key repeats: one undo step.
    QTest::keyPress(c, Qt::Key_Down);
    // One press plus three auto-repeat events make four steps of 2.5, taking y from 2.5 to 12.5,
    // yet the undo stack grows by one command and one undo returns to 2.5. The last constructor
    // argument, true, marks each event as auto-repeated.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(c, &repeat);
    }
    EXPECT_DOUBLE_EQ(title->geometry.y(), 12.5);
    EXPECT_EQ(d->document().undoStack().count(), steps + 1);
    d->actUndo->trigger();
    EXPECT_DOUBLE_EQ(title->geometry.y(), 2.5);
    // Tab steps to the next object of the band.
    QTest::keyClick(c, Qt::Key_Tab);
    // Tab moves the selection from Title to the next object of the header.
    EXPECT_EQ(c->selectedObjects(), QList<ReportObject *> {object(*d, "Company")});
}

TEST_F(Designer, AlignsCopiesPastesAndDeletes)
{
    auto d = open();
    DesignCanvas *c = d->canvas();
    ReportObject *title = object(*d, "Title");
    ReportObject *companyText = object(*d, "Company");
    ReportObject *lineNo = object(*d, "LineNo");
    // LineNo comes first and is the reference: its left of 0 and width of 10 are copied, so
    // Company goes from 100 to 0 and from 80 to 10 wide.
    c->selectObjects({lineNo, title, companyText});
    d->actAlignLeft->trigger();
    d->actSameWidth->trigger();
    EXPECT_DOUBLE_EQ(title->geometry.x(), 0);
    EXPECT_DOUBLE_EQ(companyText->geometry.x(), 0);
    EXPECT_DOUBLE_EQ(companyText->geometry.width(), 10);
    // Align and same width are separate commands, so two undos bring Company back to 100.
    d->actUndo->trigger();
    d->actUndo->trigger();
    EXPECT_DOUBLE_EQ(companyText->geometry.x(), 100);
    // Aligned across bands in page terms: the same top on the page.
    c->selectObjects({title, lineNo});
    // Title and LineNo sit in different bands, so their tops are compared in page coordinates from
    // objectRect rather than as band-local y.
    d->actAlignTop->trigger();
    EXPECT_DOUBLE_EQ(c->objectRect(lineNo).top(), c->objectRect(title).top());

    d->actUndo->trigger();
    c->selectObjects({title, companyText});
    // Title and Company are copied and then pasted into the selected Header band, which afterwards
    // holds four objects.
    d->actCopy->trigger();
    c->selectBand(band(*d, "Header"));
    d->actPaste->trigger();
    ReportBand *header = band(*d, "Header");
    ASSERT_EQ(header->objects.size(), 4u);
    const QList<ReportObject *> pasted = c->selectedObjects();
    ASSERT_EQ(pasted.size(), 2);
    // Pasted texts get fresh names, Memo plus a number, rather than the names of the copied
    // objects.
    EXPECT_EQ(pasted.at(0)->name, QStringLiteral("Memo1"));
    EXPECT_EQ(pasted.at(1)->name, QStringLiteral("Memo2"));
    EXPECT_EQ(pasted.at(0)->geometry, title->geometry.translated(2, 2)); // stepped aside
    EXPECT_EQ(static_cast<TextObject *>(pasted.at(1))->text,
              QStringLiteral("[Company.\"Company Name\"]"));

    // Sending to back puts the selected object first in the band's object list.
    d->actSendToBack->trigger();
    EXPECT_EQ(header->objects.front().get(), pasted.at(0));
    // Delete removes both pasted objects, which are still selected; undo puts the same pointers
    // back in their old order.
    d->actDelete->trigger();
    EXPECT_EQ(header->objects.size(), 2u);
    d->actUndo->trigger();
    EXPECT_EQ(header->objects.size(), 4u);
    EXPECT_EQ(header->objects.front().get(), pasted.at(0)); // the same objects, where they were
}

TEST_F(Designer, PropertyEditorChangesThroughCommandsAndRefusesBadValues)
{
    auto d = open();
    DesignCanvas *c = d->canvas();
    PropertyEditor *pe = d->propertyEditor();
    auto *title = static_cast<TextObject *>(object(*d, "Title"));

    // Nothing selected: the page and the report.
    c->clearSelection();
    // With no selection the editor shows page and report fields.
    EXPECT_NE(pe->editor(QStringLiteral("page.paper")), nullptr);
    EXPECT_NE(pe->editor(QStringLiteral("report.title")), nullptr);

    c->selectObjects({title});
    auto *size = qobject_cast<QDoubleSpinBox *>(pe->editor(QStringLiteral("font.size")));
    ASSERT_NE(size, nullptr);
    // Changing the spin box applies at once through a command, with no apply call.
    size->setValue(14);
    EXPECT_DOUBLE_EQ(title->font.size, 14);
    auto *bold = qobject_cast<QCheckBox *>(pe->editor(QStringLiteral("font.bold")));
    bold->setChecked(true);
    EXPECT_TRUE(title->font.bold);
    auto *field = qobject_cast<QComboBox *>(pe->editor(QStringLiteral("text.dataField")));
    ASSERT_NE(field, nullptr);
    // The hidden KEYID is not offered as a data field.
    EXPECT_EQ(field->findText(QStringLiteral("Invoice.\"KEYID\"")), -1);
    EXPECT_TRUE(
        pe->apply(QStringLiteral("text.dataField"), QStringLiteral("Invoice.\"Invoice No\"")));
    EXPECT_EQ(title->text, QStringLiteral("[Invoice.\"Invoice No\"]"));
    EXPECT_TRUE(pe->apply(QStringLiteral("text.align"), QStringLiteral("Right")));
    EXPECT_TRUE(title->alignment & Qt::AlignRight);
    // Undo reverses the alignment, then the data field; the third undo reverses bold, and the
    // check box follows.
    d->actUndo->trigger();
    d->actUndo->trigger();
    EXPECT_EQ(title->text, QStringLiteral("INVOICE"));
    EXPECT_TRUE(title->font.bold);
    EXPECT_TRUE(bold->isChecked());
    d->actUndo->trigger();
    EXPECT_FALSE(title->font.bold);
    EXPECT_FALSE(bold->isChecked()); // the editor follows undo

    // Refused: shown, nothing changed, the old value back in the editor.
    const int steps = d->document().undoStack().index();
    // "company" differs from the existing "Company" only in case; after editingFinished the name
    // is unchanged and the line edit shows it again, while the stack index recorded just before
    // shows that no command was pushed.
    auto *name = qobject_cast<QLineEdit *>(pe->editor(QStringLiteral("object.name")));
    name->setText(QStringLiteral("company"));
    emit name->editingFinished();
    EXPECT_EQ(title->name, QStringLiteral("Title"));
    EXPECT_EQ(name->text(), QStringLiteral("Title"));
    // A reference to a field that Invoice does not have is refused.
    EXPECT_FALSE(pe->apply(QStringLiteral("text.text"), QStringLiteral("[Invoice.\"Nope\"]")));
    EXPECT_EQ(d->document().undoStack().index(), steps);
    // One error for each of the two refusals.
    EXPECT_EQ(prompter.errors().size(), 2);

    // Several objects: what they share, and a change goes to all in one step.
    c->selectObjects({title, object(*d, "Company")});
    // With two objects selected there is no name editor, since a name belongs to one object; a
    // fill change reaches both as one command.
    EXPECT_EQ(pe->editor(QStringLiteral("object.name")), nullptr);
    EXPECT_TRUE(pe->apply(QStringLiteral("object.fill"), QColor(Qt::yellow)));
    EXPECT_EQ(static_cast<TextObject *>(object(*d, "Company"))->fill, QColor(Qt::yellow));
    EXPECT_EQ(title->fill, QColor(Qt::yellow));
    EXPECT_EQ(d->document().undoStack().index(), steps + 1);
}

TEST_F(Designer, ExpressionEditorListsFunctionsAndChecksBeforeAccepting)
{
    // In Text mode with the Lines band given, the editor lists functions by category together with
    // the fields.
    ExpressionEditor editor(layout, {invoice.get(), company.get()}, ExpressionEditor::Mode::Text,
                            layout.findBand(QStringLiteral("Lines")));
    QTreeWidgetItem *fn = editor.findItem(QStringLiteral("NumToLetters"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->parent()->text(0), QStringLiteral("ctConv - conversion"));
    // Selecting a function shows its declaration and its description.
    editor.tvItems->setCurrentItem(fn);
    EXPECT_EQ(editor.lblDeclaration->text(),
              QStringLiteral("function NumToLetters(Number: Real): string"));
    EXPECT_EQ(editor.lblDescription->text(),
              QStringLiteral("Convert a numeric number into letters"));
    // Aggregates, system variables and functions are all expected in the tree.
    for (const char *listed : {"SUM", "COUNT", "Page#", "TotalPages#", "Line#", "FormatFloat"})
        EXPECT_NE(editor.findItem(QLatin1String(listed)), nullptr) << listed;

    editor.setExpression(QStringLiteral("In words: "));
    // Moves the cursor to the end so that the inserted items follow the text already set.
    QTextCursor end = editor.edExpression->textCursor();
    end.movePosition(QTextCursor::End);
    editor.edExpression->setTextCursor(end);
    // The function goes in as a bracketed call, and the field inserted next lands inside its
    // brackets as the argument.
    editor.insertItem(fn);
    editor.insertItem(editor.findItem(QStringLiteral("Amount")));
    // Inside the brackets of an expression a field is part of it.
    EXPECT_EQ(editor.expression(), QStringLiteral("In words: [NumToLetters(Invoice.\"Amount\")]"));
    editor.show();
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    // Expression mode with only the Invoice source, so "Rate" names nothing known.
    ExpressionEditor bad(layout, {invoice.get()}, ExpressionEditor::Mode::Expression);
    bad.setExpression(QStringLiteral("Invoice.\"Amount\" * Rate"));
    bad.show();
    // check fails and reports; accept then refuses too, so the dialog stays open, there are two
    // errors, and the first one names Rate.
    EXPECT_FALSE(bad.check());
    bad.accept();
    EXPECT_TRUE(bad.isVisible()); // not accepted
    EXPECT_EQ(prompter.errors().size(), 2);
    EXPECT_TRUE(prompter.errors().first().contains(QStringLiteral("Rate")));
    bad.setExpression(QStringLiteral("Invoice.\"Amount\" * 2"));
    // A correct expression passes check and reports success as an information.
    EXPECT_TRUE(bad.check());
    EXPECT_EQ(prompter.informations(), QStringList {QStringLiteral("The expression is correct.")});
}

TEST_F(Designer, BandsGoWhereTheyBelongAndPagesComeAndGo)
{
    auto d = open();
    DesignCanvas *c = d->canvas();
    ReportPage *page = d->layout().pages.front().get();
    auto order = [page] {
        QStringList names;
        for (const auto &b : page->bands)
            names << b->name;
        return names.join(' ');
    };
    // Bands are placed by type, not next to the selection: report title first, page header, group
    // header before the data band, its footer after it, summary, and page footer last.
    d->insertBand(BandType::PageFooter);
    c->selectBand(band(*d, "Lines"));
    d->insertBand(BandType::GroupHeader);
    c->selectBand(band(*d, "Lines"));
    d->insertBand(BandType::MasterFooter);
    d->insertBand(BandType::ReportTitle);
    d->insertBand(BandType::ReportSummary);
    EXPECT_EQ(
        order(),
        QStringLiteral(
            "ReportTitle1 Header GroupHeader1 Lines MasterFooter1 ReportSummary1 PageFooter1"));
    // One page header a page.
    EXPECT_FALSE(d->bandTypeActions.at(1)->isEnabled());
    // The page already has a page header, so that action is disabled and insertBand returns null
    // with an error.
    EXPECT_EQ(d->insertBand(BandType::PageHeader), nullptr);
    c->selectBand(band(*d, "Lines"));
    // Lines moves one place up, ahead of GroupHeader1.
    EXPECT_TRUE(d->moveBand(-1));
    EXPECT_EQ(order().section(' ', 0, 3), QStringLiteral("ReportTitle1 Header Lines GroupHeader1"));
    d->actUndo->trigger();
    // A band goes with its objects and comes back with them.
    c->selectBand(band(*d, "Header"));
    ReportObject *title = object(*d, "Title");
    // Deleting the band removes Title with it; undo restores the same object pointer.
    EXPECT_TRUE(d->deleteBand());
    EXPECT_EQ(d->layout().findObject(QStringLiteral("Title")), nullptr);
    d->actUndo->trigger();
    EXPECT_EQ(d->layout().findObject(QStringLiteral("Title")), title);

    // Pages: added after the current one with its paper, deleted, set up.
    ReportPage *second = d->addPage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(d->pageTabs()->count(), 2);
    EXPECT_EQ(d->pageTabs()->currentIndex(), 1);
    EXPECT_EQ(second->name, QStringLiteral("Page2"));
    // Starting from the page's own settings, only the orientation and the left margin change, so
    // 210 by 297 becomes 297 by 210.
    PageSettings landscape = PageSettings::of(*second);
    landscape.landscape = true;
    landscape.margins.setLeft(25);
    EXPECT_TRUE(d->applyPageSettings(landscape));
    EXPECT_EQ(second->size(), QSizeF(297, 210));
    // The new page has no bands, so the canvas shows no band boxes.
    EXPECT_DOUBLE_EQ(c->bandBoxes().isEmpty() ? 0 : 1, 0);
    // A left margin of 290 mm leaves no width on a 297 mm page, so these settings are refused.
    landscape.margins.setLeft(290);
    EXPECT_FALSE(d->applyPageSettings(landscape));
    // The list also holds the page header error from the insert refused earlier.
    EXPECT_EQ(prompter.errors(),
              (QStringList {QStringLiteral("The page already has a page header band."),
                            QStringLiteral("The margins leave no room on the page.")}));
    EXPECT_TRUE(d->deletePage());
    EXPECT_EQ(d->pageTabs()->count(), 1);
    // With one page left, the delete action is disabled.
    EXPECT_FALSE(d->actDeletePage->isEnabled()); // the last page stays
    // The first undo brings the deleted page back in landscape, the second reverts its settings to
    // 210 by 297.
    d->actUndo->trigger();
    d->actUndo->trigger();
    EXPECT_EQ(d->layout().pages.size(), 2u);
    EXPECT_EQ(d->layout().pages.back()->size(), QSizeF(210, 297));
}

TEST_F(Designer, NewOpenSaveToFileAndPicturesFromFiles)
{
    QTemporaryDir dir;
    auto d = open();
    const QByteArray before = xml(d->layout());

    // A file that is no layout is refused; a layout replaces the report, undoably.
    const QString junk = dir.filePath(QStringLiteral("junk.fr3"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html>not a layout</html>");
    }
    // The prompter answers the file dialog with the junk file, which openFile refuses with one
    // error and no change.
    prompter.files.enqueue(junk);
    EXPECT_FALSE(d->openFile());
    EXPECT_EQ(prompter.errors().size(), 1);
    EXPECT_EQ(xml(d->layout()), before);
    prompter.files.enqueue(test::TempDatabase::sourceDir()
                           + QStringLiteral("/reports/engine/tool/samples/invoice.fr3"));
    // A real layout replaces the report as one command, marks it modified and names the window
    // after its title.
    EXPECT_TRUE(d->openFile());
    EXPECT_EQ(d->layout().title, QStringLiteral("Invoice"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Report Designer - Invoice *"));
    EXPECT_NE(d->layout().findObject(QStringLiteral("AmountInWords")), nullptr);
    d->actUndo->trigger();
    EXPECT_EQ(xml(d->layout()), before);

    // newReport leaves one page with no bands; undo returns the previous layout.
    EXPECT_TRUE(d->newReport());
    EXPECT_EQ(d->layout().pages.size(), 1u);
    EXPECT_TRUE(d->layout().pages.front()->bands.empty());
    d->actUndo->trigger();

    // Without a save handler, Save writes a file, and the file reads back the same.
    const QString saved = dir.filePath(QStringLiteral("copy"));
    d->canvas()->selectObjects({object(*d, "Title")});
    d->canvas()->moveSelection(3, 0);
    // The name is given without an extension, and the file is expected at that name plus ".fr3".
    prompter.files.enqueue(saved);
    EXPECT_TRUE(d->save());
    EXPECT_FALSE(d->document().isModified());
    QFile file(saved + QStringLiteral(".fr3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ReportDocument back;
    back.loadFromBytes(file.readAll());
    EXPECT_EQ(xml(back), xml(d->layout()));

    // Pictures: a fixed picture from a file; a file that is no picture is refused.
    ReportBand *header = band(*d, "Header");
    // A picture inserted with the tool gets the name Picture plus a number and starts with no
    // image data.
    ReportObject *picture
        = d->canvas()->insertObject(DesignCanvas::Tool::Picture, header, QRectF(150, 0, 20, 15));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->name, QStringLiteral("Picture1"));
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(png));
    // The load button is found by its object name inside the property editor.
    auto *load
        = d->propertyEditor()->findChild<QToolButton *>(QStringLiteral("picture.image.load"));
    ASSERT_NE(load, nullptr);
    // Cleared so that the error list below holds only the picture error.
    prompter.clear();
    prompter.files.enqueue(junk);
    load->click();
    EXPECT_EQ(prompter.errors(), QStringList {QStringLiteral("The file is not a picture.")});
    EXPECT_TRUE(static_cast<PictureObject *>(picture)->imageData.isEmpty());
    // A PNG is stored as bytes in imageData, which decode back to 40 by 30.
    prompter.files.enqueue(png);
    load->click();
    EXPECT_EQ(QImage::fromData(static_cast<PictureObject *>(picture)->imageData).size(),
              QSize(40, 30));
    // The image editor's label shows the dimensions and the size of the data.
    EXPECT_EQ(qobject_cast<QLabel *>(d->propertyEditor()->editor(QStringLiteral("picture.image")))
                  ->text(),
              QStringLiteral("40 x 30, 1 KB"));
}

TEST_F(Designer, VariablesAndReportDataDialogsCheckWhatTheyAccept)
{
    // problem() gives empty text when the variables are acceptable, otherwise a message that
    // contains each case's substring.
    VariablesDialog variables(layout, {invoice.get()});
    // Taxed refers to Total, so one variable may use another; names must be a single word and
    // unique regardless of case, each needs an expression, and every name it uses must be known.
    const struct
    {
        QList<ReportVariable> list;
        const char *problem;
    } cases[] = {
        {{{"Total", "SUM(Invoice.\"Amount\")"}, {"Taxed", "Total * 1.1"}}, ""},
        {{{"Two Words", "1"}}, "not a valid variable name"},
        {{{"Total", "1"}, {"total", "2"}}, "two variables named"},
        {{{"Total", ""}}, "has no expression"},
        {{{"Total", "Invoice.\"Amount\" + Tax"}}, "Tax"},
    };
    for (const auto &c : cases) {
        variables.setVariables(c.list);
        const QString problem = variables.problem();
        // An empty problem string in a case means that no problem is expected.
        if (*c.problem)
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }

    // A group header adds a second row to the data dialog, after Lines.
    layout.pages.front()->addBand(BandType::GroupHeader, QStringLiteral("ByNo"), 6);
    ReportDataDialog data(layout, {invoice.get(), company.get()});
    ASSERT_EQ(data.tvBands->rowCount(), 2);
    // Column 2 holds a data set combo box for the data band and a condition line edit for the
    // group header.
    qobject_cast<QComboBox *>(data.tvBands->cellWidget(0, 2))
        ->setCurrentText(QStringLiteral("Company"));
    auto *condition = qobject_cast<QLineEdit *>(data.tvBands->cellWidget(1, 2));
    condition->setText(QStringLiteral("Invoice.\"Invoice No\""));
    // changes() lists one entry per edited row, Lines first.
    ASSERT_EQ(data.changes().size(), 2);
    EXPECT_EQ(data.changes().at(0).value, QStringLiteral("Company"));
    EXPECT_TRUE(data.problem().isEmpty());
    // A condition naming a field that Invoice lacks is reported.
    condition->setText(QStringLiteral("Invoice.\"Nothing\""));
    EXPECT_TRUE(data.problem().contains(QStringLiteral("no field")));
}

TEST_F(Designer, ShowsAnInvoiceLayoutAtTrueSize)
{
    // Data sets from the JSON sample feed the sample layout.
    auto sources = loadJsonDataSets(sampleBytes(QStringLiteral("invoice.json")));
    ReportDocument invoiceLayout;
    invoiceLayout.loadFromBytes(sampleBytes(QStringLiteral("invoice.fr3")));
    QList<ReportDataSource *> list;
    for (const auto &s : sources)
        list << s.get();
    ReportDesigner d(invoiceLayout, list, DesignerBan::NewReport | DesignerBan::LoadFromFile);
    d.resize(1440, 940);
    d.show();
    QApplication::processEvents();
    // At 100 % one millimetre takes the logical DPI divided by 25.4 mm per inch in pixels, and the
    // Lines band body is expected to be 180 mm wide.
    DesignCanvas *c = d.canvas();
    // 100 % is the paper's own size on the screen.
    EXPECT_NEAR(c->pxPerMm(), c->logicalDpiX() / 25.4, 1e-9);
    EXPECT_DOUBLE_EQ(c->bandBody(d.layout().findBand(QStringLiteral("Lines"))).width(), 180);
    EXPECT_EQ(d.dataTree()->topLevelItemCount(), 2);

    // Selecting an object shows its name and kind in the property editor's target label.
    c->selectObjects({d.layout().findObject(QStringLiteral("Info1"))});
    EXPECT_EQ(d.propertyEditor()->findChild<QLabel *>(QStringLiteral("lblTarget"))->text(),
              QStringLiteral("Info1 (Text)"));
    QApplication::processEvents();
    // Screenshots go to files, and only the result of saving them is checked.
    EXPECT_TRUE(d.grab().save(QStringLiteral("/tmp/designer-invoice.png")));

    c->selectObjects({d.layout().findObject(QStringLiteral("TotalLabel")),
                      d.layout().findObject(QStringLiteral("TotalValue")),
                      d.layout().findObject(QStringLiteral("AmountInWords"))});
    // Zoomed to 1.5 and scrolled to the summary band so the shot shows the selected totals.
    c->setZoom(1.5);
    c->ensureVisible(c->bandBody(d.layout().findBand(QStringLiteral("Summary1"))));
    QApplication::processEvents();
    EXPECT_TRUE(d.grab().save(QStringLiteral("/tmp/designer-invoice-summary.png")));

    // The invoice runs from the designer over its data: two pages.
    std::unique_ptr<ReportPlayer> player = d.preparePreview();
    // The preview over the sample data runs to two pages.
    ASSERT_TRUE(player);
    EXPECT_EQ(player->pages().pageCount(), 2);

    // The editor opens on the AmountInWords text with the summary band as context; an empty
    // problem means every name in it resolves.
    ExpressionEditor editor(d.layout(), list, ExpressionEditor::Mode::Text,
                            d.layout().findBand(QStringLiteral("Summary1")), &d);
    editor.setExpression(
        static_cast<TextObject *>(d.layout().findObject(QStringLiteral("AmountInWords")))->text);
    editor.tvItems->setCurrentItem(editor.findItem(QStringLiteral("NumToLetters")));
    editor.show();
    QApplication::processEvents();
    EXPECT_TRUE(editor.grab().save(QStringLiteral("/tmp/designer-expression.png")));
    EXPECT_TRUE(editor.problem().isEmpty()) << editor.problem().toStdString();

    // The same layout as a system layout: everything but preview banned.
    ReportDesigner system(invoiceLayout, list,
                          allDesignerBans() & ~DesignerBans(DesignerBan::Preview));
    // The system designer keeps preview enabled and save disabled.
    system.resize(1440, 940);
    system.show();
    system.canvas()->selectBand(system.layout().findBand(QStringLiteral("Lines")));
    QApplication::processEvents();
    EXPECT_TRUE(system.grab().save(QStringLiteral("/tmp/designer-system.png")));
    EXPECT_TRUE(system.actPreview->isEnabled());
    EXPECT_FALSE(system.actSave->isEnabled());
}
