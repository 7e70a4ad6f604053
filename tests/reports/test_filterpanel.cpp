// The filter-and-order panel driven headless over a real database: load of a stored text,
// the menu commands, store of the text line for line, and the refusal of a text whose
// statement cannot be opened.
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "reports/ui/filtercolumn.h"
#include "reports/ui/filterpanel.h"
#include "shell/grid/grid.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridview.h"
#include "tests/reports/reportfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>

using namespace kx;

namespace {

// The stored text in the panel's format: the data-source line "<*DS*>" plus user name and
// component, the "<*ORDER*>" line of label=field pairs, then one filter line each as
// component|label|field|operator|value|connector. The first condition ends with AND to join the
// second, and the last has an empty connector. Tests compare it byte for byte, so every CRLF, the
// last one included, counts.
const QString kStored = QStringLiteral("<*DS*>Item|rptdsItem\r\n"
                                       "<*ORDER*>|Item Code=ITEMCODE\r\n"
                                       "rptdsItem|Folder|KEYFOLDER|=|1|AND\r\n"
                                       "rptdsItem|Item Code|ITEMCODE|<>|'Z'|\r\n");

// Each test starts from one item definition and one RPTDETAIL row (KEYID 1) holding kStored. The
// panel works on dm, and layouts is dm.dtRptDetail opened on that single row, so LoadStep and
// StoreStep always work on row 1.
class FilterPanelTest : public kx::test::ReportDbFixture
{
protected:
    void SetUp() override
    {
        ReportDbFixture::SetUp();
        // The item list's filter columns; the folder is no field of the mapping, so it can be
        // filtered on but not sorted by.
        addDefinition({1,
                       "Item",
                       20,
                       1,
                       {},
                       {},
                       "-KEYID=KEYID\r\nITEMCODE=Item Code\r\n",
                       "ITEMCODE=Item Code\r\nKEYFOLDER=Folder\r\n-KEYID=KEYID\r\n"});
        // The text goes in as a bound value, so its CR LF breaks reach the column unchanged.
        exec(QStringLiteral("INSERT INTO RPTDETAIL (KEYID, RPTHEADERKEYID, RPTNAME, RPTFILTER) "
                            "VALUES (1, 1000, 'Items', ?)"),
             {kStored});
        panel = std::make_unique<FilterPanel>(dm);
        layouts = dm.dtRptDetail;
        layouts->open();
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_EQ(layouts->recordCount(), 1);
    }

    // Reads through its own statement rather than the layouts dataset, so a test can tell what
    // reached the table apart from what the dataset holds.
    QString storedText()
    {
        Statement st(dm.MainDB);
        st.prepare(dm.trRead, QStringLiteral("SELECT RPTFILTER FROM RPTDETAIL WHERE KEYID=1"));
        st.open();
        st.fetch();
        return st.value(0).toString();
    }

    // Column-0 texts of the top-level items, in list order.
    QStringList items(QTreeWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }

    // One grid row as its cells in column-index order 0 .. FilterColumnCount-1.
    QStringList filterRow(int row)
    {
        QStringList out;
        for (int c = 0; c < FilterPanel::FilterColumnCount; ++c)
            out << panel->filterCell(row, FilterPanel::FilterColumnIndex(c));
        return out;
    }

    void selectColumn(const QString &label)
    {
        const auto found = panel->cxlvColumns->findItems(label, Qt::MatchExactly);
        // A failed ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_EQ(found.size(), 1);
        panel->cxlvColumns->setCurrentItem(found.first());
    }

