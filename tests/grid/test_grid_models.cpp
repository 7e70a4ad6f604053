// The grid's models without widgets: the filtered and sorted list, the grouping tree, footer and
// group summaries, filter texts and the layout file text.
#include "shell/grid/gridfilter.h"
#include "shell/grid/gridfilterproxy.h"
#include "shell/grid/gridgroupproxy.h"
#include "shell/grid/gridlayoutfile.h"
#include "shell/grid/gridsummary.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace kx;

namespace {

// amount is a QVariant so a row can have a null amount.
struct Row
{
    const char *name;
    const char *grp;
    QVariant amount;
};

// A table model whose header names the fields, as a DatasetModel's does.
class Rows : public QStandardItemModel
{
public:
    explicit Rows(const QList<Row> &rows)
    {
        // The header labels are the field names the proxy binds its columns to.
        setHorizontalHeaderLabels(
            {QStringLiteral("NAME"), QStringLiteral("GRP"), QStringLiteral("AMOUNT")});
        for (const Row &r : rows)
            add(r);
    }
    // A negative at appends; otherwise the row goes in before row at. The amount is stored under
    // EditRole, so the proxy's format makes its text.
    void add(const Row &r, int at = -1)
    {
        QList<QStandardItem *> items;
        items << new QStandardItem(QString::fromUtf8(r.name));
        items << new QStandardItem(QString::fromUtf8(r.grp));
        auto *amount = new QStandardItem;
        amount->setData(r.amount, Qt::EditRole);
        items << amount;
        if (at < 0)
            appendRow(items);
        else
            insertRow(at, items);
    }
};

// Proxy column 0 maps to source 2 (AMOUNT), 1 to source 0 (NAME), 2 is unbound, and 3 maps to
// source 1 (GRP). The tests address proxy columns by these numbers.
QList<GridProxyColumn> columns()
{
    // Declared in another order than the model's, with an unbound column in the middle.
    return {{QStringLiteral("AMOUNT"), QStringLiteral("Amount"), QStringLiteral("#,##0.00")},
            {QStringLiteral("NAME"), QStringLiteral("Name"), QString()},
            {QString(), QStringLiteral("Action"), QString()},
            {QStringLiteral("GRP"), QStringLiteral("Group"), QString()}};
}

QStringList names(const GridFilterProxy &p)
{
    QStringList out;
    // Reads proxy column 1, NAME, in the proxy's row order.
    for (int r = 0; r < p.rowCount(); ++r)
        out << p.displayText(r, 1);
    return out;
}

// The amounts total 30 + 10.5 + 2 + 1000.25 = 1,042.75; fig's is null.
const QList<Row> kSample = {
    {"pear", "B", 30.0}, {"Apple", "A", 10.5},   {"fig", "B", QVariant()},
    {"apple", "A", 2.0}, {"kiwi", "C", 1000.25},
};

class GridModelTest : public ::testing::Test
{
protected:
    GridModelTest()
        : model(kSample)
    {
        // Columns are set before the source model.
        rows.setColumns(columns());
        rows.setSourceModel(&model);
    }
    Rows model;
    GridFilterProxy rows;
};

} // namespace

