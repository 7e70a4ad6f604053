/*
 * Builds the filter-and-order panel that drops down from the report catalogue's RPTFILTER cells,
 * and converts between its widgets and the stored filter text. LoadText splits the text into an
 * optional data source line marked <*DS*>, an optional <*ORDER*> line and one condition per
 * remaining line, and fills the data source box, the sort list and the filter grid from them;
 * BuildLines reads the same widgets back through filterTextLines. Available columns keep their
 * field, component and sortability in hidden item roles, which the sort and filter commands copy
 * into sort items and grid rows. OK and Cancel only set m_result and emit closeRequested, which
 * closes the popup; the store step writes the text into the row only for a confirmed result and
 * only after PrepareListReport has accepted it.
 */
#include "reports/ui/filterpanel.h"

#include "data/dataset.h"
#include "data/dsdefinition.h"
#include "data/prompter.h"
#include "data/tdm.h"
#include "reports/filtertext.h"
#include "reports/preparereport.h"
#include "reports/reportdatasources.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kx {

namespace {

// Hidden values of an available column and of a sort item.
constexpr int FieldRole = Qt::UserRole;
// The data source component a column belongs to; copied into lblDS and into the hidden cvFilterDS
// cell of a condition.
constexpr int ComponentRole = Qt::UserRole + 1;
// Sortability kept as the string "1" or "0", and compared as a string wherever it is read.
constexpr int SortMarkRole = Qt::UserRole + 2;

// A fixed drop-down list as the editor of a grid column.
class FixedListDelegate : public QStyledItemDelegate
{
public:
    // The items are copied, so the delegate shows the same list for the whole life of the grid.
    FixedListDelegate(const QStringList &items, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_items(items)
    { }
    QWidget *
    createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // A combo box that is not editable, so the cell can only take one of the listed texts.
        auto *box = new QComboBox(parent);
        box->addItems(m_items);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // findText gives -1 for a cell text that is not in the list, and max turns that into 0; a
        // math operator cell holding "!=" opens on "=", and an empty connector cell opens on its
        // blank first item.
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
    }
    void setModelData(QWidget *editor,
                      QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // The visible text is stored, so the cell holds the operator or connector itself, which
        // BuildLines reads back as is.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    QStringList m_items;
};

// A flat one-column list with single row selection; the custom context menu policy lets the panel
// pop its own menu from customContextMenuRequested.
QTreeWidget *makeList(const QString &name, const QString &caption, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({caption});
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setToolTip(QStringLiteral("Double-click an item to add filter"));
    list->setMinimumSize(80, 60);
    return list;
}

} // namespace

// The box is refilled from scratch on every call, so names removed from the data module disappear
// from it too.
void FillDataSourceNames(Tdm &dm, QComboBox *box)
{
    QStringList names = reportDataSourceNames(dm);
    // The box keeps its items sorted, as a sorted list box does: case-insensitively.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Signals are blocked while the items are replaced so that listeners see no index changes; the
    // earlier blocked state is put back rather than switched off, which keeps an outer block in
    // force.
    const bool blocked = box->blockSignals(true);
    box->setUpdatesEnabled(false);
    box->clear();
    box->addItems(names);
    box->setUpdatesEnabled(true);
    box->blockSignals(blocked);
}

// The data source box is filled here once; LoadText and ListFilterColumns later only choose among
// these items.
FilterPanel::FilterPanel(Tdm &dm, QWidget *parent)
    : QFrame(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("pnlFilters"));
    buildUi();
    FillDataSourceNames(m_dm, cbDS);
    // The popup frame learns how the panel was closed: a Confirm result closes it with Ok,
    // anything else with Cancel.
    connect(this, &FilterPanel::closeRequested, this, [this] {
        requestClose(m_result == Result::Confirm ? PopupResult::Ok : PopupResult::Cancel);
    });
}