    // A picture of the panel when KX_SCREENSHOT_DIR names a folder.
    void screenshot(const QString &name, QWidget *w = nullptr)
    {
        const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        if (!w)
            w = panel.get();
        w->show();
        // Lets the newly shown widget lay out and paint before it is grabbed.
        QApplication::processEvents();
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<FilterPanel> panel;
    Dataset *layouts = nullptr;
};

} // namespace

// The box lists all 15 data sources; the first four show that they are sorted by name.
TEST_F(FilterPanelTest, DataSourceBoxListsEveryReportDataSourceSorted)
{
    QStringList names;
    for (int i = 0; i < panel->cbDS->count(); ++i)
        names << panel->cbDS->itemText(i);
    EXPECT_EQ(names.size(), 15);
    EXPECT_EQ(names.mid(0, 4),
              (QStringList {"Cash Bill", "Cash Bill Summary", "Company", "Final Report Summary"}));
    EXPECT_EQ(panel->objectName(), "pnlFilters");
    EXPECT_EQ(panel->sbStatus->text(),
              "Note: If Value column is Text or Date values, single quotation mark is required. "
              "Eg. '2005/12/31'");
}

TEST_F(FilterPanelTest, LoadFillsSortListAndFilterGrid)
{
    // Set to Confirm first, so that the Cancel checked below shows that LoadStep resets the
    // result.
    panel->setResult(FilterPanel::Result::Confirm);
    panel->LoadStep(layouts);
    EXPECT_EQ(panel->cbDS->currentText(), "Item");
    // The definition's filter lines give the columns in their own order; the "-KEYID" line is left
    // out.
    EXPECT_EQ(items(panel->cxlvColumns), (QStringList {"Item Code", "Folder"}));
    EXPECT_EQ(items(panel->cxlvOrder), QStringList {"Item Code"});
    // The label keeps the whole data-source part after "<*DS*>", user name and component.
    EXPECT_EQ(panel->lblDS->text(), "Item|rptdsItem");
    ASSERT_EQ(panel->filterRowCount(), 2);
    // Column, math operator, value, connector, field, component.
    EXPECT_EQ(filterRow(0), (QStringList {"Folder", "=", "1", "AND", "KEYFOLDER", "rptdsItem"}));
    EXPECT_EQ(filterRow(1), (QStringList {"Item Code", "<>", "'Z'", "", "ITEMCODE", "rptdsItem"}));
    EXPECT_EQ(panel->result(), FilterPanel::Result::Cancel);
    // What was loaded builds the same text again.
    EXPECT_EQ(panel->BuildLines().join(QStringLiteral("\r\n")) + "\r\n", kStored);
    EXPECT_TRUE(prompter.shown.isEmpty());
    screenshot(QStringLiteral("filterpanel"));
}

TEST_F(FilterPanelTest, CommandsAndStoreBuildTheTextLineForLine)
{
    panel->LoadStep(layouts);
    // Sorting is offered only for columns of the field mapping.
    selectColumn(QStringLiteral("Folder"));
    // The popup works out the Sort item from the current column; Folder has no line in the mapping
    // "-KEYID=KEYID, ITEMCODE=Item Code", so it cannot be sorted.
    panel->pmColumnsPopup();
    EXPECT_FALSE(panel->pmiSortColumn->isEnabled());
    selectColumn(QStringLiteral("Item Code"));
    panel->pmColumnsPopup();
    EXPECT_TRUE(panel->pmiSortColumn->isEnabled());
    // The order list now holds Item Code twice, the loaded one and this one; deleting item 0 below
    // leaves one.
    panel->pmiSortColumnClick();
    // Appends a third filter row (index 2) for the current column, Item Code. Row 1 then gets AND
    // so that it links to it.
    panel->pmiFilterColumnClick();
    panel->setFilterCell(2, FilterPanel::cvFilterMathOpt, QStringLiteral(">="));
    panel->setFilterCell(2, FilterPanel::cvFilterValue, QStringLiteral("'A'"));
    panel->setFilterCell(1, FilterPanel::cvFilterOpt, QStringLiteral("AND"));
    // Remove the first filter row and the first sort item.
    panel->cvFilter->setCurrentCell(0, FilterPanel::cvFilterColumn);
    // Removing row 0 (Folder) moves the two Item Code rows up to rows 0 and 1, which gives the
    // last two expected lines.
    panel->pmiDeleteFilterClick();
    panel->cxlvOrder->setCurrentItem(panel->cxlvOrder->topLevelItem(0));
    panel->pmiDeleteSortClick();

    // OK first, then StoreStep; the Cancel case below shows that StoreStep writes nothing without
    // OK.
    panel->jvbtnOkClick();
    panel->StoreStep(layouts);
    const QString expected = QStringLiteral("<*DS*>Item|rptdsItem\r\n"
                                            "<*ORDER*>|Item Code=ITEMCODE\r\n"
                                            "rptdsItem|Item Code|ITEMCODE|<>|'Z'|AND\r\n"
                                            "rptdsItem|Item Code|ITEMCODE|>=|'A'|\r\n");
    EXPECT_EQ(storedText().toStdString(), expected.toStdString());
    // Store leaves the dataset out of edit state.
    EXPECT_FALSE(layouts->isEditing());
    EXPECT_TRUE(prompter.shown.isEmpty());

    // Closing with Cancel stores nothing.
    panel->LoadStep(layouts);
    panel->pmiFilterColumnClick();
    panel->jvbtnCancelClick();
    panel->StoreStep(layouts);
    EXPECT_EQ(storedText(), expected);
}

TEST_F(FilterPanelTest, TextWhoseStatementFailsIsRefused)
{
    panel->LoadStep(layouts);
    // Two conditions side by side without a connector.
    panel->setFilterCell(0, FilterPanel::cvFilterOpt, QString());
    panel->jvbtnOkClick();
    panel->StoreStep(layouts);
    EXPECT_EQ(prompter.errors(), QStringList {FilterPanel::refusalMessage()});
    EXPECT_EQ(storedText(), kStored);
    // The dataset's field also holds kStored again, so the edit was undone, not just left
    // unposted.
    EXPECT_EQ(layouts->value(QStringLiteral("RPTFILTER")).toString(), kStored);
    EXPECT_FALSE(layouts->isEditing());
}

TEST_F(FilterPanelTest, EmptyTextOpensOnTheFirstDataSourceAndStoresTheBareLine)
{
    // A NULL filter; the dataset is reopened so it sees it.
    exec(QStringLiteral("UPDATE RPTDETAIL SET RPTFILTER = NULL"));
    layouts->close();
    layouts->open();
    // A leftover label checks that loading an empty text clears it.
    panel->lblDS->setText(QStringLiteral("left over|rptdsX"));
    panel->LoadStep(layouts);
    EXPECT_EQ(panel->cbDS->currentIndex(), 0);
    EXPECT_TRUE(panel->lblDS->text().isEmpty());
    EXPECT_EQ(panel->filterRowCount(), 0);
    EXPECT_TRUE(prompter.shown.isEmpty()); // no columns defined for it, and no message
    panel->jvbtnOkClick();
    panel->StoreStep(layouts);
    // Nothing chosen stores just the data-source marker and its CRLF.
    EXPECT_EQ(storedText(), "<*DS*>\r\n");
}

TEST_F(FilterPanelTest, ChoosingAnotherDataSourceClearsListsButKeepsTheDataSourcePart)
{
    panel->LoadStep(layouts);
    // Switching the source clears the filter rows and the order list, while the label still holds
    // the loaded "Item|rptdsItem".
    panel->cbDSChange(panel->cbDS->findText(QStringLiteral("Company")));
    EXPECT_EQ(panel->cbDS->currentText(), "Company");
    EXPECT_EQ(panel->filterRowCount(), 0);
    EXPECT_EQ(panel->cxlvOrder->topLevelItemCount(), 0);
    EXPECT_EQ(panel->lblDS->text(), "Item|rptdsItem");

    // "Ghost" is only added to the box and has no definition, so listing its columns reports it
    // and lists none.
    panel->cbDS->addItem(QStringLiteral("Ghost"));
    panel->ListFilterColumns(panel->cbDS->count() - 1);
    EXPECT_EQ(prompter.errors(),
              QStringList {"Report data source Ghost not found. Please refer to Administrator "
                           "for assistance. Thanks!"});
    EXPECT_EQ(panel->cxlvColumns->topLevelItemCount(), 0);

    panel->JvXPButton1Click();
    EXPECT_EQ(prompter.informations(), QStringList {FilterPanel::helpText()});
    // The help text uses CRLF breaks like the stored texts.
    EXPECT_TRUE(FilterPanel::helpText().startsWith(
        "This filter and sorting dialog provides a way to \r\nenable users"));
}

TEST_F(FilterPanelTest, PopupOfTheFiltersAndOrdersColumn)
{
    // A layouts level as the catalogue shows it: the filter column drops the panel down.
    Grid grid;
    // An editable view over the layouts model, as the catalogue shows it: the name column and a
    // popup filter column whose button is always drawn.
    GridViewDecl decl;
    decl.name = QStringLiteral("tvAvailRpt");
    decl.editable = true;
    decl.model = layouts->model();
    GridColumnDecl name;
    name.field = QStringLiteral("RPTNAME");
    GridColumnDecl filters;
    filters.field = QStringLiteral("RPTFILTER");
    filters.caption = QStringLiteral("Filters And Orders");
    filters.editor = EditorKind::Popup;
    filters.buttonAlwaysShown = true;
    decl.columns = {name, filters};
    GridView *view = grid.addView(decl);
    grid.show();
    attachFilterPanel(panel.get(), view, layouts);
    // Attaching a second time must not add a second store when the popup closes.
    attachFilterPanel(panel.get(), view, layouts); // again: still one store per close
    GridColumn *column = view->column(QStringLiteral("RPTFILTER"));
    ASSERT_NE(column, nullptr);

    // Opening on row 0 loads the panel from that row's text: two filter rows, source Item.
    view->openPopup(column, 0);
    ASSERT_NE(GridPopup::active(), nullptr);
    EXPECT_EQ(panel->filterRowCount(), 2);
    EXPECT_EQ(panel->cbDS->currentText(), "Item");
    // Closed from outside (Escape): nothing is stored.
    panel->setFilterCell(1, FilterPanel::cvFilterValue, QStringLiteral("'Y'"));
    // Closing with Cancel leaves no active popup and stores nothing, though a cell was changed.
    GridPopup::active()->requestClose(PopupResult::Cancel);
    EXPECT_EQ(GridPopup::active(), nullptr);
    EXPECT_EQ(storedText(), kStored);

    // Reopened, the panel shows the stored text again; OK stores the change.
    view->openPopup(column, 0);
    // The value is 'Z' again, so reopening reloads from the stored text instead of keeping the
    // earlier edit.
    EXPECT_EQ(panel->filterCell(1, FilterPanel::cvFilterValue), "'Z'");
    screenshot(QStringLiteral("filterpopup"), GridPopup::active());
    panel->setFilterCell(1, FilterPanel::cvFilterValue, QStringLiteral("'Y'"));
    // OK both closes the popup and stores the text, changed only in the one value.
    panel->jvbtnOkClick();
    EXPECT_EQ(GridPopup::active(), nullptr);
    EXPECT_EQ(storedText(), QString(kStored).replace(QStringLiteral("'Z'"), QStringLiteral("'Y'")));
    EXPECT_TRUE(prompter.shown.isEmpty());
}
