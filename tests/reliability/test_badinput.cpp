// Bad input across the editors, lists, filter texts and layout files: text in number fields,
// numbers too large for their column, negative quantities, quotes, "%" and "|" in names and in
// the names the program looks definitions up by, 10,000-character texts, malformed filter texts,
// foreign and damaged layout files and a layout script that never ends. Each case must end in
// a clear error or in exactly what was typed being stored; never in another value stored, a
// crash or a hang.
#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "documents/dbcontrols.h"
#include "documents/tfrmitemin.h"
#include "masters/cardview.h"
#include "masters/tfrmstdlist.h"
#include "reports/engine/gzip.h"
#include "reports/engine/reportdocument.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/reportscript.h"
#include "reports/engine/memorydatasource.h"
#include "reports/preparereport.h"
#include "tests/masters/uitestsupport.h"

#include <QLineEdit>

#include <chrono>

using namespace kx;

namespace {

class BadInputTest : public kx::test::DbWidgetTest
{
protected:
    QString errorsText() const { return prompts.errors().join(QLatin1Char('\n')); }
};

const QString kOddName = QStringLiteral("O'Brien \"Bros\" 100% | Co; --");
const QString kLong = QString(10000, QLatin1Char('x'));

TEST_F(BadInputTest, ItemReceivingFields)
{
    const struct
    {
        const char *what;
        DbEdit *Tfrmitemin::*field;
        QString typed;
        const char *error; // part of the message shown; nullptr: stored as typed
        const char *column = nullptr;
        QVariant stored = QVariant();
    } cases[] = {
        {"text in a number", &Tfrmitemin::edRecQty, QStringLiteral("twelve"),
         "'twelve' is not a valid number."},
        {"a number written the German way", &Tfrmitemin::edUnitPrice, QStringLiteral("1.234,5"),
         "'1.234,5' is not a valid number."},
        {"too large for the column (it used to wrap around into another price)",
         &Tfrmitemin::edUnitPrice, QStringLiteral("99999999999999999999"),
         "is too large a number for UNITPRICE"},
        {"a negative quantity", &Tfrmitemin::edRecQty, QStringLiteral("-5"),
         "enter a Receive Qty greater than 0"},
        {"10,000 characters in a short text", &Tfrmitemin::edItemCode, kLong, "truncation"},
        {"quotes, % and | in a name", &Tfrmitemin::edRecFrom, kOddName, nullptr, "RECFROM",
         kOddName},
        {"the largest quantity the column holds", &Tfrmitemin::edRecQty,
         QStringLiteral("900,000,000,000,000"), nullptr, "RECQTY", 900000000000000.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM ITEMIN"));
        prompts.clear();
        EditorParams p;
        p.DocumentKey = -1;
        p.viewTag = Tfrmitemin::kViewTag;
        Tfrmitemin editor(nullptr, p);
        editor.setUp();
        editor.edRecDate->typeText(QStringLiteral("2024-03-05"));
        editor.edItemCode->typeText(QStringLiteral("BOLT"));
        editor.edRecQty->typeText(QStringLiteral("1"));
        (editor.*c.field)->typeText(c.typed);
        editor.tbSaveClick();
        const int rows = scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMIN")).toInt();
        if (c.error) {
            EXPECT_TRUE(errorsText().contains(QLatin1String(c.error)))
                << errorsText().toStdString();
            EXPECT_EQ(rows, 0);
        } else {
            EXPECT_EQ(prompts.errors(), QStringList());
            ASSERT_EQ(rows, 1);
            EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM ITEMIN").arg(QLatin1String(c.column))),
                      c.stored);
        }
        prompts.answers.enqueue(false); // closing: do not save what is left
        editor.tbCloseClick();
    }
}

TEST_F(BadInputTest, NamesInTheStandardLists)
{
    const struct
    {
        const char *what;
        QString typed;
        const char *error; // nullptr: stored exactly
    } cases[] = {
        {"quotes, % and |", kOddName, nullptr},
        {"a name as long as the column", QString(120, QLatin1Char('n')), nullptr},
        {"10,000 characters", kLong, "truncation"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM CUSTOMER"));
        prompts.clear();
        TfrmStdList form(nullptr, 0, QString(), QStringLiteral("My Customer"), 10);
        form.setUp();
        CardView *cv = form.cardView();
        cv->navigatorClick(CardNavButton::Insert);
        ASSERT_TRUE(cv->editCell(QStringLiteral("CUSTOMERNAME")));
        auto *edit = qobject_cast<QLineEdit *>(cv->activeEditor());
        ASSERT_NE(edit, nullptr);
        edit->setMaxLength(32767); // typed through the clipboard, past the field's own limit
        edit->setText(c.typed);
        cv->commitEditor();
        cv->navigatorClick(CardNavButton::Post);
        const QVariant stored = scalar(QStringLiteral("SELECT CUSTOMERNAME FROM CUSTOMER"));
        if (c.error) {
            EXPECT_TRUE(errorsText().contains(QLatin1String(c.error)))
                << errorsText().toStdString();
            EXPECT_FALSE(stored.isValid());
        } else {
            EXPECT_EQ(prompts.errors(), QStringList());
            EXPECT_EQ(stored.toString(), c.typed);
        }
        form.done(QDialog::Rejected);
    }
}

TEST_F(BadInputTest, DefinitionNamesAndFilterTexts)
{
    // A definition is looked up by name as a quoted text: a name with quotes or one longer than
    // any name finds nothing (or is refused by the database) and leaves the dataset as it was.
    Dataset *ds = dm.dtCoreHdr;
    ds->close();
    ds->setSelectSql(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    for (const QString &name : {QStringLiteral("Customer' OR ''='"), kOddName, kLong}) {
        EXPECT_FALSE(LoadDataSetStatements(dm, ds, name));
        EXPECT_EQ(ds->selectSql(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    }

    // Malformed filter texts: refused (false) or harmless, never a crash.
    const QString ds1 = QStringLiteral("<*DS*>Customer List|rptdsCustomer\r\n");
    const QStringList texts = {
        QString(),
        QStringLiteral("garbage without any structure"),
        QStringLiteral("<*DS*>\r\n<*ORDER*>\r\n"),
        ds1 + QStringLiteral("<*ORDER*>|=|==|x=\r\n"),
        ds1 + QStringLiteral("rptdsCustomer|Name|CUSTOMERNAME|=|'a|b'|\r\n"),
        ds1 + QStringLiteral("rptdsCustomer|Name|CUSTOMERNAME|=|'never closed|\r\n"),
        ds1 + QStringLiteral("||||||||||\r\n|\r\n"),
        ds1 + kLong,
        QStringLiteral("<*DS*>No Such Source|rptdsNoSuchSource\r\n"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(60).toStdString());
        QStringList memo;
        PrepareListReport(dm, text, 0, &memo, 0);
    }
    // Quotes and "%" in a value are the value's own.
    EXPECT_TRUE(PrepareListReport(
        dm, ds1 + QStringLiteral("rptdsCustomer|Name|CUSTOMERNAME|=|'O''Brien 100%'|\r\n"), 0,
        nullptr, 0));
}

TEST_F(BadInputTest, ForeignAndDamagedLayoutsAndAScriptThatNeverEnds)
{
    ReportDocument good;
    good.title = QStringLiteral("Good");
    good.addPage();
    const QByteArray compressed = good.saveToBytes();
    const struct
    {
        const char *what;
        QByteArray bytes;
        const char *error;
    } cases[] = {
        {"empty", QByteArray(), "The report layout is empty."},
        {"another program's layout",
         "<?xml version=\"1.0\"?><TfrxReport Version=\"4\"><TfrxReportPage/></TfrxReport>",
         "not a Kx report layout"},
        {"binary", QByteArray(4096, '\xff'), "not a Kx report layout"},
        {"cut off", good.saveToBytes(false).chopped(12), "cannot be read"},
        {"damaged compression", compressed.left(compressed.size() / 2), "damaged"},
        {"a newer format", "<kxreport formatVersion=\"7\"/>", "newer version"},
        {"an unknown object",
         "<kxreport formatVersion=\"1\"><page><band type=\"masterData\">"
         "<chart/></band></page></kxreport>",
         "cannot be read"},
        {"a text of 10,000 characters where a number belongs",
         "<kxreport formatVersion=\"1\"><page width=\"" + kLong.toUtf8() + "\"/></kxreport>",
         "cannot be read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ReportDocument doc;
        doc.title = QStringLiteral("kept");
        try {
            doc.loadFromBytes(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.error))) << e.message().toStdString();
        }
        EXPECT_EQ(doc.title, QStringLiteral("kept"));
        EXPECT_TRUE(doc.isEmpty());
    }

    // A layout whose script loops: the run ends with a clear error within the time limit.
    const std::chrono::milliseconds before = ReportScript::timeLimit();
    ReportScript::setTimeLimit(std::chrono::milliseconds(300));
    MemoryDataSource rows(QStringLiteral("Rows"),
                          {{QStringLiteral("N"), QStringLiteral("N"), false}});
    rows.addRow({1});
    ReportPlayer player;
    player.addDataSource(&rows);
    ReportBand *band
        = player.document().addPage()->addBand(BandType::MasterData, QStringLiteral("B"), 6);
    band->dataSet = QStringLiteral("Rows");
    band->add<TextObject>(QStringLiteral("T"), QRectF(0, 0, 50, 6))->text
        = QStringLiteral("[(function() { while (true) {} })()]");
    player.loadFromBytes(player.document().saveToBytes());
    QString error;
    try {
        player.prepare();
    } catch (const ReportError &e) {
        error = e.message();
    }
    ReportScript::setTimeLimit(before);
    EXPECT_TRUE(error.contains(QLatin1String("was stopped"))) << error.toStdString();
}

} // namespace
