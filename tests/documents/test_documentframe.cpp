// The document family of the editor frame through a small document editor over the payment
// tables: the new header stored at once, detail rows, the close rules with details, the
// document-number statements, the detail grid's layout files and the report slot.
#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "documents/dbcontrols.h"
#include "documents/editorframe.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridlayoutfile.h"
#include "tests/documents/editortestsupport.h"
#include "tests/masters/uitestsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

using namespace kx;
using kx::test::FakeReports;

namespace {

// A document editor as the later editors build theirs: statements from its tables, a number
// field with its generator statement, a detail grid, a report slot.
class PaymentLikeEditor : public EditorFrame
{
public:
    // Builds the header's number field on dtCoreHdr's PAYNO, gives it a button that runs the
    // generator statement, and hands the frame a detail grid whose single editable view shows
    // three dtCoreDet columns.
    PaymentLikeEditor(const EditorParams &p)
        : EditorFrame(nullptr, p)
    {
        Tdm *dm = Tdm::instance();
        edPayNo = new DbEdit(dm->dtCoreHdr, QStringLiteral("PAYNO"), FieldKind::Text, headerArea());
        registerField(edPayNo, documentNumberHint());
        // The frame puts the field's text, as typed, in place of %s: "5000" gives "SET GENERATOR
        // PAYMENTNO_GEN TO 5000", and an empty field leaves the statement ending in "TO ".
        addDocumentNumberButton(edPayNo, QStringLiteral("SET GENERATOR PAYMENTNO_GEN TO %s"));
        grid = new Grid(this);
        GridViewDecl view;
        // The view name also names the layout file: the layout test reads and writes
        // "tvPayDet.lyt" in the application folder.
        view.name = QStringLiteral("tvPayDet");
        view.caption = QStringLiteral("Payment");
        view.model = dm->dtCoreDet->model();
        view.editable = true;
        view.columns = {shownColumn(QStringLiteral("DOCNO"), QStringLiteral("Document #")),
                        shownColumn(QStringLiteral("DESCRIPTION1"), QStringLiteral("Description")),
                        shownColumn(QStringLiteral("AMOUNT"), QStringLiteral("Amount"))};
        grid->addView(view);
        // Once the grid is the detail grid, the frame applies and stores its layout, but only when
        // RememberLayout is set.
        setDetailGrid(grid);
    }
    DbEdit *edPayNo;
    Grid *grid;
    // Counts the frame's resetTotals calls; one New gives 1 in the first test.
    int totalsReset = 0;

protected:
    // The window title joins this caption and the navigation caption: "Payment Kx - Payment".
    QString ownCaption() const override { return QStringLiteral("Payment Kx"); }
    EditorFamily family() const override { return EditorFamily::Document; }
    // Only tag 300 is served, which paymentParams always passes; an editor opened for a view it
    // does not serve keeps empty statements.
    bool servesViewTag(int tag) const override { return tag == 300; }
    // Every print and design call on the report actions carries 205 (see the last test).
    int reportSlot() const override { return 205; }
    void resetTotals() override { ++totalsReset; }
    // These datasets are opened on the document key through PKEYID and are held by the editor
    // while it is open.
    QList<Dataset *> detailDatasets() const override { return {Tdm::instance()->dtCoreDet}; }
    // No detail delete statement is given; the first test shows the frame building "DELETE FROM
    // PAYDET WHERE KEYID=:OLD_KEYID" from detailTable.
    EditorStatements ownStatements() const override
    {
        EditorStatements st;
        st.headerTable = QStringLiteral("PAYHDR");
        // Only KEYID and PAYNO are parameters; date, folder and method are literals, so a new
        // header can be inserted before anything is typed.
        st.headerInsert
            = QStringLiteral("INSERT INTO PAYHDR(KEYID, PAYNO,PAYDATE,KEYFOLDER,PAYMETHOD)"
                             "  VALUES(:KEYID,:PAYNO,'TODAY',1,'CASH') ");
        st.headerSetList = QStringLiteral("PAYNO = :PAYNO,REMARK = :REMARK ");
        st.detailTable = QStringLiteral("PAYDET");
        // PKEYID is set to the header's key, so the detail shows only that document's rows.
        st.detailSelect
            = QStringLiteral("SELECT KEYID,FKEYID,DOCNO,DESCRIPTION1,AMOUNT FROM PAYDET "
                             "WHERE FKEYID=:PKEYID ORDER BY KEYID ");
        st.detailInsert
            = QStringLiteral("INSERT INTO PAYDET(KEYID,FKEYID,DOCNO,DESCRIPTION1,AMOUNT)"
                             "  VALUES(:KEYID,:PKEYID,:DOCNO,:DESCRIPTION1,:AMOUNT) ");
        st.detailSetList
            = QStringLiteral("DOCNO = :DOCNO,DESCRIPTION1 = :DESCRIPTION1,AMOUNT = :AMOUNT ");
        // Reads one detail row again by its old key after it is posted.
        st.detailRefresh
            = QStringLiteral("SELECT KEYID,FKEYID,DOCNO,DESCRIPTION1,AMOUNT FROM  PAYDET "
                             "where KEYID=:OLD_KEYID");
        return st;
    }
};

// Tag 300 is both navigation and view tag; the layout option is off unless a test asks for it, so
// only the layout test touches layout files.
EditorParams paymentParams(qint64 key, bool rememberLayout = false)
{
    EditorParams p = kx::test::viewEditorParams(300, QStringLiteral("Payment"), QString(), key);
    p.RememberLayout = rememberLayout;
    return p;
}

// Each test gets its own temporary application folder, so layout files written by one test cannot
// reach another.
class DocumentFrameTest : public kx::test::DbWidgetTest
{
protected:
    void SetUp() override
    {
        DbWidgetTest::SetUp();
        ASSERT_TRUE(appDir.isValid());
        setApplicationFolder(appDir.path());
    }
    // Stored payment headers, used to show when New and close insert rows.
    int payments() { return scalar(QStringLiteral("SELECT COUNT(*) FROM PAYHDR")).toInt(); }
    QTemporaryDir appDir;
};

// Key -1 opens a new document, yet setUp inserts its header at once, so nothing is pending and
// closing asks no question.
TEST_F(DocumentFrameTest, NewDocumentIsStoredAtOnceWithItsNumberAndClosesWithoutAQuestion)
{
    PaymentLikeEditor editor(paymentParams(-1));
    editor.setUp();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Payment Kx - Payment"));
    // The header row exists after setUp alone.
    EXPECT_EQ(payments(), 1);
    EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Browse);
    const qint64 key = dm.dtCoreHdr->value(QStringLiteral("KEYID")).toLongLong();
    EXPECT_EQ(editor.DocumentKey(), key);
    // The editor holds its datasets while it is open.
    EXPECT_EQ(dm.dtCoreHdr->user(), &editor);
    EXPECT_EQ(dm.dtCoreDet->user(), &editor);
    // PAYNO is filled from the stored row, not typed.
    EXPECT_FALSE(editor.edPayNo->text().isEmpty()); // the database's number, read back
    EXPECT_TRUE(dm.dtCoreDet->isActive());
    EXPECT_EQ(dm.dtCoreDet->param(QStringLiteral("PKEYID")).toLongLong(), key);
    EXPECT_EQ(dm.dtCoreDet->deleteSql(),
              QStringLiteral("DELETE FROM PAYDET WHERE KEYID=:OLD_KEYID"));
    EXPECT_TRUE(editor.toolAction(QStringLiteral("tbColumns"))->isVisible());
    EXPECT_EQ(editor.toolAction(QStringLiteral("tbNew"))->toolTip(),
              QStringLiteral("Create New Document"));

