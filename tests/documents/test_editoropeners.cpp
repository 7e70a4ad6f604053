// The view modules of the editors the program registers with the main window's registry.
#include "data/dataset.h"
#include "documents/editoropeners.h"
#include "documents/itemreceivingmodule.h"
#include "documents/tfrmcorefunction.h"
#include "documents/tfrmitemin.h"
#include "documents/tfrmpaykx.h"
#include "masters/cardview.h"
#include "masters/tfrmstdlist.h"
#include "tests/masters/uitestsupport.h"

#include <QLabel>

using namespace kx;
using kx::test::whenModal;

namespace {

// The registry is filled by the program's own registration before each test.
class OpenersTest : public kx::test::DbWidgetTest
{
protected:
    void SetUp() override
    {
        DbWidgetTest::SetUp();
        registerEditorOpeners(registry);
    }
    bool hasEditor(int tag) const
    {
        // A tag counts only if its module exists and has an editor.
        return registry.hasModule(tag) && registry.module(tag).hasEditor();
    }
    bool open(int tag, const EditorRequest &r)
    {
        // Returns false without opening anything when the tag has no editor.
        if (!hasEditor(tag))
            return false;
        registry.module(tag).openEditor(r);
        return true;
    }
    ViewModuleRegistry registry;
};

TEST_F(OpenersTest, ListsCompanyAndDocumentEditorsAreRegistered)
{
    // The list, company and document tags expected to open editors.
    for (int tag : {10, 20, 30, 40, 50, 60, 70, 99, 100, 200, 300, 400})
        EXPECT_TRUE(hasEditor(tag)) << tag;
}

TEST_F(OpenersTest, DoubleClickLocatesTheRowAndNewLocatesNothing)
{
    exec(QStringLiteral("INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME) VALUES (6001, 'Alpha')"));
    exec(QStringLiteral("INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME) VALUES (6002, 'Beta')"));
    EditorRequest r;
    r.navigationItem = {QStringLiteral("My Supplier"), 40};
    r.viewTag = 40;
    r.documentKey = 6002;
    // Locate asks the list to move to documentKey.
    r.locate = true;
    whenModal<TfrmStdList>([this](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Supplier"));
        // Opened as a list, not a picker, on row 6002.
        EXPECT_FALSE(f->PickerMode());
        EXPECT_EQ(f->LocateKey(), 6002);
        EXPECT_EQ(dm.dtStdList->value(QStringLiteral("KEYID")).toLongLong(), 6002);
        f->reject();
    });
    EXPECT_TRUE(open(40, r));

    // A new record with locate off: no locate key and the first card current.
    r.documentKey = -1;
    r.locate = false;
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->LocateKey(), 0);
        EXPECT_EQ(f->cardView()->currentRecord(), 0);
        f->reject();
    });
    EXPECT_TRUE(open(40, r));

    EditorRequest company;
    // The company entry needs no view tag or key.
    company.navigationItem = {QStringLiteral("My Company Details"), 99};
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Company Details"));
        EXPECT_EQ(f->cardView()->objectName(), QStringLiteral("cvCompany"));
        f->reject();
    });
    EXPECT_TRUE(open(99, company));
}

TEST_F(OpenersTest, ItemReceivingOpensWithTheRequestsParameters)
{
    EditorRequest r;
    r.navigationItem = {QStringLiteral("Inventory (in/out)"), 400};
    r.viewTag = 400;
    r.viewName = QStringLiteral("tvItemIn");
    r.rememberLayout = true;
    r.documentKey = -1;
    // The editor shows the request's caption, opens a new receipt (key -1) and keeps the layout
    // option.
    whenModal<Tfrmitemin>([this](Tfrmitemin *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Item Receiving - Inventory (in/out)"));
        EXPECT_TRUE(f->IsNew());
        EXPECT_TRUE(f->RememberLayout());
        EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
        f->tbCloseClick(); // nothing typed: nothing to ask
        EXPECT_TRUE(f->isClosed());
    });
    EXPECT_TRUE(open(400, r));
    // Closing an untouched receipt asked nothing and stored nothing.
    EXPECT_TRUE(prompts.questions().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMIN")).toInt(), 0);
}

TEST_F(OpenersTest, ItemReceivingKeepsWhatProductionMade)
{
    // Send To (the receipt) and deleting an issue are allowed only for rows made here.
    const ItemReceivingModule &module
        = dynamic_cast<const ItemReceivingModule &>(registry.module(400));
    // Tag 420 maps to the same module object as 400.
    EXPECT_EQ(&registry.module(420), &module); // the issues level comes with the view
    // miscQry is reused as a one-row dataset whose TRANTYPE is the case's type.
    Dataset *rows = dm.miscQry;
    for (const char *type : {"Inventory", "Production"}) {
        SCOPED_TRACE(type);
        // Only Inventory rows count as made here.
        const bool here = QLatin1String(type) == QLatin1String("Inventory");
        rows->close();
        rows->clearStatements();
        rows->setSelectSql(
            QStringLiteral("SELECT '%1' AS TRANTYPE FROM RDB$DATABASE").arg(QLatin1String(type)));
        rows->open();
        ViewState state;
        state.header = rows;
        state.focusedRows = rows;
        SendToMenu send = sendToMenu(DefaultFolder);
        module.adjustSendTo(send, state);
        // Both Send To entries are enabled only for rows made here.
        EXPECT_EQ(send.sendToEnabled, here);
        EXPECT_EQ(send.sendAllEnabled, here);
        DetailMenuItems items = detailMenuItems(true, {});
        module.adjustDetailMenu(items, state);
        // The delete entry is present in both cases but enabled only for Inventory rows.
        EXPECT_TRUE(items.deleteTitle);
        EXPECT_EQ(items.deleteTitleEnabled, here);
    }
    rows->close();
}

TEST_F(OpenersTest, DocumentEditorsOpenInTheModeOfTheirView)
{
    struct Case
    {
        int tag;
        QString navigation, title;
    };
    // Cash Bill and Invoice open the same editor class; the heading differs by tag, and each
    // opening stores one INVOICEHDR row with that tag.
    for (const Case &c : {Case {100, QStringLiteral("Cash Bill"), QStringLiteral("CASH BILL")},
                          Case {200, QStringLiteral("Invoice"), QStringLiteral("INVOICE")}}) {
        EditorRequest r;
        r.navigationItem = {c.navigation, c.tag};
        r.viewTag = c.tag;
        whenModal<TfrmCoreFunction>([c](TfrmCoreFunction *f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("frmCoreFunction - ") + c.navigation);
            EXPECT_EQ(f->lblTitle->text(), c.title);
            f->tbCloseClick();
        });
        EXPECT_TRUE(open(c.tag, r));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM INVOICEHDR WHERE TAG=%1").arg(c.tag))
                      .toInt(),
                  1);
    }
    EditorRequest r;
    r.navigationItem = {QStringLiteral("Payment"), 300};
    r.viewTag = 300;
    // Payment opens its own editor, which stores its header at once, so one PAYHDR row is left
    // after closing.
    whenModal<TfrmPayKx>([](TfrmPayKx *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Payment Kx - Payment"));
        f->tbCloseClick();
    });
    EXPECT_TRUE(open(300, r));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PAYHDR")).toInt(), 1);
}

} // namespace
