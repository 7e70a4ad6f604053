// Filter-and-order texts: reading, writing, and the rewriting of report statements, without a
// database.
#include "data/dsdefinition.h"
#include "reports/filtertext.h"
#include "reports/preparereport.h"

#include <gtest/gtest.h>

using namespace kx;

namespace {

// Stored example with two sort columns and two conditions; the first ends in AND, the second in an
// empty connector.
const QString kInvoiceSummaryText
    = QStringLiteral("<*DS*>Invoice Summary|rptdsInvSumm\r\n"
                     "<*ORDER*>|Invoice Date=INVDATE|Bill To=CUSTOMERNAME\r\n"
                     "rptdsInvSumm|Folder|KEYFOLDER|=|1|AND\r\n"
                     "rptdsInvSumm|Invoice Date|INVDATE|>=|'2005/01/01'|\r\n");

// Folder range parameters, which rewriting binds and never writes into the text (see the cases
// below).
const QString kInvoiceSummarySql
    = QStringLiteral("SELECT * FROM invoicesummary(:FKEYFOLDER,:TKEYFOLDER,200)");
// A key condition on the old-key parameter; whether it stays depends on filters and key.
const QString kItemSql = QStringLiteral("SELECT * FROM ITEM WHERE KEYID=:OLD_KEYID");

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

// textLines splits at CRLF, LF or a lone CR. One trailing empty piece is dropped: "a\r\nb\r\n"
// gives a, b, and "\r\n" alone gives one empty line. An empty string gives no lines, and "\n\n"
// gives an empty line between its neighbours.
TEST(TextLines, EitherKindOfBreak)
{
    EXPECT_EQ(textLines(text("a\r\nb\r\n")), (QStringList {"a", "b"}));
    EXPECT_EQ(textLines(text("a\nb")), (QStringList {"a", "b"}));
    EXPECT_EQ(textLines(text("a\rb\n\nc")), (QStringList {"a", "b", "", "c"}));
    EXPECT_TRUE(textLines(QString()).isEmpty());
    EXPECT_EQ(textLines(text("\r\n")), QStringList {QString()});
}

TEST(FilterText, ReadsTheStoredExample)
{
    // The data-source part splits at "|" into user name and component; order items keep their line
    // order. Filter lines stay raw until FilterCondition::fromLine splits them into component,
    // label, field, operator, value and connector.
    const FilterText ft = readFilterText(kInvoiceSummaryText);
    EXPECT_TRUE(ft.hasDataSourceLine);
    EXPECT_EQ(ft.componentName, "rptdsInvSumm");
    EXPECT_EQ(ft.userName(), "Invoice Summary");
    EXPECT_EQ(ft.dataSourcePart(), "Invoice Summary|rptdsInvSumm");
    EXPECT_EQ(ft.order,
              (QList<SortColumn> {{"Invoice Date", "INVDATE"}, {"Bill To", "CUSTOMERNAME"}}));
    ASSERT_EQ(ft.filterLines.size(), 2);
    EXPECT_EQ(
        FilterCondition::fromLine(ft.filterLines[1]),
        (FilterCondition {"rptdsInvSumm", "Invoice Date", "INVDATE", ">=", "'2005/01/01'", ""}));
}

TEST(FilterText, WritesLineForLineAndReadsBack)
{
    // filterTextLines builds the lines from the data-source part, the sort columns and the
    // conditions. joinFilterTextLines ends every line with CRLF, the last one included.
    const QStringList lines
        = filterTextLines(QStringLiteral("Invoice Summary|rptdsInvSumm"),
                          {{"Invoice Date", "INVDATE"}, {"Bill To", "CUSTOMERNAME"}},
                          {{"rptdsInvSumm", "Folder", "KEYFOLDER", "=", "1", "AND"},
                           {"rptdsInvSumm", "Invoice Date", "INVDATE", ">=", "'2005/01/01'", ""}});
    EXPECT_EQ(joinFilterTextLines(lines), kInvoiceSummaryText);
    // Nothing chosen at all: the single line "<*DS*>", which names no data source.
    const QString bare = joinFilterTextLines(filterTextLines(QString(), {}, {}));
    EXPECT_EQ(bare, "<*DS*>\r\n");
    EXPECT_TRUE(readFilterText(bare).componentName.isEmpty());
}

TEST(FilterText, OddLines)
{
    // Order items stop at the first part without "="; a line without "<*DS*>" is no data
    // source line and the order line may then come first.
    EXPECT_EQ(readOrderLine(text("<*ORDER*>|A=X|B")), (QList<SortColumn> {{"A", "X"}}));
    EXPECT_EQ(readOrderLine(text("<*ORDER*>|A=X|B=Y")),
              (QList<SortColumn> {{"A", "X"}, {"B", "Y"}}));
    EXPECT_TRUE(readOrderLine(text("<*ORDER*>")).isEmpty());
    // LF-only breaks are read too.
    const FilterText ft = readFilterText(text("<*ORDER*>|A=X\nrptdsX|A|X|=|1|"));
    EXPECT_FALSE(ft.hasDataSourceLine);
    EXPECT_TRUE(ft.hasOrderLine);
    EXPECT_EQ(ft.filterLines.size(), 1);
    // Missing parts of a filter line are empty.
    EXPECT_EQ(FilterCondition::fromLine(text("rptdsX|Label|FIELD")),
              (FilterCondition {"rptdsX", "Label", "FIELD", "", "", ""}));
}

// ---------------------------------------------------------------------------- rewriting

struct RewriteCase
{
    // Becomes the instance name through the generator at the end of the instantiation.
    const char *name;
    QString statement;
    QString text;
    ReportMode mode;
    int folder;
    qint64 key;
    // Whether rewriting should succeed; sql and bindings are checked only when it should.
    bool ok;
    QString sql;
    QList<ParamBinding> bindings;
};

class Rewrite : public ::testing::TestWithParam<RewriteCase>
{
};

// SQL is compared as std::string so a mismatch prints both texts. Bindings are compared in order,
// by name and by value as a 64-bit integer.
TEST_P(Rewrite, Statement)
{
    const RewriteCase &c = GetParam();
    const StatementRewrite rw
        = rewriteReportStatement(c.statement, readFilterText(c.text), c.mode, c.folder, c.key);
    ASSERT_EQ(rw.ok, c.ok) << rw.error.toStdString();
    if (!c.ok)
        return;
    EXPECT_EQ(rw.sql.toStdString(), c.sql.toStdString());
    ASSERT_EQ(rw.bindings.size(), c.bindings.size());
    for (int i = 0; i < c.bindings.size(); ++i) {
        EXPECT_EQ(rw.bindings[i].name, c.bindings[i].name);
        EXPECT_EQ(rw.bindings[i].value.toLongLong(), c.bindings[i].value.toLongLong())
            << c.bindings[i].name.toStdString();
    }
}

const ReportMode List = ReportMode::List;
const ReportMode Doc = ReportMode::Document;
// In list mode, folder 0 binds the folder range as 1 .. 3.
const QList<ParamBinding> AllFolders {{"FKEYFOLDER", 1}, {"TKEYFOLDER", 3}};

const QString kOneItemFilter
    = QStringLiteral("<*DS*>Item|rptdsItem\r\nrptdsItem|Item Code|ITEMCODE|=|'A1'|\r\n");
const QString kGrouped
    = QStringLiteral("SELECT ITEMCODE, SUM(ISSUEQTY) AS ISSUEQTY FROM ITEMISSUE group by ITEMCODE");

// Worked cases. In list mode the filter conditions go after " where " (or after an existing WHERE
// with " and "), before any group by, and the sort fields go last. In document mode the filter
// lines are dropped and KEYID=key is used. The folder is bound to both range parameters when they
// exist (2 gives 2..2) and is written as "KEYFOLDER=" only in document mode. The old-key condition
// gives way to filters only when the key is 0. ":keyid" is bound under the name KEYID. A
// from-folder parameter without a to-folder fails.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    Rewrite,
    ::testing::Values(
        RewriteCase {"ListExample", kInvoiceSummarySql, kInvoiceSummaryText, List, 0, 0, true,
                     "SELECT * FROM invoicesummary(:FKEYFOLDER,:TKEYFOLDER,200) where  "
                     "KEYFOLDER=1 AND INVDATE>='2005/01/01'  order by INVDATE,CUSTOMERNAME",
                     AllFolders},
        RewriteCase {"DocumentExample",
                     kInvoiceSummarySql,
                     kInvoiceSummaryText,
                     Doc,
                     2,
                     512,
                     true,
                     "SELECT * FROM invoicesummary(:FKEYFOLDER,:TKEYFOLDER,200) where KEYID=512 "
                     "order by INVDATE,CUSTOMERNAME",
                     {{"FKEYFOLDER", 2}, {"TKEYFOLDER", 2}}},
        RewriteCase {"ListFolderAsParameters",
                     kInvoiceSummarySql,
                     "<*DS*>Invoice Summary|rptdsInvSumm\r\n",
                     List,
                     2,
                     0,
                     true,
                     kInvoiceSummarySql,
                     {{"FKEYFOLDER", 2}, {"TKEYFOLDER", 2}}},
        RewriteCase {"GroupByKeepsConditionsBeforeAndOrderAfter",
                     kGrouped,
                     "<*DS*>Issued|rptdsIssued\r\n<*ORDER*>|Item Code=ITEMCODE\r\n"
                     "rptdsIssued|Item Code|ITEMCODE|=|'A1'|\r\n",
                     List,
                     0,
                     0,
                     true,
                     "SELECT ITEMCODE, SUM(ISSUEQTY) AS ISSUEQTY FROM ITEMISSUE  where  "
                     "ITEMCODE='A1'  group by ITEMCODE order by ITEMCODE",
                     {}},
        RewriteCase {"GroupByInDocumentMode",
                     kGrouped,
                     "<*DS*>Issued|rptdsIssued\r\n",
                     Doc,
                     2,
                     7,
                     true,
                     "SELECT ITEMCODE, SUM(ISSUEQTY) AS ISSUEQTY FROM ITEMISSUE  where KEYID=7 "
                     "and KEYFOLDER=2 group by ITEMCODE",
                     {}},
        RewriteCase {"ExistingOrderByGetsTheSortColumnsAppended",
                     "SELECT ITEMCODE, COUNT(*) FROM ITEMISSUE GROUP BY ITEMCODE ORDER BY ITEMCODE",
                     "<*DS*>Issued|rptdsIssued\r\n<*ORDER*>|Qty=ISSUEQTY|Date=ISSUEDATE\r\n",
                     List,
                     0,
                     0,
                     true,
                     "SELECT ITEMCODE, COUNT(*) FROM ITEMISSUE  GROUP BY ITEMCODE ORDER BY "
                     "ITEMCODE , ISSUEQTY,ISSUEDATE",
                     {}},
        RewriteCase {"OldKeyConditionGivesWayToFilters",
                     kItemSql,
                     kOneItemFilter,
                     List,
                     0,
                     0,
                     true,
                     "SELECT * FROM ITEM  where  ITEMCODE='A1' ",
                     {}},
        RewriteCase {"OldKeyConditionStaysWithoutFilters",
                     kItemSql,
                     "<*DS*>Item|rptdsItem\r\n",
                     List,
                     0,
                     0,
                     true,
                     kItemSql,
                     {}},
        RewriteCase {"ListWithKeyKeepsTheKeyCondition",
                     kItemSql,
                     kOneItemFilter,
                     List,
                     1,
                     5,
                     true,
                     "SELECT * FROM ITEM WHERE KEYID=:OLD_KEYID and  ITEMCODE='A1' ",
                     {{"OLD_KEYID", 5}}},
        RewriteCase {"ListWhereWithoutKeyJoinsWithAnd",
                     "SELECT * FROM PROCESS WHERE RATE>0",
                     kOneItemFilter,
                     List,
                     0,
                     0,
                     true,
                     "SELECT * FROM PROCESS WHERE RATE>0 and  ITEMCODE='A1' ",
                     {}},
        RewriteCase {"DocumentKeyZeroStillRestricts",
                     kItemSql,
                     kOneItemFilter,
                     Doc,
                     0,
                     0,
                     true,
                     kItemSql,
                     {{"OLD_KEYID", 0}}},
        RewriteCase {"DocumentKeyZeroAsCondition", kInvoiceSummarySql,
                     "<*DS*>Invoice Summary|rptdsInvSumm\r\n", Doc, 0, 0, true,
                     kInvoiceSummarySql + " where KEYID=0", AllFolders},
        RewriteCase {"DocumentWithoutParametersOrWhere",
                     "SELECT * FROM PROCESS",
                     "<*DS*>Process|rptdsProcess\r\n",
                     Doc,
                     2,
                     7,
                     true,
                     "SELECT * FROM PROCESS where KEYID=7 and KEYFOLDER=2",
                     {}},
        RewriteCase {"KeyParameterIsBound",
                     "SELECT * FROM wohdr WHERE KEYID=:keyid",
                     "<*DS*>Work Order|rptdsWO\r\n",
                     Doc,
                     0,
                     9,
                     true,
                     "SELECT * FROM wohdr WHERE KEYID=:keyid",
                     {{"KEYID", 9}}},
        RewriteCase {"ListFolderNeverAsText",
                     "SELECT * FROM PROCESS",
                     "<*DS*>Process|rptdsProcess\r\n",
                     List,
                     2,
                     0,
                     true,
                     "SELECT * FROM PROCESS",
                     {}},
        RewriteCase {"FromFolderWithoutToFolderFails",
                     "SELECT * FROM odd(:FKEYFOLDER)",
                     "<*DS*>Odd|rptdsOdd\r\n",
                     Doc,
                     1,
                     3,
                     false,
                     {},
                     {}}),
    [](const ::testing::TestParamInfo<RewriteCase> &p) { return std::string(p.param.name); });