void FilterPanel::buildUi()
{
    // The same size as sizeHint, so the panel and its popup frame agree before any layout pass.
    resize(489, 345);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(165, 202, 240));
    setPalette(pal);
    setFrameShape(QFrame::Box);

    Label1 = new QLabel(QStringLiteral("Available Data Source"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-weight: bold; background-color: #3a6ea5; padding: 2px; }"));

    cbDS = new QComboBox(this);
    cbDS->setObjectName(QStringLiteral("cbDS"));
    // activated fires only on a choice made by the user, so choosing an item in code
    // (ListFilterColumns, LoadText) does not clear the sort list and the filter grid.
    connect(cbDS, &QComboBox::activated, this, &FilterPanel::cbDSChange);

    lblDS = new QLabel(this);
    lblDS->setObjectName(QStringLiteral("lblDS"));
    // Never shown; it holds the "data source|component" text that BuildLines passes to
    // filterTextLines as the data source line.
    lblDS->setVisible(false);

    cxlvColumns = makeList(QStringLiteral("cxlvColumns"), QStringLiteral("Available Column"), this);
    cxlvOrder = makeList(QStringLiteral("cxlvOrder"), QStringLiteral("Sort by column..."), this);
    // A double-click adds a filter row just as "Filter this column" does.
    connect(cxlvColumns, &QTreeWidget::itemDoubleClicked, this, [this] { pmiFilterColumnClick(); });

    pmColumns = new QMenu(this);
    pmColumns->setObjectName(QStringLiteral("pmColumns"));
    pmiSortColumn = pmColumns->addAction(QStringLiteral("Sort this column"));
    pmiFilterColumn = pmColumns->addAction(QStringLiteral("Filter this column"));
    connect(pmiSortColumn, &QAction::triggered, this, &FilterPanel::pmiSortColumnClick);
    connect(pmiFilterColumn, &QAction::triggered, this, &FilterPanel::pmiFilterColumnClick);
    // Enabling is worked out each time the menu is about to show, from the item that is current at
    // that moment.
    connect(pmColumns, &QMenu::aboutToShow, this, &FilterPanel::pmColumnsPopup);
    connect(cxlvColumns, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmColumns->popup(cxlvColumns->viewport()->mapToGlobal(p)); });

    pmOrder = new QMenu(this);
    pmOrder->setObjectName(QStringLiteral("pmOrder"));
    pmiDeleteSort = pmOrder->addAction(QStringLiteral("Delete Sort Column"));
    connect(pmiDeleteSort, &QAction::triggered, this, &FilterPanel::pmiDeleteSortClick);
    connect(cxlvOrder, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmOrder->popup(cxlvOrder->viewport()->mapToGlobal(p)); });

    cxFilter = new QFrame(this);
    cxFilter->setObjectName(QStringLiteral("cxFilter"));
    // Columns follow FilterColumnIndex; the two last ones are hidden and carry the field name and
    // the component of each condition.
    cvFilter = new QTableWidget(0, FilterColumnCount, cxFilter);
    cvFilter->setObjectName(QStringLiteral("cvFilter"));
    cvFilter->setHorizontalHeaderLabels({QStringLiteral("Column"), QStringLiteral("Math Operator"),
                                         QStringLiteral("Value"), QStringLiteral("Operator"),
                                         QStringLiteral("Original Column"), QString()});
    // The field and component of a condition stay in the grid but hidden, so the user edits only
    // operator, value and connector.
    cvFilter->setColumnHidden(gcOriginalCol, true);
    cvFilter->setColumnHidden(cvFilterDS, true);
    cvFilter->setSortingEnabled(false);
    cvFilter->verticalHeader()->setVisible(false);
    cvFilter->horizontalHeader()->setStretchLastSection(false);
    // Only the column name and the value stretch; the operator columns keep their own width.
    cvFilter->horizontalHeader()->setSectionResizeMode(cvFilterColumn, QHeaderView::Stretch);
    cvFilter->horizontalHeader()->setSectionResizeMode(cvFilterValue, QHeaderView::Stretch);
    cvFilter->setSelectionBehavior(QAbstractItemView::SelectRows);
    cvFilter->setSelectionMode(QAbstractItemView::SingleSelection);
    cvFilter->setToolTip(QStringLiteral("Right click to remove a filter"));
    // Comparison operators a condition may use; the editor offers exactly these six.
    cvFilter->setItemDelegateForColumn(
        cvFilterMathOpt,
        new FixedListDelegate({QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<="),
                               QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>")},
                              cvFilter));
    // The connector to the next condition: blank, AND or OR.
    cvFilter->setItemDelegateForColumn(
        cvFilterOpt,
        new FixedListDelegate({QString(), QStringLiteral("AND"), QStringLiteral("OR")}, cvFilter));
    cvFilter->setContextMenuPolicy(Qt::CustomContextMenu);
    cvFilter->setMinimumSize(200, 60);
    auto *filterLayout = new QVBoxLayout(cxFilter);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(cvFilter);

    pmFilter = new QMenu(this);
    pmFilter->setObjectName(QStringLiteral("pmFilter"));
    pmiDeleteFilter = pmFilter->addAction(QStringLiteral("Delete Filter Column"));
    connect(pmiDeleteFilter, &QAction::triggered, this, &FilterPanel::pmiDeleteFilterClick);
    connect(cvFilter, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmFilter->popup(cvFilter->viewport()->mapToGlobal(p)); });

    // OK and Cancel do not store anything themselves; they set the result and ask the popup to
    // close.
    jvbtnOk = new QPushButton(QStringLiteral("OK"), this);
    jvbtnOk->setObjectName(QStringLiteral("jvbtnOk"));
    jvbtnOk->setToolTip(QStringLiteral("Confirm Selection"));
    jvbtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    jvbtnCancel->setObjectName(QStringLiteral("jvbtnCancel"));
    jvbtnCancel->setToolTip(QStringLiteral("Ignore Selection"));
    JvXPButton1 = new QPushButton(QStringLiteral("Help"), this);
    JvXPButton1->setObjectName(QStringLiteral("JvXPButton1"));
    connect(jvbtnOk, &QPushButton::clicked, this, &FilterPanel::jvbtnOkClick);
    connect(jvbtnCancel, &QPushButton::clicked, this, &FilterPanel::jvbtnCancelClick);
    connect(JvXPButton1, &QPushButton::clicked, this, &FilterPanel::JvXPButton1Click);

    sbStatus = new QLabel(QStringLiteral("Note: If Value column is Text or Date values, single "
                                         "quotation mark is required. Eg. '2005/12/31'"),
                          this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setFrameShape(QFrame::StyledPanel);
    sbStatus->setFrameShadow(QFrame::Sunken);
    sbStatus->setWordWrap(true);

    auto *lists = new QHBoxLayout;
    lists->addWidget(cxlvColumns);
    lists->addWidget(cxlvOrder);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(jvbtnOk);
    buttons->addWidget(jvbtnCancel);
    buttons->addWidget(JvXPButton1);
    // Lists and filter grid share the spare height equally through their stretch factors of 3; the
    // other rows keep their natural height.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(Label1);
    layout->addWidget(cbDS);
    layout->addWidget(lblDS);
    layout->addLayout(lists, 3);
    layout->addWidget(cxFilter, 3);
    layout->addLayout(buttons);
    layout->addWidget(sbStatus);
}

