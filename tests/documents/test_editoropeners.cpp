// The openers the program registers with the main window's editor registry.
#include "data/dataset.h"
#include "documents/editoropeners.h"
#include "documents/tfrmitemin.h"
#include "masters/cardview.h"
#include "masters/tfrmstdlist.h"
#include "tests/masters/uitestsupport.h"

using namespace kx;
using kx::test::whenModal;

namespace {

class OpenersTest : public kx::test::DbWidgetTest
{
protected:
    void SetUp() override
    {
        DbWidgetTest::SetUp();
        registerEditorOpeners(registry);
    }
    EditorRegistry registry;
};

TEST_F(OpenersTest, ListsAndCompanyAndItemReceivingAreRegistered)
{
    for (int tag : {10, 20, 30, 40, 50, 60, 70, 99, 400})
        EXPECT_TRUE(registry.hasOpener(tag)) << tag;
    EXPECT_FALSE(registry.hasOpener(100)); // the invoice editor comes later
}

TEST_F(OpenersTest, DoubleClickLocatesTheRowAndNewLocatesNothing)
{
    exec(QStringLiteral("INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME) VALUES (6001, 'Alpha')"));
    exec(QStringLiteral("INSERT INTO SUPPLIER (KEYID, SUPPLIERNAME) VALUES (6002, 'Beta')"));
    EditorRequest r;
    r.navigationItem = {QStringLiteral("My Supplier"), 40};
    r.viewTag = 40;
    r.documentKey = 6002;
    r.locate = true;
    whenModal<TfrmStdList>([this](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Supplier"));
        EXPECT_FALSE(f->PickerMode());
        EXPECT_EQ(f->LocateKey(), 6002);
        EXPECT_EQ(dm.dtStdList->value(QStringLiteral("KEYID")).toLongLong(), 6002);
        f->reject();
    });
    EXPECT_TRUE(registry.open(40, r));

    r.documentKey = -1;
    r.locate = false;
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->LocateKey(), 0);
        EXPECT_EQ(f->cardView()->currentRecord(), 0);
        f->reject();
    });
    EXPECT_TRUE(registry.open(40, r));

    EditorRequest company;
    company.navigationItem = {QStringLiteral("My Company Details"), 99};
    whenModal<TfrmStdList>([](TfrmStdList *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Standard List - My Company Details"));
        EXPECT_EQ(f->cardView()->objectName(), QStringLiteral("cvCompany"));
        f->reject();
    });
    EXPECT_TRUE(registry.open(99, company));
}

TEST_F(OpenersTest, ItemReceivingOpensWithTheRequestsParameters)
{
    EditorRequest r;
    r.navigationItem = {QStringLiteral("Inventory (in/out)"), 400};
    r.viewTag = 400;
    r.viewName = QStringLiteral("tvItemIn");
    r.rememberLayout = true;
    r.documentKey = -1;
    whenModal<Tfrmitemin>([this](Tfrmitemin *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Item Receiving - Inventory (in/out)"));
        EXPECT_TRUE(f->IsNew());
        EXPECT_TRUE(f->RememberLayout());
        EXPECT_EQ(dm.dtCoreHdr->state(), Dataset::State::Insert);
        prompts.answers.enqueue(false);
        f->tbCloseClick();
        EXPECT_TRUE(f->isClosed());
    });
    EXPECT_TRUE(registry.open(400, r));
    EXPECT_EQ(prompts.questions(), QStringList {QStringLiteral("Save changes made?")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMIN")).toInt(), 0);
}

} // namespace