TEST_F(GridModelTest, ColumnsFollowTheDeclarationAndFormatTheirText)
{
    ASSERT_EQ(rows.columnCount(), 4);
    EXPECT_EQ(rows.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Amount"));
    EXPECT_EQ(rows.sourceColumn(0), 2);
    EXPECT_EQ(rows.sourceColumn(2), -1); // unbound
    // Row 4 is kiwi, 1000.25 shown through "#,##0.00".
    EXPECT_EQ(rows.displayText(4, 0), QStringLiteral("1,000.25"));
    EXPECT_EQ(rows.displayText(2, 0), QString()); // null stays empty
    EXPECT_FALSE(rows.data(rows.index(0, 2)).isValid());
    // A model that loses and regains its columns keeps the view's columns.
    model.setColumnCount(0);
    EXPECT_EQ(rows.columnCount(), 4);
    EXPECT_EQ(rows.sourceColumn(0), -1);
}

TEST_F(GridModelTest, SortsBySeveralKeysNullsFirstTextWithoutCase)
{
    // Nulls sort below any number: fig is first ascending and last descending. Names compare
    // without case, so "Apple" and "apple" tie and keep the source order (row 1 before row 3).
    // With no keys, rows stay in source order.
    struct Case
    {
        QList<GridFilterProxy::SortKey> keys;
        QStringList expected;
    } cases[] = {
        {{{0, Qt::AscendingOrder}}, {"fig", "apple", "Apple", "pear", "kiwi"}},
        {{{0, Qt::DescendingOrder}}, {"kiwi", "pear", "Apple", "apple", "fig"}},
        // group B first, within a group by name; equal names keep the model's order
        {{{3, Qt::DescendingOrder}, {1, Qt::AscendingOrder}},
         {"kiwi", "fig", "pear", "Apple", "apple"}},
        {{}, {"pear", "Apple", "fig", "apple", "kiwi"}},
    };
    for (const Case &c : cases) {
        rows.setSortKeys(c.keys);
        EXPECT_EQ(names(rows), c.expected);
    }
}

TEST(GridFilterCondition, MatchesAsTyped)
{
    // Plain text matches as a case-blind substring. With an operator the raw value is compared:
    // numbers as numbers, dates as dates (1 Feb 2024 is after 31 Jan), and text case-blind
    // ("apple" < "b"). "=1,000.25" reads grouped digits. A null matches no comparison, and an
    // empty filter matches everything.
    struct Case
    {
        const char *filter;
        QVariant raw;
        const char *display;
        bool match;
    } cases[] = {
        {"app", QStringLiteral("Apple"), "Apple", true},
        {"APP", QStringLiteral("pineapple"), "pineapple", true},
        {"x", QStringLiteral("Apple"), "Apple", false},
        {">=100", 100.0, "100.00", true},
        {">=100", 99.99, "99.99", false},
        {"<> 5", 5, "5", false},
        {"=apple", QStringLiteral("APPLE"), "APPLE", true},
        {"<b", QStringLiteral("apple"), "apple", true},
        {">2024-01-31", QDate(2024, 2, 1), "01/02/2024", true},
        {"<2024-01-31", QDate(2024, 2, 1), "01/02/2024", false},
        {"=1,000.25", 1000.25, "1,000.25", true},
        {">0", QVariant(), "", false},
        {"", QStringLiteral("any"), "any", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridFilterCondition::parse(QString::fromUtf8(c.filter))
                      .matches(c.raw, QString::fromUtf8(c.display)),
                  c.match)
            << c.filter << " on " << c.display;
    // The description puts the caption in brackets and spaces the operator.
    EXPECT_EQ(GridFilterCondition::parse(QStringLiteral(">= 100")).describe(QStringLiteral("Qty")),
              QStringLiteral("[Qty] >= 100"));
}

TEST_F(GridModelTest, FiltersOnFormattedTextAndKeys)
{
    rows.setColumnFilter(1, QStringLiteral("ap"));
    EXPECT_EQ(names(rows), QStringList({"Apple", "apple"}));
    // Column 0 is AMOUNT: Apple's 10.5 passes ">5" and apple's 2.0 does not.
    rows.setColumnFilter(0, QStringLiteral(">5"));
    EXPECT_EQ(names(rows), QStringList({"Apple"}));
    // Conditions are joined with "and" in column order, so AMOUNT (column 0) comes before NAME
    // (column 1).
    EXPECT_EQ(rows.filterDescription(), QStringLiteral("[Amount] > 5 and [Name] contains 'ap'"));
    rows.clearColumnFilters();
    // With no operator, "1,000" is matched against the cell's formatted text "1,000.25", so only
    // kiwi passes.
    rows.setColumnFilter(0, QStringLiteral("1,000")); // the cell's text, with grouping
    EXPECT_EQ(names(rows), QStringList({"kiwi"}));
    rows.clearColumnFilters();
    // The key filter finds GRP by the name "grp" in lower case; group B holds pear and fig.
    rows.setKeyFilter(QStringLiteral("grp"), QStringLiteral("B"));
    EXPECT_EQ(names(rows), QStringList({"pear", "fig"}));
    // A null key shows no rows at all.
    rows.setKeyFilter(QStringLiteral("GRP"), QVariant()); // no master row: no detail rows
    EXPECT_EQ(rows.rowCount(), 0);
    rows.clearKeyFilter();
    EXPECT_EQ(rows.rowCount(), 5);
}

TEST_F(GridModelTest, RowsTypedByTheUserStayVisibleFetchedRowsAreFiltered)
{
    // The tester checks the proxy's model contract on every change and stops the test on the first
    // breach.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.setColumnFilter(3, QStringLiteral("=A"));
    rows.setSortKeys({{1, Qt::AscendingOrder}});
    ASSERT_EQ(names(rows), QStringList({"Apple", "apple"}));
    // "zzz" is in group B but stays visible despite "=A", and is shown ahead of the sorted rows.
    model.add({"zzz", "B", 1.0}, 1); // a new row being typed, not of group A
    EXPECT_EQ(names(rows), QStringList({"zzz", "Apple", "apple"}));
    EXPECT_EQ(rows.sourceRowOf(0), 1);
    // Apple moved from source row 1 to row 2 and is proxy row 1.
    EXPECT_EQ(rows.rowOfSource(2), 1); // source rows behind the new one moved on
    // Several rows at once, as a fetch brings them: filtered.
    model.insertRows(model.rowCount(), 2);
    // Model column 1 is GRP; row 6 is the first appended row.
    model.setData(model.index(6, 1), QStringLiteral("A"));
    EXPECT_EQ(rows.rowCount(), 3);
    // Source rows 1 and 2 are zzz and Apple at this point.
    model.removeRows(1, 2); // the typed row and "Apple"
    EXPECT_EQ(names(rows), QStringList({"apple"}));
    // After the removal, apple is source row 2, and renaming it shows at once.
    model.setData(model.index(2, 0), QStringLiteral("APPLE"));
    EXPECT_EQ(names(rows), QStringList({"APPLE"}));
}

TEST_F(GridModelTest, GroupsRowsWithFootersAndSummaries)
{
    GridGroupProxy tree(&rows);
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    tree.setFooterSummaries({countOf(QStringLiteral("NAME"), QStringLiteral("Line(s): 0")),
                             sumOf(QStringLiteral("AMOUNT"), QStringLiteral("Total: ###,##0.00"))});
    tree.setRowSummaries({sumOf(QStringLiteral("AMOUNT"), QStringLiteral("Amt: 0.0"))});
    // Rows are sorted by group, then name, and grouped on proxy column 3 (GRP).
    rows.setSortKeys({{3, Qt::AscendingOrder}, {1, Qt::AscendingOrder}});
    tree.setGroupColumns({3});
    ASSERT_EQ(tree.rowCount(), 3);
    const QModelIndex a = tree.index(0, 0);
    EXPECT_EQ(tree.kindOf(a), GridRowKind::Group);
    // Group A: Apple 10.5 + apple 2.0 = 12.5, shown through the row summary's "Amt: 0.0".
    EXPECT_EQ(a.data().toString(), QStringLiteral("Group : A (Amt: 12.5)"));
    EXPECT_EQ(a.data(GridRole::GroupRowCount).toInt(), 2);
    ASSERT_EQ(tree.rowCount(a), 3); // two rows and the group footer
    const QModelIndex footer = tree.index(2, 0, a);
    EXPECT_EQ(tree.kindOf(footer), GridRowKind::GroupFooter);
    // The count sits under NAME (proxy column 1) and the sum under AMOUNT (proxy column 0).
    EXPECT_EQ(footer.siblingAtColumn(1).data().toString(), QStringLiteral("Line(s): 2"));
    EXPECT_EQ(footer.siblingAtColumn(0).data().toString(), QStringLiteral("Total: 12.50"));
    // SummaryValue gives the unformatted number.
    EXPECT_DOUBLE_EQ(footer.siblingAtColumn(0).data(GridRole::SummaryValue).toDouble(), 12.5);
    // A data row maps to the flat list and back.
    const QModelIndex fig = tree.indexOfFlatRow(2, 1);
    EXPECT_EQ(fig.data().toString(), QStringLiteral("fig"));
    EXPECT_EQ(tree.flatRowOf(fig), 2);
    EXPECT_EQ(tree.groupPath(fig.parent()), QStringList({"B"}));
    EXPECT_EQ(tree.indexOfGroupPath({"B"}), fig.parent());

    // Summaries follow edits and filters.
    model.setData(model.index(0, 2), 40.0); // pear
    EXPECT_EQ(tree.index(1, 0).data().toString(), QStringLiteral("Group : B (Amt: 40.0)"));
    // Only group A is left, and its footer still sits at child row 2.
    rows.setColumnFilter(1, QStringLiteral("apple"));
    ASSERT_EQ(tree.rowCount(), 1);
    EXPECT_EQ(tree.index(2, 1, tree.index(0, 0)).data().toString(), QStringLiteral("Line(s): 2"));

    // Two levels: group, then name.
    rows.clearColumnFilters();
    rows.setSortKeys({{3, Qt::AscendingOrder}, {1, Qt::AscendingOrder}});
    tree.setGroupColumns({3, 1});
    const QModelIndex groupA = tree.index(0, 0);
    // "Apple" and "apple" form a single name group because names compare without case.
    ASSERT_EQ(tree.rowCount(groupA), 2); // one name group ("apple" either case) and a footer
    const QModelIndex apples = tree.index(0, 0, groupA);
    EXPECT_EQ(apples.data(GridRole::GroupLevel).toInt(), 1);
    EXPECT_EQ(tree.rowCount(apples), 3);
    // Indexes are fetched again below because the rebuild drops the old ones.
    tree.setFootersShown(false); // a rebuild: indexes from before are gone
    // Without its footer, the apple group holds just its two rows.
    EXPECT_EQ(tree.rowCount(tree.index(0, 0, tree.index(0, 0))), 2);
    tree.setGroupColumns({});
    EXPECT_EQ(tree.rowCount(), 5);
    // With no group columns, the tree is the five flat data rows.
    EXPECT_EQ(tree.kindOf(tree.index(0, 0)), GridRowKind::Data);
}

TEST_F(GridModelTest, GroupedTreeStaysConsistentThroughRowChanges)
{
    GridGroupProxy tree(&rows);
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    tree.setFooterSummaries({countOf(QStringLiteral("NAME"), QStringLiteral("0"))});
    rows.setSortKeys({{3, Qt::AscendingOrder}});
    tree.setGroupColumns({3});
    model.add({"plum", "C", 3.0}, 0);
    model.removeRows(2, 2);
    model.add({"lime", "D", 1.0});
    model.add({"date", "D", 1.0});
    model.insertRows(model.rowCount(), 3); // appended as a fetch would
    // Appended rows are grouped on the next pass of the event loop, so events are processed before
    // counting.
    QCoreApplication::processEvents(); // appended rows are grouped on the next pass
    int total = 0;
    for (int g = 0; g < tree.rowCount(); ++g)
        total += tree.index(g, 0).data(GridRole::GroupRowCount).toInt();
    // The groups' row counts must add up to the filtered list.
    EXPECT_EQ(total, rows.rowCount());
}

TEST_F(GridModelTest, FooterCountsAndSumsTheFilteredRows)
{
    GridFooterModel footer(&rows);
    QAbstractItemModelTester tester(&footer, QAbstractItemModelTester::FailureReportingMode::Fatal);
    footer.setSummaries(
        {countOf(QStringLiteral("NAME"), QStringLiteral("Line(s): 0")),
         sumOf(QStringLiteral("AMOUNT"), QStringLiteral("Total Amt: ###,###,##0.00")),
         countOf(QStringLiteral("AMOUNT"), QStringLiteral("Rows: 0"))});
    EXPECT_EQ(footer.text(0), QStringLiteral("Line(s): 5"));
    // All five rows: the sum is 1,042.75.
    EXPECT_EQ(footer.text(1), QStringLiteral("Total Amt: 1,042.75"));
    // Two summaries under one column share its footer cell.
    EXPECT_EQ(footer.index(0, 0).data().toString(), QStringLiteral("Total Amt: 1,042.75\nRows: 5"));
    // Column 3 is GRP: pear and fig remain, with 30 + null = 30.00.
    rows.setColumnFilter(3, QStringLiteral("B"));
    EXPECT_EQ(footer.text(0), QStringLiteral("Line(s): 2"));
    EXPECT_EQ(footer.text(1), QStringLiteral("Total Amt: 30.00"));
    // Source row 2 is fig: 30 + 4.5 = 34.5.
    model.setData(model.index(2, 2), 4.5); // fig had no amount
    EXPECT_DOUBLE_EQ(footer.value(1), 34.5);
    // No row matches, yet the sum still shows as 0.00.
    rows.setColumnFilter(3, QStringLiteral("none"));
    EXPECT_EQ(footer.text(0), QStringLiteral("Line(s): 0"));
    EXPECT_EQ(footer.text(1), QStringLiteral("Total Amt: 0.00"));
}

TEST(GridLayoutFile, TextRoundTripKeepsEverythingAndRefusesNewerFormats)
{
    GridLayout l;
    l.view = QStringLiteral("tvCustomer");
    l.columns << GridColumnLayout {QStringLiteral("tvCustomerTERMS"), false, 3, 88, 0, -1, -1}
              << GridColumnLayout {QStringLiteral("tvCustomerGROUPING"), true, 0, 120, 2, -1, 0}
              << GridColumnLayout {QStringLiteral("tvCustomerCONTACT"), true, 1, 100, 1, 0, -1};
    // The filter text holds "=", a backslash and a newline, so the round trip shows those survive
    // the text form.
    l.filter << qMakePair(QStringLiteral("tvCustomerCONTACT"), QStringLiteral("a=b\\c\nd"));
    l.summaries << countOf(QStringLiteral("CUSTOMERNAME"), QStringLiteral("Line(s): 0"))
                << sumOf(QStringLiteral("AMOUNT"), QStringLiteral("Total: ###,##0.00"));
    GridLayout back;
    QString error;
    ASSERT_TRUE(GridLayoutFile::fromText(GridLayoutFile::toText(l), &back, &error))
        << error.toStdString();
    EXPECT_EQ(back.view, l.view);
    ASSERT_EQ(back.columns.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.columns[i].name, l.columns[i].name);
        EXPECT_EQ(back.columns[i].visible, l.columns[i].visible);
        EXPECT_EQ(back.columns[i].position, l.columns[i].position);
        EXPECT_EQ(back.columns[i].width, l.columns[i].width);
        EXPECT_EQ(back.columns[i].sortOrder, l.columns[i].sortOrder);
        EXPECT_EQ(back.columns[i].sortIndex, l.columns[i].sortIndex);
        EXPECT_EQ(back.columns[i].groupIndex, l.columns[i].groupIndex);
    }
    EXPECT_EQ(back.filter, l.filter);
    ASSERT_EQ(back.summaries.size(), 2);
    EXPECT_EQ(back.summaries[1].kind, SummaryKind::Sum);
    EXPECT_EQ(back.summaries[1].format, QStringLiteral("Total: ###,##0.00"));

    QByteArray newer = GridLayoutFile::toText(l);
    // The replace works because toText writes "FormatVersion=1"; a higher version is refused.
    newer.replace("FormatVersion=1", "FormatVersion=99");
    EXPECT_FALSE(GridLayoutFile::fromText(newer, &back, &error));
    // Text that is not a layout is refused too.
    EXPECT_FALSE(GridLayoutFile::fromText("not a layout", &back, &error));
}