// ------------------------------------------------------------------------ columns and menus

void FilterPanel::ListFilterColumns(int index)
{
    // The list is emptied first, so a data source that cannot be found leaves no columns of the
    // previous one behind.
    cxlvColumns->setUpdatesEnabled(false);
    cxlvColumns->clear();
    cxlvColumns->setUpdatesEnabled(true);
    // Signals are blocked so that selecting the item in code does not reach cbDSChange and clear
    // the panel again.
    const bool blocked = cbDS->blockSignals(true);
    cbDS->setCurrentIndex(index);
    cbDS->blockSignals(blocked);
    const QString name = cbDS->itemText(index);
    bool found = false;
    // found tells an unknown data source from one that has no filter columns; only the first is
    // reported.
    const QList<FilterColumn> columns = reportFilterColumns(m_dm, name, &found);
    // After the error the column list stays empty, and the box still shows the chosen name.
    if (!found) {
        prompter().error(QStringLiteral("Report data source ") + name
                         + QStringLiteral(" not found. Please refer to Administrator for "
                                          "assistance. Thanks!"));
        return;
    }
    cxlvColumns->setUpdatesEnabled(false);
    // Each column becomes one list item whose hidden roles carry what the sort and filter commands
    // need.
    for (const FilterColumn &c : columns) {
        auto *item = new QTreeWidgetItem(cxlvColumns, {c.label});
        item->setData(0, FieldRole, c.field);
        item->setData(0, ComponentRole, c.component);
        // Stored as text to match the string comparisons in pmColumnsPopup and pmiSortColumnClick.
        item->setData(0, SortMarkRole, c.sortable ? QStringLiteral("1") : QStringLiteral("0"));
    }
    cxlvColumns->setUpdatesEnabled(true);
}

