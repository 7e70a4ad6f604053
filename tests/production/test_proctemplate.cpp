// The process template editor over a real database: a new template under "Untitled", renaming
// by Save, by closing and by the navigator's question, template numbers with quotes, the
// process picker.
#include "data/dataset.h"
#include "masters/tfrmstdlist.h"
#include "production/tfrmproctemplate.h"
#include "shell/grid/gridview.h"
#include "tests/masters/uitestsupport.h"
#include "tests/production/productionrows.h"

#include <QLineEdit>

using namespace kx;
using kx::test::whenModal;

namespace {

// Parameters for opening the template editor on one template number; an empty number makes the
// editor start a new template.
EditorParams templateParams(const QString &templateNo)
{
    EditorParams p;
    p.keyedByTemplateNo = true;
    p.TemplateNo = templateNo;
    p.navigationCaption = QStringLiteral("Process Template");
    p.navigationTag = 600;
    p.viewTag = 600;
    p.viewName = QStringLiteral("tvProcessTemplate");
    return p;
}

// Template editor tests. Rows go in through the data module's own executor, so they bypass the
// editor's datasets.
class TemplateEditorTest : public kx::test::DbWidgetTest
{
protected:
    void SetUp() override
    {
        DbWidgetTest::SetUp();
        // Routes ProductionRows through execUniDir, passing true only when arguments came. This is
        // the same executor whose last statement lastUniDirSql() reports, so inserts made here
        // also count as "last statements".
        rows.run = [this](const QString &sql, const QVariantList &args) {
            dm.execUniDir(sql, args, !args.isEmpty());
        };
    }
    int steps(const QString &templateNo)
    {
        // Counts steps of the number in every folder, so archived steps are included, which the
        // quote test relies on.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM PROCESSTEMPLATE WHERE TEMPLATENO=%1")
                          .arg(quoted(templateNo)))
            .toInt();
    }
    // Doubles each single quote and wraps the text in quotes: O'Brien 1 becomes 'O''Brien 1'. The
    // parameter is taken by value because replace() changes it in place.
    static QString quoted(QString s)
    {
        return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    }
    // Writes into the current record of the editor's dataset without posting it; Save, Insert or
    // Close is what stores it.
    void fillStep(int sqn, const QString &processId)
    {
        dm.dtCoreHdr->setValue(QStringLiteral("PROCESSSQN"), sqn);
        dm.dtCoreHdr->setValue(QStringLiteral("PROCESSID"), processId);
    }

    kx::test::ProductionRows rows;
};

