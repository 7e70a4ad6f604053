// Printing as a user does it in the program: the main window with every view module and the
// program's printing, over the delivered layouts and the sample documents. Print on the customer
// list and in an invoice editor opens the real preview with the document's rows, and the
// preview's export writes them to a PDF; the process templates print as a list with the folder
// and the focused step.
#include "data/fbclient.h"
#include "data/schemainstaller.h"
#include "documents/editoropeners.h"
#include "documents/tfrmcorefunction.h"
#include "production/productionmodules.h"
#include "reports/engine/scriptfunctions.h"
#include "reports/engine/ui/reportpreview.h"
#include "reports/reportprinting.h"
#include "reports/ui/reporthooks.h"
#include "shell/tfrmrptfilters.h"
#include "tests/masters/uitestsupport.h"
#include "tests/reports/printingfixture.h"
#include "tests/shell/mainwindowfixture.h"
#include "tests/support/pdffiles.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kx;
using kx::test::pdfText;
using kx::test::PreviewRecorder;
using kx::test::TempDatabase;
using kx::test::whenModal;

namespace {

class ProgramPrintingTest : public kx::test::MainWindowTest
{
protected:
    void SetUp() override
    {
        registerEditorOpeners(modules);
        registerReportHooks(modules);
        registerProductionModules(modules);
        modules.setReportActions(&printing);
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        w->setPopupForm(&form);
        logInAdmin();
        ASSERT_TRUE(files.isValid());

        Database conn;
        conn.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        QFile f(TempDatabase::sourceDir() + QStringLiteral("/tests/reports/sample_documents.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        SchemaInstaller::runScript(conn, QString::fromUtf8(f.readAll()),
                                   QStringLiteral("sample_documents.sql"));
        conn.detach();
    }
    void TearDown() override
    {
        if (w)
            w->setPopupForm(nullptr);
        MainWindowTest::TearDown();
    }

    // Runs print() with the program's preview installed, exports what it shows to a PDF through
    // the preview's own export and answers the PDF's text ("" when no preview appeared).
    QString printToPdf(const QString &name, const std::function<void()> &print)
    {
        const ReportPlayer::PreviewScope scope(nullptr); // undoes the installation
        installReportPreview();
        const QString pdf = files.filePath(name);
        bool shown = false;
        whenModal<ReportPreview>([&](ReportPreview *preview) {
            shown = true;
            EXPECT_EQ(preview->pageCount(), 1);
            prompter.files.enqueue(pdf);
            EXPECT_TRUE(preview->exportTo(QStringLiteral("pdf")));
            preview->reject();
        });
        print();
        EXPECT_TRUE(shown) << prompter.shown.join(QLatin1Char('|')).toStdString();
        return shown ? pdfText(pdf) : QString();
    }

    NumToLettersFunction numToLetters; // as the program offers it to layouts
    ReportPrinting printing;
    Tfrmrptfilters form;
    QTemporaryDir files;
};

} // namespace

TEST_F(ProgramPrintingTest, PrintOnTheCustomerListAndInAnInvoiceEditorExportsTheDocument)
{
    // The customer list prints the focused customer of the folder.
    w->navigationItemClick(10);
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 1000002));
    const QString customers
        = printToPdf(QStringLiteral("customer.pdf"), [&] { w->tbPrintClick(); });
    EXPECT_TRUE(customers.contains(QLatin1String("Customer List")));
    EXPECT_TRUE(customers.contains(QLatin1String("Harbor Furniture Co")))
        << customers.toStdString();
    EXPECT_TRUE(customers.contains(QLatin1String("21 Quay Street")));
    EXPECT_FALSE(customers.contains(QLatin1String("Northern Motor Works")));
    EXPECT_TRUE(customers.contains(QLatin1String("Customers: 1")));

    // The invoice editor, opened from the invoice list, prints its own invoice.
    w->navigationItemClick(200);
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 1000101));
    QString invoice;
    bool edited = false;
    whenModal<TfrmCoreFunction>([&](TfrmCoreFunction *editor) {
        edited = true;
        invoice = printToPdf(QStringLiteral("invoice.pdf"), [&] { editor->tbPrintClick(); });
        editor->tbCloseClick();
    });
    w->rowDoubleClick();
    ASSERT_TRUE(edited);
    for (const char *text : {"INVOICE", "INV-2024-0117", "Northern Motor Works Bhd", "BRK-1020",
                             "SHF-3310", "LAB-CNC", "STL-BAR40", "3,566.57", "3,276.40",
                             "Three Thousand Two Hundred Seventy Six and Cents 40/100 Only"})
        EXPECT_TRUE(invoice.contains(QLatin1String(text))) << text << "\n" << invoice.toStdString();
    // Not the other invoice's lines.
    EXPECT_FALSE(invoice.contains(QLatin1String("OAK-BOARD")));
    EXPECT_FALSE(invoice.contains(QLatin1String("INV-2024-0118")));
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
}

TEST_F(ProgramPrintingTest, TheProcessTemplateViewPrintsItsListWithTheFolderAndTheFocusedStep)
{
    // A condition on the delivered list: it narrows the rows and is described in the layout.
    exec(QStringLiteral("UPDATE RPTHEADER SET RPTFILTER = RPTFILTER || ? WHERE KEYID = 210"),
         {QStringLiteral("rptdsTemplateList|Process ID|PROCESSID|=|'CNC-TURN'|\r\n")});
    PreviewRecorder preview;
    w->navigationItemClick(600);
    const struct
    {
        qint64 focused;
        QStringList steps; // descriptions printed
    } cases[] = {
        {1000072, {QStringLiteral("CNC turning and facing")}},
        {1000073, {QStringLiteral("CNC milling of the bracket")}},
        {1000071, {}}, // sawing is no CNC step
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.focused);
        ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), c.focused));
        preview.shown.clear();
        w->tbPrintClick();
        ASSERT_EQ(preview.shown.size(), 1) << prompter.shown.join('|').toStdString();
        const QStringList &texts = preview.shown[0].texts;
        for (const QString &step :
             {QStringLiteral("Saw bar stock to length"), QStringLiteral("CNC turning and facing"),
              QStringLiteral("CNC milling of the bracket")})
            EXPECT_EQ(texts.contains(step), c.steps.contains(step)) << step.toStdString();
        EXPECT_TRUE(
            texts.join(QLatin1Char('\n')).contains(QLatin1String("1. Process ID = 'CNC-TURN'")))
            << texts.join('|').toStdString();
    }

    // In the archive the same step prints only when it lies there.
    exec(QStringLiteral("UPDATE PROCESSTEMPLATE SET KEYFOLDER = 2 WHERE KEYID = 1000073"));
    w->pmiFolderClick(2);
    ASSERT_TRUE(dm.dtMainHdr->locate(QStringLiteral("KEYID"), 1000073));
    preview.shown.clear();
    w->tbPrintClick();
    ASSERT_EQ(preview.shown.size(), 1);
    EXPECT_TRUE(preview.shown[0].texts.contains(QStringLiteral("CNC milling of the bracket")));
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
}
