/*
 * Builds a grid level from its declaration: a filter proxy over the bound model, a group proxy
 * over the filter proxy, and a footer model, with the tree, header, delegate, group box, footer
 * bar, filter box and navigator on top. The focused row is kept in step with a bound dataset in
 * both directions, and m_syncing keeps a change made on one side from being sent back. Tree resets
 * record and then restore the expanded group paths and the focused row. Row fetching and column
 * fitting are deferred through zero-interval single-shot timers, and the destructor takes the
 * child widgets down in a fixed order.
 */
#include "data/fbclient.h"
#include "shell/grid/gridview.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/prompter.h"
#include "shell/grid/columnchooser.h"
#include "shell/grid/griddelegate.h"
#include "shell/grid/gridfilterproxy.h"
#include "shell/grid/gridfooterbar.h"
#include "shell/grid/gridgroupproxy.h"
#include "shell/grid/gridheader.h"
#include "shell/grid/gridnavigator.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/gridstyles.h"
#include "shell/grid/gridsummary.h"
#include "shell/grid/gridtree.h"
#include "shell/grid/groupbybox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kx {

// Ellipsis, Popup and Action editors carry a cell button; every other editor kind has none.
bool GridColumn::hasButton() const
{
    switch (m_decl.editor) {
    case EditorKind::Ellipsis:
    case EditorKind::Popup:
    case EditorKind::Action:
        return true;
    default:
        return false;
    }
}

GridColumn::GridColumn(GridView *view, int index, const GridColumnDecl &decl)
    : m_view(view)
    , m_index(index)
    , m_decl(decl)
{ }

// Cell-draw and popup events read other fields of their row through the view, and give an invalid
// value when no view is set.
QVariant GridCellDraw::value(const QString &field) const
{
    return view ? view->value(row, field) : QVariant();
}

QVariant GridPopupEvent::value(const QString &field) const
{
    return view ? view->value(row, field) : QVariant();
}

