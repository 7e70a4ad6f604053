// Expressions: fields by alias (data set names with blanks), report variables, aggregates,
// formats, script functions and clear failures. Each case renders a one-band layout over
// in-memory data and reads the printed text.
#include "reports/engine/memorydatasource.h"
#include "reports/engine/reporterror.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/reportscript.h"
#include "reports/engine/scriptfunctions.h"

#include <QDate>

#include <chrono>
#include <gtest/gtest.h>

using namespace kx;

namespace {

// The data set's name contains a blank, and most fields are reached by an alias that differs from
// the field name.
class Expressions : public ::testing::Test
{
protected:
    // Only KEYID has the same name and alias, and only it sets the third flag to true.
    Expressions()
        : people(QStringLiteral("Sales Person"),
                 QList<ReportField> {
                     {QStringLiteral("KEYID"), QStringLiteral("KEYID"), true},
                     {QStringLiteral("SALESPERSON"), QStringLiteral("Sales Person"), false},
                     {QStringLiteral("COMMRATE"), QStringLiteral("Commission Rate"), false},
                     {QStringLiteral("JOINED"), QStringLiteral("Joined"), false}})
    {
        people.addRow({1, QStringLiteral("Ann"), 2.5, QDate(2023, 1, 31)});
        // 29 February 2024 checks that a leap day formats correctly.
        people.addRow({2, QStringLiteral("Bob"), 1234.5, QDate(2024, 2, 29)});
        // Cy has no rate and no join date, so each case also shows how NULL prints.
        people.addRow({3, QStringLiteral("Cy"), QVariant(), QVariant()});
        player.addDataSource(&people);
        // A fixed run time for the Date and Time variables.
        player.setRunDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    }

    // Text of each printed object named `object`, in order, for a master band over the people
    // holding one text object with `text` (and a summary band with `summary` when given).
    QStringList print(const QString &text,
                      const QString &format = QString(),
                      const QString &summary = QString())
    {
        // Clears the previous layout, so repeated calls in one test do not add up bands.
        player.clear();
        ReportPage *page = player.document().addPage();
        ReportBand *band = page->addBand(BandType::MasterData, QStringLiteral("Rows"), 6);
        band->dataSet = QStringLiteral("Sales Person");
        TextObject *t = band->add<TextObject>(QStringLiteral("Value"), QRectF(0, 0, 180, 6));
        t->text = text;
        t->displayFormat = format;
        if (!summary.isEmpty()) {
            ReportBand *s = page->addBand(BandType::ReportSummary, QStringLiteral("Summary"), 6);
            s->add<TextObject>(QStringLiteral("Total"), QRectF(0, 0, 180, 6))->text = summary;
        }
        player.prepare();
        QStringList out;
        // Items come in page order, so a summary's text follows the three row texts and makes four
        // entries.
        for (const PreparedPage &p : player.pages().pages) {
            for (const PageItem &item : p.items)
                out.append(item.text());
        }
        return out;
    }

    MemoryDataSource people;
    ReportPlayer player;
};

} // namespace

TEST_F(Expressions, FieldsVariablesAndFormats)
{
    // Each case holds a text with bracketed expressions, an optional display format, and the lines
    // expected for Ann, Bob and Cy.
    const struct
    {
        const char *text;
        const char *format;
        QStringList expected;
    } cases[] = {
        {"[Sales Person.\"Sales Person\"]", "", {"Ann", "Bob", "Cy"}},
        {"No [Line#]: [Sales Person.\"Sales Person\"] ([Sales Person.\"KEYID\"])",
         "",
         {"No 1: Ann (1)", "No 2: Bob (2)", "No 3: Cy (3)"}},
        {"[Sales Person.\"Commission Rate\"]", "", {"2.5", "1234.5", ""}},
        {"[Sales Person.\"Commission Rate\"]", "#,##0.00", {"2.50", "1,234.50", ""}},
        {"[Sales Person.\"Commission Rate\" * 2]", "", {"5", "2469", "0"}},
        {"[Sales Person.\"Sales Person\" + ' / ' + Sales Person.\"Sales Person\".length]",
         "",
         {"Ann / 3", "Bob / 3", "Cy / 2"}},
        {"[IIF(Line# > 1, 'more', 'first')] [uppercase(Sales Person.\"Sales Person\")]",
         "",
         {"first ANN", "more BOB", "more CY"}},
        {"[FormatFloat('0.0', Sales Person.\"Commission Rate\")]", "", {"2.5", "1234.5", "0.0"}},
        {"[FormatDateTime('yyyy-MM-dd', Sales Person.\"Joined\")]",
         "",
         {"2023-01-31", "2024-02-29", ""}},
        {"['unclosed] [", "", {"['unclosed] [", "['unclosed] [", "['unclosed] ["}},
        {"Literal [ bracket and [\"a]b\"]",
         "",
         {"Literal [ bracket and a]b", "Literal [ bracket and a]b", "Literal [ bracket and a]b"}},
    };
    // NULL prints empty on its own and through a display format, but counts as zero in arithmetic
    // and in FormatFloat. An unclosed bracket is printed as it stands, and a quoted string inside
    // brackets may contain "]".
    for (const auto &c : cases) {
        EXPECT_EQ(print(QString::fromUtf8(c.text), QString::fromUtf8(c.format)), c.expected)
            << c.text;
    }
}