TEST_F(TemplateEditorTest, ANewTemplateStaysUntitledWithoutARename)
{
    // With an empty number the editor opens a new template: the box and the record show
    // "Untitled".
    Tfrmproctemplate editor(nullptr, templateParams(QString()));
    editor.setUp();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Process Template - Process Template"));
    EXPECT_TRUE(editor.IsNew());
    EXPECT_EQ(editor.edTemplateNo->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
    EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("TEMPLATENO")).toString(),
              QStringLiteral("Untitled"));
    // The load query uses an empty TEMPLATENO, so no existing rows are read, not even earlier
    // "Untitled" ones.
    EXPECT_TRUE(dm.dtCoreHdr->selectSql().contains(QLatin1String("TEMPLATENO='' ")));
    EXPECT_EQ(dm.dtCoreHdr->updateTable(), QStringLiteral("PROCESSTEMPLATE"));
    // These tools are hidden in this editor; the name is streamed with a failure so the failing
    // tool can be seen.
    for (const char *hidden : {"tbColumns", "tbPrint", "tbDesign"})
        EXPECT_FALSE(editor.toolAction(QString::fromLatin1(hidden))->isVisible()) << hidden;

    fillStep(1, QStringLiteral("CUT"));
    // Posting the new step under "Untitled" needs no rename, because the number in the box still
    // matches the record.
    editor.tbSaveClick();
    EXPECT_EQ(editor.statusText(), QStringLiteral("Changes saved successfully."));
    EXPECT_EQ(steps(QStringLiteral("Untitled")), 1);
    // Checks that the stored step got folder 1 and a creation stamp, neither of which the test
    // set.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROCESSTEMPLATE WHERE KEYFOLDER=1 AND "
                                    "CREATEDON IS NOT NULL AND PROCESSID='CUT'"))
                  .toInt(),
              1);
    // This holds only because this test inserts nothing through rows.run, which uses the same
    // executor.
    EXPECT_TRUE(dm.lastUniDirSql().isEmpty()) << "a rename ran";
    // Nothing pending: Save shows nothing at all.
    editor.showStatus(QString());
    // The status is cleared first, so an empty status proves this second Save reported nothing.
    editor.tbSaveClick();
    EXPECT_TRUE(editor.statusText().isEmpty());
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    // Closing after everything was saved must show no prompt of any kind.
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(TemplateEditorTest, SavingUnderAnExistingNumberMergesIntoIt)
{
    rows.step(5001, QStringLiteral("CHAIR"), 1, QStringLiteral("CUT"));
    rows.step(5002, QStringLiteral("CHAIR"), 2, QStringLiteral("SEW"));
    // A leftover "Untitled" step already in the database; it is not loaded, yet the rename below
    // carries it too.
    rows.step(5003, QStringLiteral("Untitled"), 5, QStringLiteral("GLUE")); // left over
    Tfrmproctemplate editor(nullptr, templateParams(QString()));
    editor.setUp();
    // Only the new blank step is loaded, because the load query uses an empty number.
    EXPECT_EQ(dm.dtCoreHdr->recordCount(), 1); // only the new step
    fillStep(3, QStringLiteral("PAINT"));
    editor.edTemplateNo->setText(QStringLiteral("CHAIR"));
    editor.tbSaveClick();
    // The rename is one UPDATE keyed on the old number, with no folder or key filter.
    EXPECT_EQ(dm.lastUniDirSql(),
              QStringLiteral("UPDATE PROCESSTEMPLATE SET TEMPLATENO='CHAIR' WHERE "
                             "TEMPLATENO='Untitled'"));
    // The count is 4: CUT and SEW already under CHAIR, the new PAINT step, and the leftover GLUE
    // step that the UPDATE moved as well.
    EXPECT_EQ(steps(QStringLiteral("CHAIR")), 4);
    EXPECT_EQ(steps(QStringLiteral("Untitled")), 0);
    // After the merge the editor treats CHAIR as its number, so later changes are compared against
    // it.
    EXPECT_EQ(editor.numberInUse(), QStringLiteral("CHAIR"));
    editor.tbCloseClick();
    // Save already stored everything, so closing asks nothing.
    EXPECT_TRUE(prompts.questions().isEmpty());
}

