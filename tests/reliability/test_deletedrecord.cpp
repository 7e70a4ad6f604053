// An editor opened on a record that another workstation has just deleted: the list this
// workstation shows still has the row, the other workstation's delete is committed, and the
// editor is opened on the key. It must say that the record is gone and store nothing, where it
// used to show an empty form whose first keystroke began a new row.
#include "data/dataset.h"
#include "documents/tfrmcorefunction.h"
#include "documents/tfrmitemin.h"
#include "documents/tfrmpaykx.h"
#include "production/tfrmproctemplate.h"
#include "production/tfrmreceiveprocess.h"
#include "production/processflowpanel.h"
#include "production/tfrmwohdrmain.h"
#include "tests/masters/uitestsupport.h"

#include <functional>
#include <memory>

using namespace kx;

namespace {

class DeletedRecordTest : public kx::test::DbWidgetTest
{
protected:
    // The other workstation: an attachment of its own to the same database file.
    void deleteElsewhere(const QString &sql)
    {
        Database other;
        other.attach(db.path(), kx::test::TempDatabase::user(), kx::test::TempDatabase::password());
        Transaction tr(other, Transaction::Mode::ReadWrite);
        tr.start();
        other.executeImmediate(tr, sql);
        tr.commit();
    }
};

using Make = std::function<std::unique_ptr<EditorFrame>(const EditorParams &)>;
template<typename E> Make make()
{
    return [](const EditorParams &p) {
        return std::make_unique<E>(nullptr, p);
    };
}

TEST_F(DeletedRecordTest, EditorsOpenedOnAGoneRecordSaySoAndStoreNothing)
{
    const struct
    {
        const char *editor;
        const char *table;
        const char *insert; // %1: the key
        int viewTag;
        Make make;
        const char *templateNo = nullptr;
    } cases[] = {
        {"invoice", "INVOICEHDR", "INSERT INTO INVOICEHDR (KEYID, TAG) VALUES (%1, 200)", 200,
         make<TfrmCoreFunction>()},
        {"cash bill", "INVOICEHDR", "INSERT INTO INVOICEHDR (KEYID, TAG) VALUES (%1, 100)", 100,
         make<TfrmCoreFunction>()},
        {"payment", "PAYHDR", "INSERT INTO PAYHDR (KEYID) VALUES (%1)", 300, make<TfrmPayKx>()},
        {"item receiving", "ITEMIN", "INSERT INTO ITEMIN (KEYID, ITEMCODE) VALUES (%1, 'BOLT')",
         400, make<Tfrmitemin>()},
        {"process template", "PROCESSTEMPLATE",
         "INSERT INTO PROCESSTEMPLATE (KEYID, TEMPLATENO, PROCESSSQN) VALUES (%1, 'T-GONE', 1)",
         600, make<Tfrmproctemplate>(), "T-GONE"},
        {"work order", "WORKORDERHDR", "INSERT INTO WORKORDERHDR (KEYID) VALUES (%1)", 620,
         [](const EditorParams &p) {
             return std::make_unique<Tfrmwohdrmain>(nullptr, p, nullptr);
         }},
        {"work-order transaction", "WORKORDERDET", "INSERT INTO WORKORDERDET (KEYID) VALUES (%1)",
         640, make<TfrmReceiveProcess>()},
    };
    qint64 key = 900000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.editor);
        const QString table = QString::fromLatin1(c.table);
        const auto rows = [&] {
            return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        };
        ++key;
        exec(QString::fromLatin1(c.insert).arg(key));
        const int before = rows();
        EditorParams p;
        p.DocumentKey = key;
        p.viewTag = c.viewTag;
        p.navigationCaption = QString::fromLatin1(c.editor);
        if (c.templateNo) {
            p.keyedByTemplateNo = true;
            p.TemplateNo = QString::fromLatin1(c.templateNo);
        }

        // While the record is there, the editor shows it.
        {
            prompts.clear();
            std::unique_ptr<EditorFrame> e = c.make(p);
            e->setUp();
            EXPECT_FALSE(e->recordGone());
            EXPECT_FALSE(e->headerDataset()->isEmpty());
            EXPECT_EQ(prompts.errors(), QStringList());
            e->tbCloseClick();
        }

        deleteElsewhere(QStringLiteral("DELETE FROM %1 WHERE KEYID=%2").arg(table).arg(key));
        prompts.clear();
        std::unique_ptr<EditorFrame> e = c.make(p);
        e->setUp();
        ASSERT_TRUE(e->recordGone());
        EXPECT_EQ(e->execute(), QDialog::Rejected); // returns at once: nothing to show
        EXPECT_EQ(prompts.errors(), QStringList {EditorFrame::recordGoneMessage()});
        EXPECT_FALSE(e->headerDataset()->isActive());
        EXPECT_EQ(e->headerDataset()->user(), nullptr); // the window below may use it again
        // Commands of the closed editor find nothing to save.
        e->tbSaveClick();
        e->tbNewClick();
        e.reset();
        EXPECT_EQ(rows(), before - 1);
    }
}

} // namespace