// Arithmetic on numbers and the formatting functions run without the script engine; they print
// what the script prints, also for NULL, texts and dates (wrapped in "(0, ...)" the same
// expression always runs as a script).
TEST_F(Expressions, ExpressionsRunWithoutTheScriptEnginePrintWhatTheScriptPrints)
{
    const char *const cases[] = {
        "Sales Person.\"Commission Rate\" * Sales Person.\"KEYID\"",
        "(Sales Person.\"Commission Rate\" + 1.25) / (Sales Person.\"KEYID\" - 1)",
        "-Sales Person.\"Commission Rate\" - 2 * 3",
        "Sales Person.\"Sales Person\" + Sales Person.\"KEYID\"",
        "Sales Person.\"KEYID\" / 3",
        "Line# * 10 + Page#",
        "FormatDateTime('dd/MM/yyyy hh:mm', Sales Person.\"Joined\")",
        "FormatDateTime(\"ddd d MMM\", Sales Person.\"Joined\")",
        "FormatFloat('#,##0.00;(#,##0.00)', Sales Person.\"Commission Rate\" * -3)",
        "FormatFloat('0', Sales Person.\"KEYID\")",
        "SUM(Sales Person.\"Commission Rate\" * 2)",
    };
    for (const char *c : cases) {
        const QString e = QString::fromUtf8(c);
        // The same expression goes in each row and in the summary, so each run gives three row
        // texts and one total.
        const QString summary = QStringLiteral("[%1]").arg(e);
        const QStringList native = print(summary, QString(), summary);
        const QString scripted = QStringLiteral("[(0, %1)]").arg(e);
        EXPECT_EQ(native, print(scripted, QString(), scripted)) << c;
        EXPECT_EQ(native.size(), 4) << c;
    }
    // A NULL date formats to an empty string, not to a date.
    EXPECT_EQ(print(QStringLiteral("[FormatDateTime('dd/MM/yyyy', Sales Person.\"Joined\")]")),
              QStringList({QStringLiteral("31/01/2023"), QStringLiteral("29/02/2024"), QString()}));
}

// The layout fits on one page, so Page# and TotalPages# are both 1; Date keeps only the run day
// (00:00), while Time keeps 07:08:09.
TEST_F(Expressions, PageAndDateVariables)
{
    const QStringList out
        = print(QStringLiteral("[Page#]/[TotalPages#] [FormatDateTime('dd.MM.yyyy hh:mm', Date)] "
                               "[FormatDateTime('hh:mm:ss', Time)]"));
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out.at(0), QStringLiteral("1/1 06.05.2024 00:00 07:08:09"));
}

TEST_F(Expressions, AggregatesOverTheDataBand)
{
    // SUM of the rates is 2.5+1234.5 = 1237 and AVG is 1237/2 = 618.5. COUNT of the band counts
    // all 3 rows but COUNT of the rate counts only 2; the lower-case sum over Rows gives 2474.
    const QStringList out
        = print(QStringLiteral("[Sales Person.\"Sales Person\"]"), QString(),
                QStringLiteral("[SUM(Sales Person.\"Commission Rate\")] [COUNT(Rows)] "
                               "[COUNT(Sales Person.\"Commission Rate\")] "
                               "[MIN(Sales Person.\"Sales Person\")] "
                               "[MAX(Sales Person.\"Commission Rate\")] "
                               "[AVG(Sales Person.\"Commission Rate\")] "
                               "[sum(Sales Person.\"Commission Rate\" * 2, Rows)]"));
    ASSERT_EQ(out.size(), 4);
    // NULL values are left out of counts, minimums and averages.
    EXPECT_EQ(out.at(3), QStringLiteral("1237 3 2 Ann 1234.5 618.5 2474"));
}

TEST_F(Expressions, NumToLettersFromALayout)
{
    // Constructed before printing, so the layout can call numtoletters.
    NumToLettersFunction registration;
    const QStringList out
        = print(QStringLiteral("[numtoletters(Sales Person.\"Commission Rate\")]"));
    // 2.5 gives "Two" and 50 cents, 1234.5 gives the thousands in words, and Cy's NULL gives just
    // "0/100 Only" with no words.
    EXPECT_EQ(
        out,
        QStringList({QStringLiteral("Two and Cents 50/100 Only"),
                     QStringLiteral("One Thousand Two Hundred Thirty Four and Cents 50/100 Only"),
                     QStringLiteral("0/100 Only")}));
}