TEST_F(TemplateEditorTest, NavigatorButtonsAskAboutAChangedNumber)
{
    rows.step(5101, QStringLiteral("T-1"), 1, QStringLiteral("CUT"));
    rows.step(5102, QStringLiteral("T-1"), 2, QStringLiteral("SEW"));
    Tfrmproctemplate editor(nullptr, templateParams(QStringLiteral("T-1")));
    editor.setUp();
    ASSERT_EQ(dm.dtCoreHdr->recordCount(), 2);
    GridView *grid = editor.tvProcessList;

    // No: the box shows the old number again and the appended step carries it.
    editor.edTemplateNo->setText(QStringLiteral("T-2"));
    // FakePrompter answers questions in queue order, so the answer is queued before the click that
    // asks.
    prompts.answers.enqueue(false);
    grid->navigatorClick(NavigatorButton::Insert);
    // Insert asks the changed-number question before it moves on, and asks it exactly once.
    EXPECT_EQ(prompts.questions(), QStringList {Tfrmproctemplate::changedQuestion()});
    EXPECT_EQ(editor.edTemplateNo->text(), QStringLiteral("T-1"));
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
    // Answering No restores the old number, so the appended step is filled with T-1 rather than
    // T-2.
    EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("TEMPLATENO")).toString(), QStringLiteral("T-1"));
    fillStep(3, QStringLiteral("PRESS"));
    grid->navigatorClick(NavigatorButton::Post);
    // The count is 3: the two loaded steps plus PRESS, posted by the Post button.
    EXPECT_EQ(steps(QStringLiteral("T-1")), 3);

    // Yes: every step is renamed before the button moves on.
    prompts.clear();
    editor.edTemplateNo->setText(QStringLiteral("T-2"));
    prompts.answers.enqueue(true);
    // The question appears again because the box differs from the number in use. Yes renames all
    // stored steps before the move.
    grid->navigatorClick(NavigatorButton::First);
    EXPECT_EQ(prompts.questions().size(), 1);
    EXPECT_EQ(steps(QStringLiteral("T-2")), 3);
    EXPECT_EQ(steps(QStringLiteral("T-1")), 0);

    // The editor knows the steps' number now: no second question, and a step appended later
    // belongs to the renamed template.
    prompts.clear();
    // The box now matches the number in use, so neither Next nor Insert asks.
    grid->navigatorClick(NavigatorButton::Next);
    grid->navigatorClick(NavigatorButton::Insert);
    EXPECT_TRUE(prompts.questions().isEmpty());
    EXPECT_EQ(dm.dtCoreHdr->value(QStringLiteral("TEMPLATENO")).toString(), QStringLiteral("T-2"));
    fillStep(4, QStringLiteral("PACK"));
    editor.tbSaveClick();
    // The count is 4: the three renamed steps plus PACK, saved under T-2.
    EXPECT_EQ(steps(QStringLiteral("T-2")), 4);
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    EXPECT_TRUE(prompts.questions().isEmpty());
}

TEST_F(TemplateEditorTest, AStepNotYetStoredFollowsTheRename)
{
    Tfrmproctemplate editor(nullptr, templateParams(QString()));
    editor.setUp();
    fillStep(1, QStringLiteral("CUT"));
    editor.edTemplateNo->setText(QStringLiteral("DESK"));
    prompts.answers.enqueue(true);
    // The unposted CUT step is posted by this Insert only after the rename, so it is stored
    // straight under DESK and "Untitled" gets nothing.
    editor.tvProcessList->navigatorClick(NavigatorButton::Insert);
    // The first step was stored by the Insert after the rename: under the new number.
    EXPECT_EQ(steps(QStringLiteral("DESK")), 1);
    EXPECT_EQ(steps(QStringLiteral("Untitled")), 0);
    fillStep(2, QStringLiteral("SAND"));
    // Closing with the SAND step still pending asks to save, and this Yes stores it.
    prompts.answers.enqueue(true);
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    EXPECT_EQ(prompts.questions().last(), QStringLiteral("Save changes made?"));
    EXPECT_EQ(steps(QStringLiteral("DESK")), 2);
}