// Sort items and filter rows name columns of the data source that was shown before, so they are
// dropped before the new columns are listed.
void FilterPanel::cbDSChange(int index)
{
    cxlvOrder->clear();
    clearFilterRows();
    ListFilterColumns(index);
}

void FilterPanel::pmColumnsPopup()
{
    const QTreeWidgetItem *item = cxlvColumns->currentItem();
    // Disabled when no column is current or the current column is not marked "1"; "Filter this
    // column" stays enabled always.
    pmiSortColumn->setEnabled(item && item->data(0, SortMarkRole).toString() == QLatin1String("1"));
}

void FilterPanel::pmiSortColumnClick()
{
    const QTreeWidgetItem *item = cxlvColumns->currentItem();
    // Checked again here because the action can also be triggered without going through
    // pmColumnsPopup.
    if (!item || item->data(0, SortMarkRole).toString() != QLatin1String("1"))
        return;
    // No check for duplicates: sorting the same column twice adds a second item, and items keep
    // the order in which they were added.
    auto *sort = new QTreeWidgetItem(cxlvOrder, {item->text(0)});
    sort->setData(0, FieldRole, item->data(0, FieldRole));
    // The data source line records the source and the component of the last column used, for
    // example "Orders|Lines" for a column of component "Lines" in source "Orders".
    lblDS->setText(cbDS->currentText() + QLatin1Char('|')
                   + item->data(0, ComponentRole).toString());
}

void FilterPanel::pmiFilterColumnClick()
{
    const QTreeWidgetItem *item = cxlvColumns->currentItem();
    if (!item)
        return;
    const QString component = item->data(0, ComponentRole).toString();
    // A list of FilterColumnCount empty strings, so operator, value and connector start blank for
    // the user to fill in.
    QStringList cells(FilterColumnCount);
    cells[cvFilterColumn] = item->text(0);
    cells[gcOriginalCol] = item->data(0, FieldRole).toString();
    cells[cvFilterDS] = component;
    appendFilterRow(cells);
    // As for a sort column, the data source line takes the component of the column just added.
    lblDS->setText(cbDS->currentText() + QLatin1Char('|') + component);
}

void FilterPanel::pmiDeleteSortClick()
{
    // Deleting the item removes it from the list; with no current item the pointer is null and
    // nothing happens.
    delete cxlvOrder->currentItem();
}

void FilterPanel::pmiDeleteFilterClick()
{
    // currentRow is -1 when no row is current, which is why the row is checked before removal.
    const int row = cvFilter->currentRow();
    if (row >= 0)
        cvFilter->removeRow(row);
}