    // New stores another document at once and reopens the (empty) details on it.
    editor.tbNewClick();
    // New inserts a second header and moves the detail's PKEYID to the new key.
    EXPECT_EQ(payments(), 2);
    EXPECT_NE(editor.DocumentKey(), key);
    EXPECT_EQ(dm.dtCoreDet->param(QStringLiteral("PKEYID")).toLongLong(), editor.DocumentKey());
    EXPECT_EQ(editor.totalsReset, 1);

    // Everything is stored, so close shows no prompt, adds no row and releases the header dataset.
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_EQ(payments(), 2);
    EXPECT_EQ(dm.dtCoreHdr->user(), nullptr);
}

// A detail row in edit does not block New; on close, the answer decides whether pending detail and
// header are stored.
TEST_F(DocumentFrameTest, DetailRowsAndTheCloseQuestion)
{
    // A detail row being edited does not block New; the reopened detail drops it.
    {
        PaymentLikeEditor editor(paymentParams(-1));
        editor.setUp();
        // An appended, unposted detail row.
        dm.dtCoreDet->append();
        dm.dtCoreDet->setValue(QStringLiteral("DOCNO"), QStringLiteral("INV-1"));
        editor.tbNewClick();
        EXPECT_TRUE(prompts.errors().isEmpty());
        // Reopening the detail on the new document drops the row being edited.
        EXPECT_FALSE(dm.dtCoreDet->isEditing());
        // Pending detail, No: dropped.
        dm.dtCoreDet->append();
        dm.dtCoreDet->setValue(QStringLiteral("DOCNO"), QStringLiteral("INV-2"));
        // Answers the close question with No.
        prompts.answers.enqueue(false);
        editor.tbCloseClick();
        EXPECT_EQ(prompts.questions(), QStringList {QStringLiteral("Save changes made?")});
        EXPECT_TRUE(editor.isClosed());
    }
    // Neither INV-1 nor INV-2 reached the table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PAYDET")).toInt(), 0);

    // Pending detail and header, Yes: both stored, the detail under its header.
    prompts.clear();
    PaymentLikeEditor editor(paymentParams(-1));
    editor.setUp();
    const qint64 key = editor.DocumentKey();
    dm.dtCoreDet->append();
    dm.dtCoreDet->setValue(QStringLiteral("DOCNO"), QStringLiteral("INV-3"));
    dm.dtCoreDet->setValue(QStringLiteral("AMOUNT"), 200);
    // A typed header value makes the header pending too.
    editor.edPayNo->typeText(QStringLiteral("P-77"));
    // Yes posts both; the detail row gets the header's key through PKEYID.
    prompts.answers.enqueue(true);
    editor.tbCloseClick();
    EXPECT_TRUE(editor.isClosed());
    EXPECT_EQ(scalar(QStringLiteral("SELECT FKEYID FROM PAYDET WHERE DOCNO='INV-3'")).toLongLong(),
              key);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PAYNO FROM PAYHDR WHERE KEYID=%1").arg(key)).toString(),
              QStringLiteral("P-77"));
    // Closing also closes the detail dataset.
    EXPECT_FALSE(dm.dtCoreDet->isActive());
}