GridView::GridView(const GridViewDecl &decl, QWidget *parent)
    : GridLevel(decl, parent)
    , m_decl(decl)
    , m_customDraw(decl.onCustomDraw)
    , m_interceptor(decl.onNavigatorButton)
{
    // Only the view's own copy loses its details; the decl passed in is still read below.
    m_decl.details.clear(); // the grid builds detail levels; the view needs only its own part
    // The filter proxy must exist before buildColumns gives it its columns, and the group proxy
    // and the footer model are then built over it.
    m_rows = new GridFilterProxy(this);
    buildColumns();
    m_tree = new GridGroupProxy(m_rows, this);
    // Group footers fall back to the main footer summaries when none are declared for them.
    m_tree->setFooterSummaries(decl.groupFooter.isEmpty() ? decl.footer : decl.groupFooter);
    m_tree->setRowSummaries(decl.groupRow);
    m_tree->setFootersShown(decl.showGroupFooters);
    m_footer = new GridFooterModel(m_rows, this);
    m_footer->setSummaries(decl.footer);

    m_view = new GridTree(this);
    m_view->setObjectName(objectName() + QStringLiteral("Rows"));
    m_header = new GridHeader(this);
    m_view->setHeader(m_header);
    m_delegate = new GridDelegate(this);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_tree);
    m_viewport = m_view->viewport();
    // The viewport pointer is kept so the destructor can remove this filter before the tree goes.
    m_viewport->installEventFilter(this);
    m_groupBox = new GroupByBox(this);
    m_footerBar = new GridFooterBar(this);
    m_navigator = new GridNavigator(this);

    m_filterBox = new QWidget(this);
    m_filterBox->setAutoFillBackground(true);
    QPalette fp = m_filterBox->palette();
    fp.setColor(QPalette::Window, gridStyle().footer);
    m_filterBox->setPalette(fp);
    auto *fl = new QHBoxLayout(m_filterBox);
    fl->setContentsMargins(4, 1, 4, 1);
    auto *clear = new QToolButton(m_filterBox);
    clear->setText(QStringLiteral("\u2716"));
    clear->setToolTip(QStringLiteral("Clear filter"));
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, &GridView::clearFilter);
    m_filterLabel = new QLabel(m_filterBox);
    fl->addWidget(clear);
    fl->addWidget(m_filterLabel, 1);
    m_filterBox->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footerBar);
    layout->addWidget(m_filterBox);
    layout->addWidget(m_navigator);

    // Tree resets are bracketed so that expanded groups and the focused row survive regrouping and
    // refiltering.
    connect(m_tree, &QAbstractItemModel::modelAboutToBeReset, this, &GridView::onTreeAboutToReset);
    connect(m_tree, &QAbstractItemModel::modelReset, this, &GridView::onTreeReset);
    connect(m_footer, &GridFooterModel::summariesChanged, this, [this] {
        m_footerBar->update();
        m_footerBar->updateGeometry();
        // A total that grew may need a wider column.
        for (int c = 0; c < m_header->count(); ++c)
            if (!m_header->isSectionHidden(c) && footerTextWidth(c) > m_header->sectionSize(c)) {
                m_fitTimer.start();
                break;
            }
        emit summariesChanged();
    });
    connect(m_rows, &GridFilterProxy::filterChanged, this, &GridView::updateFilterBox);
    // Inserted rows and resets both schedule a fetch; the single-shot timer merges them into one
    // fetchSlice call once control returns to the event loop.
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &GridView::scheduleFetch);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &GridView::scheduleFetch);
    connect(m_header, &GridHeader::filterEdited, this, [this](int column, const QString &text) {
        if (const GridColumn *c = columnAt(column))
            setFilterText(c->field(), text);
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_header->syncFilterEditors();
        m_footerBar->update();
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int l, int, int size) {
        // Keeps each logical column's last width; resizes made while m_fitting is set, zero sizes
        // and columns beyond m_widths are ignored.
        if (!m_fitting && size > 0 && l < m_widths.size())
            m_widths[l] = size;
        m_footerBar->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { m_footerBar->update(); });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &idx) {
        // Group and footer rows are filtered out, so double clicks are announced only for data
        // rows with a source row of 0 or more.
        const int row = idx.data(GridRole::SourceRow).toInt();
        if (m_tree->kindOf(idx) == GridRowKind::Data && row >= 0)
            emit cellDoubleClicked(row, columnAt(idx.column()));
    });
    m_fetchTimer.setSingleShot(true);
    m_fetchTimer.setInterval(0);
    connect(&m_fetchTimer, &QTimer::timeout, this, &GridView::fetchSlice);
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(0);
    connect(&m_fitTimer, &QTimer::timeout, this, &GridView::autoFitColumns);

    m_groupBox->setVisible(decl.showGroupByBox);
    m_header->setFilterRowVisible(decl.showFilterRow);
    m_footerBar->setVisible(decl.showFooter);
    applyDesign();
    setEditable(decl.editable);
    setInsertAllowed(decl.insertAllowed);
    setDeleteAllowed(decl.deleteAllowed);
    setNavigatorVisible(decl.showNavigator);
    // Binding comes last, after every widget and connection exists, because setModel schedules a
    // fetch and updates the navigator.
    if (decl.model)
        setModel(decl.model);
}

GridView::~GridView()
{
    // An open popup is closed with Cancel first, while the view it belongs to is still whole.
    if (m_popup)
        m_popup->requestClose(PopupResult::Cancel);
    delete m_chooser;
    // The child widgets call back into the view (columns, models) while they go; let them go
    // while the view is still whole.
    m_fetchTimer.stop();
    m_fitTimer.stop();
    // The viewport still has events to deliver while the tree view is being torn down around
    // it; none of them may reach the filter, which would call into a half-destroyed view.
    m_viewport->removeEventFilter(this);
    m_viewport = nullptr;
    // These children are deleted here instead of being left to QObject, so they go while the
    // view's members still exist.
    delete m_view;
    delete m_groupBox;
    delete m_footerBar;
    delete m_navigator;
    delete m_filterBox;
}