TEST_F(TemplateEditorTest, NumbersWithQuotesAreLoadedAndRenamed)
{
    // selectFor puts the quoted number in place of %s, doubling its quotes.
    EXPECT_EQ(Tfrmproctemplate::selectFor(QStringLiteral("SELECT * FROM PROCESSTEMPLATE WHERE "
                                                         "TEMPLATENO=%s ORDER BY PROCESSSQN"),
                                          QStringLiteral("O'Brien 1")),
              QStringLiteral("SELECT * FROM PROCESSTEMPLATE WHERE TEMPLATENO='O''Brien 1' "
                             "ORDER BY PROCESSSQN"));
    rows.step(5201, QStringLiteral("O'Brien 1"), 1, QStringLiteral("CUT"));
    // The extra arguments are rate 10, Hours, duration 1 and folder 2, which puts this step in the
    // archive.
    rows.step(5202, QStringLiteral("O'Brien 1"), 2, QStringLiteral("SEW"), 10,
              QStringLiteral("Hours"), 1, 2); // archived: renamed too, not shown
    Tfrmproctemplate editor(nullptr, templateParams(QStringLiteral("O'Brien 1")));
    editor.setUp();
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join(QLatin1Char('|')).toStdString();
    // Only the folder 1 step is loaded, even though two share the number.
    ASSERT_EQ(dm.dtCoreHdr->recordCount(), 1);
    editor.edTemplateNo->setText(QStringLiteral("D'Arcy's 2"));
    editor.tbSaveClick();
    // Both numbers are quoted in the UPDATE, and it has no folder filter.
    EXPECT_EQ(dm.lastUniDirSql(),
              QStringLiteral("UPDATE PROCESSTEMPLATE SET TEMPLATENO='D''Arcy''s 2' WHERE "
                             "TEMPLATENO='O''Brien 1'"));
    // The count is 2, because the archived step followed the rename.
    EXPECT_EQ(steps(QStringLiteral("D'Arcy's 2")), 2);
    EXPECT_EQ(steps(QStringLiteral("O'Brien 1")), 0);
}

TEST_F(TemplateEditorTest, ClosingAndNewWithAChangedNumber)
{
    rows.step(5301, QStringLiteral("T-1"), 1, QStringLiteral("CUT"));
    {
        // Only the number was changed: closing asks; No keeps the template as it was.
        Tfrmproctemplate editor(nullptr, templateParams(QStringLiteral("T-1")));
        editor.setUp();
        editor.edTemplateNo->setText(QStringLiteral("T-9"));
        // Changing only the number still counts as a pending change: New is refused with the
        // pending-changes error.
        editor.tbNewClick();
        EXPECT_EQ(prompts.errors(), QStringList {EditorFrame::changesPendingMessage()});
        prompts.answers.enqueue(false);
        // No on the close question drops the change, so T-1 keeps its step.
        editor.tbCloseClick();
        EXPECT_TRUE(editor.isClosed());
        EXPECT_EQ(prompts.questions(), QStringList {QStringLiteral("Save changes made?")});
        EXPECT_EQ(steps(QStringLiteral("T-1")), 1);
    }
    {
        prompts.clear();
        Tfrmproctemplate editor(nullptr, templateParams(QStringLiteral("T-1")));
        editor.setUp();
        editor.edTemplateNo->setText(QStringLiteral("T-9"));
        // Yes on the close question renames the step to T-9 before the editor closes.
        prompts.answers.enqueue(true);
        editor.tbCloseClick();
        EXPECT_TRUE(editor.isClosed());
        EXPECT_EQ(steps(QStringLiteral("T-9")), 1);
        // Closing the editor also closes its dataset.
        EXPECT_FALSE(dm.dtCoreHdr->isActive());
    }
    {
        // A pending step blocks New; once saved, New starts another "Untitled" template.
        prompts.clear();
        Tfrmproctemplate editor(nullptr, templateParams(QStringLiteral("T-9")));
        editor.setUp();
        // Editing a field of the loaded step leaves a pending change that blocks New.
        dm.dtCoreHdr->setValue(QStringLiteral("PROCESSSQN"), 4);
        editor.tbNewClick();
        EXPECT_EQ(prompts.errors(), QStringList {EditorFrame::changesPendingMessage()});
        editor.tbSaveClick();
        editor.tbNewClick();
        // The error count stays at 1, so once saved, New went through without a second error.
        EXPECT_EQ(prompts.errors().size(), 1);
        EXPECT_EQ(editor.edTemplateNo->text(), QStringLiteral("Untitled"));
        EXPECT_EQ(dm.dtCoreHdr->recordCount(), 1);
        EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
        prompts.answers.enqueue(false);
        editor.tbCloseClick();
        // The sequence 4 was stored on step 5301, now under T-9.
        EXPECT_EQ(scalar(QStringLiteral("SELECT PROCESSSQN FROM PROCESSTEMPLATE WHERE KEYID=5301"))
                      .toInt(),
                  4);
        // The new "Untitled" step was dropped by answering No on close.
        EXPECT_EQ(steps(QStringLiteral("Untitled")), 0);
    }
}