TEST_F(DocumentFrameTest, DocumentNumberStatementsRunTheTextAsTyped)
{
    PaymentLikeEditor editor(paymentParams(-1));
    editor.setUp();
    // GEN_ID with step 0 reads the generator without moving it.
    const auto generator = [this] {
        return scalar(QStringLiteral("SELECT GEN_ID(PAYMENTNO_GEN, 0) FROM RDB$DATABASE"))
            .toLongLong();
    };

    editor.edPayNo->typeText(QStringLiteral("5000"));
    prompts.answers.enqueue(false); // No: nothing runs
    // Each click asks the question; the answer queued before it decides whether the statement
    // runs.
    editor.edPayNo->button()->click();
    EXPECT_EQ(prompts.questions(),
              QStringList {QStringLiteral("Set current document number to run automatically ?")});
    EXPECT_NE(generator(), 5000);

    prompts.answers.enqueue(true);
    editor.edPayNo->button()->click();
    // lastUniDirSql holds the statement text exactly as it was sent.
    EXPECT_EQ(dm.lastUniDirSql(), QStringLiteral("SET GENERATOR PAYMENTNO_GEN TO 5000"));
    EXPECT_EQ(generator(), 5000);
    EXPECT_TRUE(prompts.errors().isEmpty());

    // An empty field: the database refuses the statement and the generator stays.
    editor.edPayNo->typeText(QString());
    prompts.answers.enqueue(true);
    editor.edPayNo->button()->click();
    // With an empty field the statement ends after "TO "; the database refuses it, one error is
    // shown and the generator keeps 5000.
    EXPECT_EQ(dm.lastUniDirSql(), QStringLiteral("SET GENERATOR PAYMENTNO_GEN TO "));
    EXPECT_EQ(prompts.errors().size(), 1);
    EXPECT_EQ(generator(), 5000);

    // The next document runs on from the number.
    editor.tbSaveClick();
    // The generator stands at 5000, so the next document's number reads back as 5001.
    editor.tbNewClick();
    EXPECT_EQ(editor.edPayNo->text(), QStringLiteral("5001"));
}