QTreeView *GridView::treeView() const
{
    return m_view;
}

void GridView::buildColumns()
{
    QList<GridProxyColumn> proxyColumns;
    for (int i = 0; i < m_decl.columns.size(); ++i) {
        // Works on a copy, so a generated name and the limits on Action columns apply to this view
        // only.
        GridColumnDecl d = m_decl.columns[i];
        if (d.name.isEmpty()) {
            QString suffix = d.field.isEmpty() ? d.caption : d.field;
            // A generated name joins the view's object name with the field, or the caption,
            // stripped of everything but letters, digits and underscores: view Orders with caption
            // "Unit price" gives OrdersUnitprice.
            suffix.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
            d.name = objectName() + suffix;
        }
        // Action columns can be neither sorted nor grouped.
        if (d.editor == EditorKind::Action)
            d.sortable = d.groupable = false;
        m_columns.push_back(std::make_unique<GridColumn>(this, i, d));
        // The proxy column's caption falls back to the field name when no caption is given.
        proxyColumns << GridProxyColumn {d.field, d.caption.isEmpty() ? d.field : d.caption,
                                         d.displayFormat};
    }
    m_rows->setColumns(proxyColumns);
}

QList<GridColumn *> GridView::columns() const
{
    QList<GridColumn *> out;
    for (const auto &c : m_columns)
        out << c.get();
    return out;
}

GridColumn *GridView::column(const QString &nameOrField) const
{
    // Names are searched before fields, both without regard to case, so a column whose name equals
    // another column's field wins; columns without a field never match by field.
    for (const auto &c : m_columns)
        if (c->name().compare(nameOrField, Qt::CaseInsensitive) == 0)
            return c.get();
    for (const auto &c : m_columns)
        if (!c->field().isEmpty() && c->field().compare(nameOrField, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

GridColumn *GridView::columnAt(int index) const
{
    return index >= 0 && index < int(m_columns.size()) ? m_columns[index].get() : nullptr;
}

// --- Binding and rows -------------------------------------------------------------------------

void GridView::setModel(QAbstractItemModel *model)
{
    // Connections to the previous dataset are dropped first, so after rebinding the old dataset no
    // longer drives this view.
    for (const auto &c : std::as_const(m_datasetConnections))
        disconnect(c);
    m_datasetConnections.clear();
    m_model = model;
    m_dataset = nullptr;
    // Only a DatasetModel yields a dataset; value() reads any other model through its headers and
    // EditRole.
    if (auto *dm = qobject_cast<DatasetModel *>(model)) {
        m_dataset = dm->dataset();
        // Dataset moves are followed unless the move came from this view itself.
        m_datasetConnections << connect(m_dataset, &Dataset::currentRowChanged, this, [this] {
            if (!m_syncing)
                syncCurrentFromDataset();
        }) << connect(m_dataset, &Dataset::stateChanged, this, [this] {
            m_navigator->updateButtons();
            m_view->viewport()->update();
        });
    }
    m_rows->setSourceModel(model);
    scheduleFetch();
    m_navigator->updateButtons();
}

int GridView::rowCount() const
{
    return m_rows->rowCount();
}

int GridView::focusedRow() const
{
    const QModelIndex idx = m_view->currentIndex();
    return idx.isValid() ? idx.data(GridRole::SourceRow).toInt() : -1;
}

QVariant GridView::value(int row, const QString &field) const
{
    // Rows are rows of the source model; a row out of range, including -1 for no focus, gives an
    // invalid value.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return QVariant();
    if (m_dataset) {
        const int f = m_dataset->fieldIndex(field);
        return f < 0 ? QVariant() : m_dataset->valueAt(row, f);
    }
    // For a plain model, a column matches by its FieldName header, or by its display header when
    // that is missing, without regard to case; the first match is read with EditRole.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        QVariant h = m_model->headerData(c, Qt::Horizontal, GridRole::FieldName);
        if (!h.isValid())
            h = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole);
        if (h.toString().compare(field, Qt::CaseInsensitive) == 0)
            return m_model->index(row, c).data(Qt::EditRole);
    }
    return QVariant();
}

QVariant GridView::focusedValue(const QString &field) const
{
    return value(focusedRow(), field);
}

// Source rows in the order of the filtered flat list, not the grouped order.
QList<int> GridView::visibleRows() const
{
    QList<int> out;
    for (int r = 0; r < m_rows->rowCount(); ++r)
        out << m_rows->sourceRowOf(r);
    return out;
}

bool GridView::setFocusedRow(int row)
{
    // The source row must survive filtering; the group proxy then maps its flat row to an index in
    // the current column, or in column 0 when there is none.
    const int flat = m_rows->rowOfSource(row);
    if (flat < 0)
        return false;
    focusRowIndex(m_tree->indexOfFlatRow(flat, std::max(0, m_view->currentIndex().column())));
    // Reports whether the focus actually landed on that row.
    return focusedRow() == row;
}

bool GridView::locate(const QString &field, const QVariant &value)
{
    // Values are compared as GridKey, first over the rows left after filtering in their display
    // order, and the first match is focused.
    const GridKey wanted = GridKey::from(value);
    for (int r = 0; r < m_rows->rowCount(); ++r)
        if (GridKey::from(this->value(m_rows->sourceRowOf(r), field)) == wanted)
            return setFocusedRow(m_rows->sourceRowOf(r));
    // When no shown row matches, the dataset gets a chance to locate the value; focusing can still
    // fail if the row it finds is filtered out.
    if (m_dataset && m_dataset->locate(field, value))
        return setFocusedRow(m_dataset->currentRow());
    return false;
}

void GridView::focusRowIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Collapsed ancestor groups are expanded so the row can become current and visible, and a
    // hidden column is swapped for the first visible one.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        m_view->expand(p);
    QModelIndex target = index;
    if (m_header->isSectionHidden(target.column()))
        target = target.siblingAtColumn(m_view->firstVisibleColumn());
    m_view->setCurrentIndex(target);
    m_view->scrollTo(target);
}

