// Number format strings, named-parameter parsing and the ini file.
#include "data/formatstring.h"
#include "data/inifile.h"
#include "data/sqlparams.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;

// One row of the table below: a format string, the value to format and the exact text formatFloat
// must return for that pair.
struct FormatCase
{
    const char *format;
    double value;
    const char *expected;
};

TEST(FormatFloat, FormatsOfTheProgram)
{
    // Sections split by ';' give the positive, negative and zero forms: with an empty negative
    // section, -5 falls back to the first section and keeps its minus ("Net -5 days"), while 0
    // takes the third ("C.O.D"). A '%' is printed as text and does not scale the value, so 0.125
    // under "#0.00%" gives "0.13%". The rows expect 1.005 to give "1.01" and 999.995 to carry into
    // "1000.00". "#" alone prints nothing for zero, and quoted text is copied without its quotes.
    const FormatCase cases[] = {
        {"Net ##0 days;;C.O.D", 30, "Net 30 days"},
        {"Net ##0 days;;C.O.D", 0, "C.O.D"},
        {"Net ##0 days;;C.O.D", 7, "Net 7 days"},
        {"Net ##0 days;;C.O.D", -5, "Net -5 days"},
        {"#0.00%", 6, "6.00%"},
        {"#0.00%", 0.125, "0.13%"},
        {"#0.00%", 12.5, "12.50%"},
        {"$,0.00;($,0.00)", 1234.5, "$1,234.50"},
        {"$,0.00;($,0.00)", -1234.5, "($1,234.50)"},
        {"$,0.00;($,0.00)", 0, "$0.00"},
        {"###,###,##0.00", 1234567.891, "1,234,567.89"},
        {"###,###,##0.00", 0, "0.00"},
        {"###,###,##0.00", -42.005, "-42.01"},
        {"###,###,##0.00", 1.005, "1.01"},
        {"Total Amt: ###,###,##0.00", 98765.4, "Total Amt: 98,765.40"},
        {"0.00 %", 7.5, "7.50 %"},
        {"##0%", 45.6, "46%"},
        {"Line(s): 0", 12, "Line(s): 12"},
        {"Line(s): 0", 0, "Line(s): 0"},
        {"0.####", 2.5, "2.5"},
        {"0.####", 2, "2"},
        {"#", 0, ""},
        {"'Qty: '0.00", 3, "Qty: 3.00"},
        {",0", 1234567, "1,234,567"},
        {"0.00", 999.995, "1000.00"},
    };
    // The streamed message names the format and the value, so a failure points at its row and not
    // only at the loop.
    for (const FormatCase &c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value).toStdString(),
                  std::string(c.expected))
            << "format " << c.format << " value " << c.value;
}

TEST(FormatValue, NullsDatesAndPlainNumbers)
{
    // A null value gives an empty string whatever the format is; an empty format prints a number
    // in its plain form.
    EXPECT_EQ(formatValue(QStringLiteral("0.00"), QVariant()), QString());
    EXPECT_EQ(formatValue(QString(), QVariant(42)), QStringLiteral("42"));
    // A date value takes the format as a date pattern; with no format it still yields some text,
    // which is only checked to be non-empty.
    EXPECT_EQ(formatValue(QStringLiteral("yyyy-MM-dd"), QVariant(QDate(2026, 3, 4))),
              QStringLiteral("2026-03-04"));
    EXPECT_FALSE(formatValue(QString(), QVariant(QDate(2026, 3, 4))).isEmpty());
}

TEST(NamedParams, MarkersNamesAndQuotedText)
{
    // One SQL text, the text expected after parsing, and the parameter names expected in
    // placeholder order.
    struct Case
    {
        const char *sql;
        const char *expectedSql;
        QStringList names;
    };
    const Case cases[] = {
        {"SELECT * FROM T WHERE KEYID=:OLD_KEYID",
         "SELECT * FROM T WHERE KEYID=?",
         {QStringLiteral("OLD_KEYID")}},
        {"EXECUTE  PROCEDURE X(?P0,?P1)",
         "EXECUTE  PROCEDURE X(?,?)",
         {QStringLiteral("P0"), QStringLiteral("P1")}},
        {"SELECT ':NOTAPARAM', \":ALSO\" FROM T WHERE A=:a AND B=:A",
         "SELECT ':NOTAPARAM', \":ALSO\" FROM T WHERE A=? AND B=?",
         {QStringLiteral("A"), QStringLiteral("A")}},
        {"SELECT 1 -- :COMMENT\nFROM T /* :X */ WHERE K=?",
         "SELECT 1 -- :COMMENT\nFROM T /* :X */ WHERE K=?",
         {QString()}},
        {"UPDATE T SET A='it''s :no' WHERE K=:K",
         "UPDATE T SET A='it''s :no' WHERE K=?",
         {QStringLiteral("K")}},
    };
    for (const Case &c : cases) {
        // parseNamedParams returns the rewritten SQL and the names together in one ParsedSql.
        const ParsedSql p = parseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql.toStdString(), std::string(c.expectedSql));
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

TEST(IniFile, LiteralSectionNamesAndOtherContentKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    {
        // Scoped so the file is closed and flushed before IniFile opens the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Seed text with a comment, a blank line and a second section; the writes below must leave
        // all of it in place.
        f.write("; kept comment\n[Other]\nA=1\n\n[FabrionKx]\ncbDS_Text=old.fdb\n");
    }
    IniFile ini(path);
    EXPECT_TRUE(ini.writeString(QStringLiteral("FabrionKx"), QStringLiteral("cbDS_Text"),
                                QStringLiteral("/data/new.fdb")));
    // A section name that contains a backslash is used literally: the check below expects a
    // bracketed header with exactly that text, not a nested path.
    EXPECT_TRUE(ini.writeInteger(QStringLiteral("Software\\FabrionKx"),
                                 QStringLiteral("cbAutoLyt_Checked"), 1));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("[Software\\FabrionKx]\ncbAutoLyt_Checked=1")));
    EXPECT_TRUE(text.contains(QLatin1String("; kept comment\n[Other]\nA=1")));
    EXPECT_TRUE(text.contains(QLatin1String("cbDS_Text=/data/new.fdb")));
    // The existing key is replaced in place rather than added again, so the old value disappears.
    EXPECT_FALSE(text.contains(QLatin1String("old.fdb")));

    EXPECT_EQ(
        ini.readInteger(QStringLiteral("Software\\FabrionKx"), QStringLiteral("cbAutoLyt_Checked")),
        1);
    // After the stored integer is overwritten with "yes", readBool is expected to return false, so
    // this text does not read as true.
    ini.writeString(QStringLiteral("Software\\FabrionKx"), QStringLiteral("cbAutoLyt_Checked"),
                    QStringLiteral("yes"));
    EXPECT_FALSE(
        ini.readBool(QStringLiteral("Software\\FabrionKx"), QStringLiteral("cbAutoLyt_Checked")));
    // A file that does not exist reads as an empty string instead of failing; a temporary object
    // is enough because nothing is written.
    EXPECT_EQ(IniFile(dir.filePath(QStringLiteral("missing.ini")))
                  .readString(QStringLiteral("FabrionKx"), QStringLiteral("cbDS_Text")),
              QString());
}