TEST_F(Expressions, LayoutVariables)
{
    player.clear();
    ReportDocument &doc = player.document();
    // Label uses "double" in lower case and still gets Double's value, so variable names are
    // matched regardless of case.
    doc.variables.append({QStringLiteral("Double"), QStringLiteral("Sales Person.\"KEYID\" * 2")});
    doc.variables.append({QStringLiteral("Label"), QStringLiteral("'#' + double")});
    ReportBand *band = doc.addPage()->addBand(BandType::MasterData, QStringLiteral("Rows"), 6);
    band->dataSet = QStringLiteral("Sales Person");
    band->add<TextObject>(QStringLiteral("V"), QRectF(0, 0, 50, 6))->text
        = QStringLiteral("[Label]");
    player.prepare();
    // KEYID 1, 2 and 3 double to 2, 4 and 6; the page text joins the rows with newlines.
    EXPECT_EQ(player.pages().pages.at(0).text(), QStringLiteral("#2\n#4\n#6"));
}

TEST_F(Expressions, FailuresNameTheirCause)
{
    // Each bad expression must throw a ReportError whose message contains the listed cause; extra
    // context around it is allowed.
    const struct
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"[Nobody.\"Name\"]", "The report uses the data set \"Nobody\", which is not available."},
        {"[Sales Person.\"Shoe Size\"]",
         "The data set \"Sales Person\" has no field \"Shoe Size\"."},
        {"[Sales Person.\"Sales Person\" +]",
         "Value: Expression [Sales Person.\"Sales Person\" +]: SyntaxError"},
        {"[undefinedThing * 2]", "ReferenceError: undefinedThing is not defined"},
        {"[Pages#]", "unknown report variable Pages#"},
        {"[SUM(SUM(Sales Person.\"KEYID\"))]", "an aggregate cannot contain another aggregate"},
        {"[SUM(Sales Person.\"KEYID\", NoSuchBand)]", "there is no band named \"NoSuchBand\""},
        {"[SUM()]", "an aggregate needs an expression to add up"},
    };
    for (const auto &c : cases) {
        try {
            print(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text << ": no error";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.text << ": " << e.message().toStdString();
        }
        // The run closed what it opened, also when it failed.
        EXPECT_FALSE(people.isOpen()) << c.text;
    }
}

TEST_F(Expressions, AScriptThatDoesNotEndIsStoppedWithAClearError)
{
    // The limit is lowered to 200 ms so the endless loops stop quickly. Restore puts the old value
    // back when the test ends by any path, so later tests run with the usual limit.
    const std::chrono::milliseconds before = ReportScript::timeLimit();
    ReportScript::setTimeLimit(std::chrono::milliseconds(200));
    struct Restore
    {
        std::chrono::milliseconds limit;
        ~Restore() { ReportScript::setTimeLimit(limit); }
    } restore {before};

    const char *const loops[] = {
        "[(function() { while (true) {} })()]",
        // catching the interruption does not buy more time
        "[(function() { for (;;) { try { while (true) {} } catch (e) {} } })()]",
        // a loop inside a report variable stops the expression that uses it
        "[Spin + 1]",
    };
    for (const char *text : loops) {
        player.clear();
        ReportDocument &doc = player.document();
        // Added on every pass because clear() drops the document's variables with the layout; only
        // the third text uses Spin.
        doc.variables.append({QStringLiteral("Spin"),
                              QStringLiteral("(function() { var i = 0; "
                                             "while (i >= 0) ++i; })()")});
        ReportBand *band = doc.addPage()->addBand(BandType::MasterData, QStringLiteral("Rows"), 6);
        band->dataSet = QStringLiteral("Sales Person");
        band->add<TextObject>(QStringLiteral("V"), QRectF(0, 0, 50, 6))->text
            = QString::fromUtf8(text);
        try {
            player.prepare();
            ADD_FAILURE() << text << ": no error";
        } catch (const ReportError &e) {
            // The 200 ms limit shows up in the message as 0.2 seconds.
            EXPECT_TRUE(
                e.message().contains(QStringLiteral("ran longer than 0.2 seconds and was stopped")))
                << text << ": " << e.message().toStdString();
        }
        // The data set is closed even though the run was stopped.
        EXPECT_FALSE(people.isOpen()) << text;
    }
    // Scripts run again as usual afterwards, also ones that take a moment.
    EXPECT_EQ(print(QStringLiteral("[(function() { var s = 0; for (var i = 0; i < 100000; ++i) "
                                   "s += i; return s; })()]")),
              QStringList({"4999950000", "4999950000", "4999950000"}));
}