TEST_F(TemplateEditorTest, PickersFillTheNumberAndTheStep)
{
    rows.process(3001, QStringLiteral("CUT"), 12.5, QStringLiteral("Hours"), 2);
    rows.item(4001, QStringLiteral("CHAIR-01"), 45);
    rows.step(5401, QStringLiteral("T-1"), 7, QStringLiteral("OLD"));
    Tfrmproctemplate editor(nullptr, templateParams(QStringLiteral("T-1")));
    editor.setUp();

    // The handler is queued before the click, because the click opens the list modally and does
    // not return until the list closes.
    whenModal<TfrmStdList>([&](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Process"));
        ASSERT_TRUE(dm.dtStdList->locate(QStringLiteral("PROCESSID"), QStringLiteral("CUT")));
        f->btnOKClick();
    });
    // The process picker fills the step from the PROCESS row but keeps its sequence, 7.
    editor.tvProcessListPROCESSIDPropertiesButtonClick();
    // Picking a process puts the loaded step into Edit.
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Edit);
    const auto v = [&](const char *f) {
        return dm.dtCoreHdr->value(QString::fromLatin1(f));
    };
    EXPECT_EQ(v("PROCESSID").toString(), QStringLiteral("CUT"));
    EXPECT_EQ(v("DESCRIPTION").toString(), QStringLiteral("CUT process"));
    EXPECT_DOUBLE_EQ(v("RATE").toDouble(), 12.5);
    EXPECT_EQ(v("UOM").toString(), QStringLiteral("Hours"));
    EXPECT_DOUBLE_EQ(v("ESTDURATION").toDouble(), 2);
    EXPECT_EQ(v("UPDATEINVENTORY").toString(), QStringLiteral("N"));
    EXPECT_EQ(v("PROCESSSQN").toInt(), 7);

    // No row is located, so OK takes the list's current row; the test expects it to be CHAIR-01.
    whenModal<TfrmStdList>([&](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Item"));
        f->btnOKClick();
    });
    editor.edTemplateNoPropertiesButtonClick();
    EXPECT_EQ(editor.edTemplateNo->text(), QStringLiteral("CHAIR-01"));
    // Saving writes both the picked number and the picked process onto the existing step 5401.
    editor.tbSaveClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT TEMPLATENO || '/' || PROCESSID || '/' || PROCESSSQN "
                                    "FROM PROCESSTEMPLATE WHERE KEYID=5401"))
                  .toString(),
              QStringLiteral("CHAIR-01/CUT/7"));
}

TEST_F(TemplateEditorTest, Screenshot)
{
    rows.step(5501, QStringLiteral("CHAIR-01"), 1, QStringLiteral("CUT"), 12.5,
              QStringLiteral("Hours"), 2);
    rows.step(5502, QStringLiteral("CHAIR-01"), 2, QStringLiteral("SEW"), 0.4,
              QStringLiteral("Minutes"), 35);
    rows.step(5503, QStringLiteral("CHAIR-01"), 3, QStringLiteral("PAINT"), 18,
              QStringLiteral("Hours"), 0.75);
    Tfrmproctemplate editor(nullptr, templateParams(QStringLiteral("CHAIR-01")));
    editor.setUp();
    // A status text shown only for the picture.
    editor.showStatus(QStringLiteral("Click the ellipsis button to select item code as the "
                                     "template number"));
    kx::test::screenshot(&editor, QStringLiteral("template-editor"));
    // Footer 0 counts the steps: 3.
    EXPECT_EQ(editor.tvProcessList->footerText(0), QStringLiteral("3"));
}

} // namespace