// The help text uses CRLF line breaks, which the information box shows as they are.
QString FilterPanel::helpText()
{
    return QStringLiteral(
        "This filter and sorting dialog provides a way to \r\nenable users to view report "
        "according to sorting \r\nand range of records they prefer.\r\n\r\nRight click a column "
        "in Available Column and select\r\neither to sort or filter selected column.\r\n\r\n"
        "Note: To filter a Text or Date values, the values\r\nshould be enclosed by single "
        "quotation mark.\r\nFor date value, the recommended date format is yyyy/MM/dd\r\nto "
        "avoid date conversion problem.\r\n\r\nFolder column assume value 1, 2 and 3 for "
        "Default, \r\nArchive and Recycle Bin folder respectively. Please\r\nuse 1, 2 or 3 when "
        "filter Folder column.\r\n\r\nTo delete a filter or sorting column, right click\r\non "
        "the selected column and select Delete option.");
}

// Shown by StoreStep when PrepareListReport refuses the text.
QString FilterPanel::refusalMessage()
{
    return QStringLiteral(
        "Data source open failed, please check if filters set correctly. Printing aborted.");
}

void FilterPanel::JvXPButton1Click()
{
    // Only shows help; the panel's result and content are left unchanged.
    prompter().information(helpText());
}

bool FilterPanel::store(Dataset &rows)
{
    // Closed with OK (its own button): store after trying; a refused text keeps the row's.
    m_result = Result::Confirm;
    StoreStep(&rows);
    return true;
}

void FilterPanel::jvbtnOkClick()
{
    m_result = Result::Confirm;
    emit closeRequested();
}

void FilterPanel::jvbtnCancelClick()
{
    m_result = Result::Cancel;
    emit closeRequested();
}

// ------------------------------------------------------------------------------ filter grid

int FilterPanel::filterRowCount() const
{
    // Only the filter grid's rows are counted; sort items are not included.
    return cvFilter->rowCount();
}

QString FilterPanel::filterCell(int row, FilterColumnIndex column) const
{
    // A cell that was never given an item reads as an empty string.
    const QTableWidgetItem *item = cvFilter->item(row, column);
    return item ? item->text() : QString();
}

// Creates the item when the cell has none, so this works on any cell of an existing row.
void FilterPanel::setFilterCell(int row, FilterColumnIndex column, const QString &text)
{
    QTableWidgetItem *item = cvFilter->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        cvFilter->setItem(row, column, item);
    }
    item->setText(text);
}

void FilterPanel::clearFilterRows()
{
    // Setting the row count to zero deletes every row and its items.
    cvFilter->setRowCount(0);
}

void FilterPanel::appendFilterRow(const QStringList &cells)
{
    // New rows always go to the end, so conditions keep the order in which they were added or
    // loaded.
    const int row = cvFilter->rowCount();
    cvFilter->insertRow(row);
    for (int c = 0; c < FilterColumnCount; ++c) {
        auto *item = new QTableWidgetItem(cells.value(c));
        // Only the column name is read-only; the hidden cells stay editable, but they are hidden
        // from the user.
        if (c == cvFilterColumn)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        cvFilter->setItem(row, c, item);
    }
}

// ---------------------------------------------------------------------- load and store steps