TEST_F(DocumentFrameTest, LayoutFilesAreReadAndWrittenOnlyWithTheOptionOn)
{
    // The file the frame uses for the view named tvPayDet.
    const QString file = applicationFolder() + QStringLiteral("tvPayDet.lyt");
    // A stored layout with "Description" hidden.
    {
        // A separate grid with the same view name writes a layout in which DESCRIPTION1 is hidden.
        Grid g;
        GridViewDecl v;
        v.name = QStringLiteral("tvPayDet");
        v.columns
            = {shownColumn(QStringLiteral("DOCNO")), shownColumn(QStringLiteral("DESCRIPTION1")),
               shownColumn(QStringLiteral("AMOUNT"))};
        GridView *view = g.addView(v);
        view->setColumnVisible(view->column(QStringLiteral("DESCRIPTION1")), false);
        GridLayout layout = view->currentLayout();
        QString error;
        ASSERT_TRUE(GridLayoutFile::write(file, layout, &error)) << error.toStdString();
    }
    // The stored bytes, kept to show later that a close with the option off leaves the file as it
    // was.
    const QByteArray stored = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    {
        // Option off: the stored layout is not applied (DESCRIPTION1 stays visible) and closing
        // writes nothing.
        PaymentLikeEditor off(paymentParams(-1, false));
        off.setUp();
        GridView *view = off.grid->view(QStringLiteral("tvPayDet"));
        EXPECT_TRUE(view->visibleColumnNames().contains(
            view->column(QStringLiteral("DESCRIPTION1"))->name()));
        view->setColumnVisible(view->column(QStringLiteral("AMOUNT")), false);
        off.tbCloseClick();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), stored); // not written
    }
    {
        // Option on: setUp applies the stored layout, and closing writes the grid's layout, now
        // with AMOUNT hidden as well.
        PaymentLikeEditor on(paymentParams(-1, true));
        on.setUp();
        GridView *view = on.grid->view(QStringLiteral("tvPayDet"));
        EXPECT_FALSE(view->visibleColumnNames().contains(
            view->column(QStringLiteral("DESCRIPTION1"))->name()));
        view->setColumnVisible(view->column(QStringLiteral("AMOUNT")), false);
        on.tbCloseClick();
    }
    GridLayout written;
    QString error;
    ASSERT_TRUE(GridLayoutFile::read(file, &written, &error)) << error.toStdString();
    bool amountHidden = false;
    // Any column name ending in AMOUNT counts; the last such entry decides.
    for (const GridColumnLayout &c : written.columns)
        if (c.name.endsWith(QLatin1String("AMOUNT")))
            amountHidden = !c.visible;
    EXPECT_TRUE(amountHidden);
}

TEST_F(DocumentFrameTest, PrintAndDesignHandTheSlotToTheReportActions)
{
    {
        // Without report actions in the parameters the print button is disabled.
        PaymentLikeEditor without(paymentParams(-1));
        without.setUp();
        EXPECT_FALSE(without.toolButton(QStringLiteral("tbPrint"))->isEnabled());
        without.tbCloseClick();
    }
    FakeReports reports;
    // With design answering false the frame reports on the status bar that the report cannot be
    // saved.
    reports.designResult = false; // a system layout: nothing stored
    EditorParams params = paymentParams(-1);
    params.reports = &reports;
    PaymentLikeEditor editor(params);
    editor.setUp();
    EXPECT_TRUE(editor.toolButton(QStringLiteral("tbPrint"))->isEnabled());
    editor.tbPrintClick();
    editor.tbDesignClick();
    // From here print throws DbError; the frame shows its message as an error, and the test goes
    // on, so the exception does not leave the frame.
    reports.fail = true;
    editor.tbPrintClick();
    // Each print passes slot 205 and the document key; design passes only the slot.
    EXPECT_EQ(reports.calls,
              (QStringList {QStringLiteral("print 205 %1").arg(editor.DocumentKey()),
                            QStringLiteral("design 205"),
                            QStringLiteral("print 205 %1").arg(editor.DocumentKey())}));
    EXPECT_EQ(editor.statusText(), QStringLiteral("System report cannot be saved."));
    EXPECT_EQ(prompts.errors(),
              QStringList {QStringLiteral("Report Content is empty. Printing aborted.")});
}

} // namespace