TEST(Rewrite, MemoDescribesEachCondition)
{
    const StatementRewrite rw = rewriteReportStatement(
        kInvoiceSummarySql, readFilterText(kInvoiceSummaryText), List, 0, 0);
    EXPECT_EQ(rw.memoLines,
              (QStringList {"1. Folder = 1 AND", "2. Invoice Date >= '2005/01/01' "}));
    // Document mode: the filter lines play no part.
    EXPECT_TRUE(
        rewriteReportStatement(kInvoiceSummarySql, readFilterText(kInvoiceSummaryText), Doc, 0, 1)
            .memoLines.isEmpty());
}

// Columns follow the first list, "-" lines are left out, and the label comes from that list
// ("Gross"). A column is marked sortable when the mapping has the same field with the same label:
// AMOUNT is mapped as "Gross Amount", so it is not.
TEST(FilterColumns, HiddenLinesLeftOutAndSortMarkFromTheMapping)
{
    const QList<FilterColumn> cols = filterColumns(
        {"KEYFOLDER=Folder", "-KEYID=KEYID", "INVDATE=Invoice Date", "AMOUNT=Gross"},
        {"-KEYID=KEYID", "INVDATE=Invoice Date", "AMOUNT=Gross Amount", "KEYFOLDER=Folder"},
        QStringLiteral("rptdsInvSumm"));
    EXPECT_EQ(cols,
              (QList<FilterColumn> {{"Folder", "KEYFOLDER", "rptdsInvSumm", true},
                                    {"Invoice Date", "INVDATE", "rptdsInvSumm", true},
                                    {"Gross", "AMOUNT", "rptdsInvSumm", false}}));
}
