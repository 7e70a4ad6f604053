// The SQL script splitter: statements, terminators, SET TERM, quotes and comments.
#include "data/sqlscript.h"

#include <gtest/gtest.h>

using kx::splitSqlScript;

namespace {

QStringList texts(const QString &script)
{
    QStringList out;
    for (const kx::ScriptStatement &s : splitSqlScript(script))
        out << s.text;
    return out;
}

TEST(SqlScript, CutsScriptsIntoStatements)
{
    struct Case
    {
        const char *name;
        const char *script;
        QStringList expected;
    };
    const Case cases[] = {
        {"plain statements",
         "CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);\n",
         {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"}},
        {"text after the last terminator",
         "SELECT 1 FROM RDB$DATABASE; SELECT 2 FROM T",
         {"SELECT 1 FROM RDB$DATABASE", "SELECT 2 FROM T"}},
        {"blank statements dropped", ";;  ;\n\n", {}},
        {"terminator inside a string",
         "INSERT INTO A VALUES ('a;b');",
         {"INSERT INTO A VALUES ('a;b')"}},
        {"doubled quote inside a string",
         "INSERT INTO A VALUES ('it''s; fine');",
         {"INSERT INTO A VALUES ('it''s; fine')"}},
        {"terminator inside a quoted identifier",
         "SELECT \"A;B\" FROM T;",
         {"SELECT \"A;B\" FROM T"}},
        {"comments before a statement dropped",
         "-- first; line\n/* block; comment */\nSELECT 1 FROM T;",
         {"SELECT 1 FROM T"}},
        {"comments inside a statement kept",
         "SELECT 1 -- one;\n FROM T;",
         {"SELECT 1 -- one;\n FROM T"}},
        {"SET TERM keeps bodies whole",
         "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X = 1; Y = 2; END^\nSET TERM ; ^\n"
         "SELECT 1 FROM T;",
         {"CREATE PROCEDURE P AS BEGIN X = 1; Y = 2; END", "SELECT 1 FROM T"}},
        {"SET TERM in lower case with a long terminator",
         "set term !! ;\nEXECUTE BLOCK AS BEGIN END!!\nset term ; !!\nCOMMIT;",
         {"EXECUTE BLOCK AS BEGIN END", "COMMIT"}},
        {"a string with the new terminator",
         "SET TERM ^ ;\nSELECT '^' FROM T^",
         {"SELECT '^' FROM T"}},
        {"multi-line literal kept as written",
         "INSERT INTO D VALUES ('a\nb');",
         {"INSERT INTO D VALUES ('a\nb')"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(QString::fromLatin1(c.script)), c.expected) << c.name;
}

TEST(SqlScript, ReportsTheLineEachStatementStartsOn)
{
    const QList<kx::ScriptStatement> s = splitSqlScript(
        QStringLiteral("/* header\n   two lines */\nCREATE TABLE A (X INTEGER);\n\n"
                       "-- note\nINSERT INTO A\n VALUES (1);\nSET TERM ^ ;\n"
                       "CREATE TRIGGER T FOR A AS BEGIN END^\n"));
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].line, 6);
    EXPECT_EQ(s[2].line, 9);
}

} // namespace