void GridView::syncCurrentFromDataset()
{
    if (!m_dataset)
        return;
    const int row = m_dataset->currentRow();
    // With no current row in the dataset, or when that row is already focused, the view is left
    // alone.
    if (row < 0 || row == focusedRow())
        return;
    const int flat = m_rows->rowOfSource(row);
    if (flat < 0)
        return;
    // While m_syncing is set, onCurrentIndexChanged does not write the row back to the dataset.
    m_syncing = true;
    focusRowIndex(m_tree->indexOfFlatRow(flat, std::max(0, m_view->currentIndex().column())));
    m_syncing = false;
}

void GridView::onCurrentIndexChanged(const QModelIndex &current)
{
    const bool isData = current.isValid() && m_tree->kindOf(current) == GridRowKind::Data;
    const int row = isData ? current.data(GridRole::SourceRow).toInt() : -1;
    // Only data rows move the dataset, and only when the view is not itself following the dataset.
    if (m_dataset && row >= 0 && !m_syncing && m_dataset->currentRow() != row) {
        m_syncing = true;
        try {
            m_dataset->setCurrentRow(row);
        } catch (const DbError &e) {
            m_syncing = false;
            reportError(e.message());
            QTimer::singleShot(0, this, [this] { syncCurrentFromDataset(); });
            return;
        } catch (const std::exception &e) {
            m_syncing = false;
            reportError(errorText(e));
            QTimer::singleShot(0, this, [this] { syncCurrentFromDataset(); });
            return;
        }
        m_syncing = false;
    }
    if (m_navigator) // the tree reports its first current index before the navigator exists
        m_navigator->updateButtons();
    if (current.isValid() && !isData)
        return; // a group row keeps the details of the last row
    // Fires only when the source row really changes; -1 is reported when a non-row position is
    // current.
    if (row != m_lastFocusedRow) {
        m_lastFocusedRow = row;
        emit focusedRowChanged(row);
    }
}