void FilterPanel::LoadText(const QString &stored)
{
    // The widgets are emptied first, so an exception part way through leaves only what was read up
    // to that point.
    try {
        clearFilterRows();
        cxlvOrder->clear();
        QStringList lines = textLines(stored);
        // Without any text the panel starts on the first data source with no data source line.
        if (lines.isEmpty()) {
            ListFilterColumns(0);
            lblDS->clear();
        } else if (lines.first().contains(QLatin1String("<*DS*>"))) {
            const QString line = lines.takeFirst();
            const qsizetype bar = line.indexOf(QLatin1Char('|'));
            // The name is taken from character 6 up to the bar: "<*DS*>Orders|Lines" has its bar
            // at 12, so mid(6, 6) gives "Orders"; a missing bar or an unknown name falls back to
            // item 0.
            const int found = bar < 0 ? -1 : cbDS->findText(line.mid(6, bar - 6));
            ListFilterColumns(found < 0 ? 0 : found);
            // lblDS keeps the whole "source|component" part after the marker, so storing the panel
            // again writes the same line.
            lblDS->setText(line.mid(line.indexOf(QLatin1String("<*DS*>")) + 6));
        }
        // The order line is read only right after the data source line, or as the first line when
        // there is none.
        if (!lines.isEmpty() && lines.first().contains(QLatin1String("<*ORDER*>"))) {
            for (const SortColumn &c : readOrderLine(lines.takeFirst())) {
                auto *item = new QTreeWidgetItem(cxlvOrder, {c.label});
                item->setData(0, FieldRole, c.field);
            }
        }
        // Every remaining line is taken as a condition, and the grid rows keep the order of the
        // lines.
        for (const QString &line : std::as_const(lines)) {
            const FilterCondition c = FilterCondition::fromLine(line);
            QStringList cells(FilterColumnCount);
            cells[cvFilterDS] = c.component;
            cells[cvFilterColumn] = c.label;
            cells[gcOriginalCol] = c.field;
            cells[cvFilterMathOpt] = c.op;
            cells[cvFilterValue] = c.value;
            cells[cvFilterOpt] = c.connector;
            appendFilterRow(cells);
        }
    } catch (...) {
        // The panel shows what was loaded so far.
    }
    // The result is reset on every load, so a previous OK does not confirm the text now being
    // shown.
    m_result = Result::Cancel;
}

void FilterPanel::LoadStep(Dataset *row)
{
    // A null row gives an empty text, which LoadText shows as the first data source with no sort
    // and no filter.
    QString text;
    if (row)
        text = row->value(QStringLiteral("RPTFILTER")).toString();
    LoadText(text);
}

// The lines come from the widgets' current state, not from the loaded text.
QStringList FilterPanel::BuildLines() const
{
    QList<SortColumn> order;
    // Sort columns in the order they are listed; an item's label and field go into the order line.
    for (int i = 0; i < cxlvOrder->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = cxlvOrder->topLevelItem(i);
        order << SortColumn {item->text(0), item->data(0, FieldRole).toString()};
    }
    QList<FilterCondition> conditions;
    // Conditions from the grid rows, top to bottom; cells without an item contribute empty
    // strings.
    for (int r = 0; r < cvFilter->rowCount(); ++r) {
        conditions << FilterCondition {filterCell(r, cvFilterDS),    filterCell(r, cvFilterColumn),
                                       filterCell(r, gcOriginalCol), filterCell(r, cvFilterMathOpt),
                                       filterCell(r, cvFilterValue), filterCell(r, cvFilterOpt)};
    }
    // The hidden lblDS text becomes the data source line.
    return filterTextLines(lblDS->text(), order, conditions);
}

void FilterPanel::StoreStep(Dataset *row)
{
    // A cancelled panel or a null row leaves the dataset untouched: no edit is begun.
    if (m_result != Result::Confirm || !row)
        return;
    try {
        // A row that is already being edited is not edited again, and its other pending changes
        // are posted together with the text.
        if (!row->isEditing())
            row->edit();
        const QString text = joinFilterTextLines(BuildLines());
        row->setValue(QStringLiteral("RPTFILTER"), text);
        // The text is tried as a list report before anything is stored; only when that succeeds is
        // the row posted.
        if (PrepareListReport(m_dm, text, 0, nullptr, 0)) {
            row->post();
        } else {
            // Cancelling the edit drops the new text, so the row keeps the one it had before.
            row->cancel();
            prompter().error(refusalMessage());
        }
    } catch (const DbError &e) {
        // The text could not be stored (the database refused the row): say so instead of
        // leaving the user to believe it was kept.
        row->cancel();
        prompter().error(e.message());
    } catch (...) { }
}

} // namespace kx