// Before the reset, records the focused source row and the path of each expanded group; the walk
// descends only into expanded groups, so expanded groups inside a collapsed one are not kept.
void GridView::onTreeAboutToReset()
{
    m_savedRow = focusedRow();
    m_expandedPaths.clear();
    if (!m_tree->isGrouped())
        return;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int n = m_tree->rowCount(parent);
        for (int r = 0; r < n; ++r) {
            const QModelIndex idx = m_tree->index(r, 0, parent);
            if (m_tree->kindOf(idx) != GridRowKind::Group || !m_view->isExpanded(idx))
                continue;
            m_expandedPaths << m_tree->groupPath(idx);
            walk(idx);
        }
    };
    walk(QModelIndex());
}

void GridView::onTreeReset()
{
    for (const QStringList &path : std::as_const(m_expandedPaths)) {
        const QModelIndex idx = m_tree->indexOfGroupPath(path);
        if (idx.isValid())
            m_view->expand(idx);
    }
    m_expandedPaths.clear();
    // With a dataset, the dataset's current row is used instead of the row saved before the reset.
    const int wanted = m_dataset ? m_dataset->currentRow() : m_savedRow;
    int flat = m_rows->rowOfSource(wanted);
    if (flat < 0 && m_rows->rowCount() > 0)
        flat = 0; // the focused row went: focus the first row, as the dataset will
    if (flat >= 0) {
        m_lastFocusedRow = -2; // announce the row even when it is the same one
        focusRowIndex(m_tree->indexOfFlatRow(flat, m_view->firstVisibleColumn()));
    } else if (m_lastFocusedRow != -1) {
        m_lastFocusedRow = -1;
        emit focusedRowChanged(-1);
    }
    m_navigator->updateButtons();
}

void GridView::reportError(const QString &text) const
{
    prompter().error(text);
}

void GridView::masterRowChanged(int masterRow)
{
    GridLevel::masterRowChanged(masterRow);
    // A view without a detail key field does nothing beyond the base handling.
    if (m_decl.detailKeyField.isEmpty())
        return;
    auto *master = qobject_cast<GridView *>(masterLevel());
    // The key is read from the master's source row; no master view or row -1 gives a null key,
    // which is passed to setKeyFilter unchanged.
    m_masterKey
        = master && masterRow >= 0 ? master->value(masterRow, m_decl.masterKeyField) : QVariant();
    m_rows->setKeyFilter(m_decl.detailKeyField, m_masterKey);
}

void GridView::drawCell(GridCellDraw &cell) const
{
    // The view-wide handler runs first, and a column's own draw handler runs only when the
    // view-wide one left handled unset.
    if (m_customDraw)
        m_customDraw(cell);
    if (!cell.handled && cell.column && cell.column->decl().onDraw)
        cell.column->decl().onDraw(cell);
}

// --- Summaries --------------------------------------------------------------------------------

int GridView::footerCount() const
{
    return m_footer->itemCount();
}
QString GridView::footerText(int item) const
{
    return m_footer->text(item);
}
double GridView::footerValue(int item) const
{
    return m_footer->value(item);
}

double GridView::footerValue(const QString &field, SummaryKind kind) const
{
    for (int i = 0; i < m_footer->itemCount(); ++i) {
        const GridSummaryDecl &s = m_footer->summaries()[i];
        if (s.kind == kind && s.field.compare(field, Qt::CaseInsensitive) == 0)
            return m_footer->value(i);
    }
    // A field and kind that no footer declares are computed on demand over all filtered rows;
    // Count gives the row count even for a field that is no column.
    return GridSummary::compute(*m_rows, kind, m_rows->columnOfField(field), 0,
                                m_rows->rowCount() - 1);
}

void GridView::setFooterVisible(bool visible)
{
    m_footerBar->setVisible(visible);
}

} // namespace kx
