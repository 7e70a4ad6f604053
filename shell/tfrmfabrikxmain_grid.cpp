// The grid of the list page: its levels for the views of the catalogue, focus changes with the
// editing rights and layouts they bring, context menus and double-clicks.
#include "shell/tfrmfabrikxmain.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/tdm.h"
#include "shell/grid/columnchooser.h"
#include "shell/grid/grid.h"
#include "shell/grid/popuppanel.h"
#include "shell/tfrmrptfilters.h"
#include "shell/viewcatalogue.h"
#include "shell/wocostchart.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QTreeView>

namespace kx {

namespace {

// Grid columns a user may change in the main window: the report titles; the popup and action
// columns open their panels where the level is editable. Every other column is for display.
bool editableColumn(const QString &view, const ViewColumn &c)
{
    // Popup and action columns count as editable in every view. Otherwise only GROUPING, RPTNAME
    // and REMARK in tvReport or tvAvailRpt are. For example, RPTNAME elsewhere is read-only.
    if (c.editor == EditorKind::Popup || c.editor == EditorKind::Action)
        return true;
    static const QStringList reportFields
        = {QStringLiteral("GROUPING"), QStringLiteral("RPTNAME"), QStringLiteral("REMARK")};
    return (view == QLatin1String("tvReport") || view == QLatin1String("tvAvailRpt"))
        && reportFields.contains(c.field);
}

// Copies the declaration across. Action columns cannot be sorted, and popup and action columns
// always show their button.
GridColumnDecl toColumn(const QString &view, const ViewColumn &c)
{
    GridColumnDecl g;
    g.caption = c.caption;
    g.field = c.field;
    g.visibility = c.visibility;
    g.name = c.name;
    g.minWidth = c.minWidth;
    g.editor = c.editor;
    g.items = c.items;
    g.groupable = c.groupable;
    g.readOnly = !editableColumn(view, c);
    if (c.editor == EditorKind::Action)
        g.sortable = false;
    if (c.editor == EditorKind::Popup || c.editor == EditorKind::Action)
        g.buttonAlwaysShown = true;
    return g;
}

// Copies each summary's kind, field and format, keeping their order.
QList<GridSummaryDecl> toSummaries(const QList<ViewSummary> &sums)
{
    QList<GridSummaryDecl> out;
    for (const ViewSummary &s : sums)
        out << GridSummaryDecl {s.kind, s.field, s.format};
    return out;
}

} // namespace

// Converts details recursively and in order, so g.details[i] matches detail.details[i];
// ensureGridLevels relies on that. The master key is always KEYID.
GridViewDecl toGridDecl(const ViewDetail &detail)
{
    GridViewDecl g;
    g.name = detail.name;
    g.caption = detail.caption;
    g.tag = detail.tag;
    for (const ViewColumn &c : detail.columns)
        g.columns << toColumn(detail.name, c);
    g.footer = toSummaries(detail.footer);
    g.groupRow = toSummaries(detail.groupRow);
    g.detailKeyField = detail.detailKey;
    g.masterKeyField = QStringLiteral("KEYID");
    for (const ViewDetail &d : detail.details)
        g.details.push_back(toGridDecl(d));
    return g;
}

// A non-empty groupBy becomes a single ascending group.
GridViewDecl toGridDecl(const ViewDecl &view)
{
    GridViewDecl g;
    g.name = view.name;
    g.caption = view.caption;
    g.tag = view.tag;
    for (const ViewColumn &c : view.columns)
        g.columns << toColumn(view.name, c);
    g.footer = toSummaries(view.footer);
    g.groupRow = toSummaries(view.groupRow);
    if (!view.groupBy.isEmpty())
        g.groupBy << GridSortDecl {view.groupBy, Qt::AscendingOrder};
    for (const ViewDetail &d : view.details)
        g.details.push_back(toGridDecl(d));
    return g;
}

void Tfrmfabrikxmain::createGrid()
{
    cxCoreFunction = new Grid(jvInvpage);
    cxCoreFunction->setObjectName(QStringLiteral("cxCoreFunction"));
    // The signal gives (focused, previous), and the lambda swaps them into onGridFocusChanged's
    // order.
    connect(
        cxCoreFunction, &Grid::focusedLevelChanged, this,
        [this](GridLevel *focused, GridLevel *previous) { onGridFocusChanged(previous, focused); });
}

void Tfrmfabrikxmain::ensureGridLevels(const ViewDecl &view)
{
    // Levels are built once per view name; later calls return here.
    if (cxCoreFunction->view(view.name))
        return;
    // Table levels get their dataset's model when their view is shown (activateGridLevel); the
    // chart draws its own widget.
    GridViewDecl decl = toGridDecl(view);
    // Walks the grid declaration and the view declaration in parallel by index, giving chart
    // details a widget factory.
    const std::function<void(GridViewDecl &, const ViewDetail &)> bind
        = [&](GridViewDecl &g, const ViewDetail &d) {
              if (d.chart) {
                  // The dataset is looked up once, and its pointer is captured in the factory.
                  Dataset *ds = dm()->findDataset(d.dataset);
                  g.createWidget = [ds](QWidget *parent) {
                      return new WoCostChart(ds, parent);
                  };
              }
              for (size_t i = 0; i < d.details.size(); ++i)
                  bind(g.details[i], d.details[i]);
          };
    for (size_t i = 0; i < view.details.size(); ++i)
        bind(decl.details[i], view.details[i]);

    GridView *top = cxCoreFunction->addView(decl);
    // Wires every level recursively: the context menu on the tree view of table levels or on the
    // level widget itself, plus master-row tracking for chart levels.
    const std::function<void(GridLevel *)> wire = [&](GridLevel *level) {
        QWidget *target = level;
        if (auto *gv = qobject_cast<GridView *>(level))
            target = gv->treeView();
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this,
                [this, level, target](const QPoint &pos) {
                    // Focus moves to the clicked level before the menu opens, so the menu's popup
                    // handler sees that level as focused.
                    if (cxCoreFunction->focusedLevel() != level)
                        cxCoreFunction->setFocusedLevel(level);
                    QMenu *menu = nullptr;
                    switch (contextMenuOf(level->tag())) {
                    case ContextMenu::SendTo:
                        menu = pmSendTo;
                        break;
                    case ContextMenu::DetailRows:
                        menu = pmDetail;
                        break;
                    case ContextMenu::WorkOrderTransaction:
                        menu = pmWOTran;
                        break;
                    case ContextMenu::None:
                        break;
                    }
                    if (menu)
                        menu->popup(target->mapToGlobal(pos));
                });
        if (auto *chartLevel = qobject_cast<GridWidgetLevel *>(level)) {
            if (auto *chart = qobject_cast<WoCostChart *>(chartLevel->widget()))
                connect(level, &GridLevel::masterRowMoved, chart, [chart](int row) {
                    Dataset *hdr = dm()->dtMainHdr;
                    // A negative row or an inactive header gives the chart a null key.
                    chart->setMasterKey(row >= 0 && hdr->isActive()
                                            ? hdr->valueAt(row, QStringLiteral("KEYID"))
                                            : QVariant());
                });
        }
        for (GridLevel *d : level->detailLevels())
            wire(d);
    };
    wire(top);
    // Only the top view's cells open an editor on double-click.
    connect(top, &GridView::cellDoubleClicked, this,
            [this](int, GridColumn *) { rowDoubleClick(); });
    // The module's hook runs once the levels are wired.
    m_modules.module(view.tag).gridCreated(*this, *top);
}

// Panels whose column is not found, or which have no panel, are skipped. Panels not yet on the
// popup-panel form are moved onto it when that form exists.
void Tfrmfabrikxmain::attachPopupPanels()
{
    // The panels of the shown view's columns; they live on the popup-panel form when there is
    // one and drop down from their cells over the rows of the column's level.
    for (const PopupColumn &pc : m_modules.module(m_viewTag).popupColumns(*this)) {
        GridView *level = levelView(pc.levelTag);
        GridColumn *column = level ? level->column(pc.column) : nullptr;
        if (!pc.panel || !column)
            continue;
        if (m_popupForm && pc.panel->widget()->parent() != m_popupForm)
            m_popupForm->addPanel(pc.panel->widget());
        attachPopupPanel(pc.panel, column, datasetOfLevel(pc.levelTag));
    }
}

void Tfrmfabrikxmain::activateGridLevel(int tag)
{
    const ViewDecl *view = m_modules.findView(tag);
    if (!view)
        return;
    // Only the shown view is bound to the shared datasets: the others would sort, group and
    // follow rows that are not theirs. The new view is bound first and the old one unbound last,
    // so that the focus change in between stores and loads layouts of bound views.
    const auto bindLevel = [&](const QString &name, Dataset *ds) {
        GridView *gv = cxCoreFunction->view(name);
        // setModel is called only when the model differs.
        if (gv && ds && gv->model() != ds->model())
            gv->setModel(ds->model());
    };
    bindLevel(view->name, dm()->dtMainHdr);
    const std::function<void(const ViewDetail &)> bindDetail = [&](const ViewDetail &d) {
        // Chart details are skipped because they have no table model.
        if (!d.chart)
            bindLevel(d.name, dm()->findDataset(d.dataset));
        for (const ViewDetail &sub : d.details)
            bindDetail(sub);
    };
    for (const ViewDetail &d : view->details)
        bindDetail(d);
    cxCoreFunction->setActiveView(view->name);
    const std::function<void(GridLevel *)> unbind = [&](GridLevel *level) {
        if (auto *gv = qobject_cast<GridView *>(level); gv && gv->model())
            gv->setModel(nullptr);
        for (GridLevel *d : level->detailLevels())
            unbind(d);
    };
    // Every other top view is unbound with all its levels.
    for (GridView *top : cxCoreFunction->topViews())
        if (top->name() != view->name)
            unbind(top);
    claimViewDatasets(*view);
}

// Claims each dataset bound to the shown view, with a release callback. Datasets claimed for the
// previous view and no longer used are released. m_claimed ends up holding exactly the current
// ones.
void Tfrmfabrikxmain::claimViewDatasets(const ViewDecl &view)
{
    // The shown view holds its datasets. A window opened above it that takes one of them (an
    // editor's details) makes the levels bound to it let go; the view is shown again when that
    // window has closed.
    QList<Dataset *> used;
    std::function<void(const QString &, Dataset *)> use = [&](const QString &name, Dataset *ds) {
        GridView *level = cxCoreFunction->view(name);
        if (!ds || !level)
            return;
        used << ds;
        // The QPointer covers a level destroyed before the callback runs. The model check leaves a
        // level alone once it has been rebound to something else.
        ds->claim(this, [level = QPointer<GridView>(level), ds] {
            if (level && level->model() == ds->model())
                level->setModel(nullptr);
        });
    };
    use(view.name, dm()->dtMainHdr);
    const std::function<void(const ViewDetail &)> useDetail = [&](const ViewDetail &d) {
        if (!d.chart)
            use(d.name, dm()->findDataset(d.dataset));
        for (const ViewDetail &sub : d.details)
            useDetail(sub);
    };
    for (const ViewDetail &d : view.details)
        useDetail(d);
    for (Dataset *old : std::as_const(m_claimed))
        if (old && !used.contains(old))
            old->release(this);
    m_claimed.clear();
    for (Dataset *ds : used)
        m_claimed << ds;
}

// Returns null before the grid exists. The tag is tried as a top view first, then as a detail; an
// unknown tag gives null.
GridView *Tfrmfabrikxmain::levelView(int levelTag) const
{
    if (!cxCoreFunction)
        return nullptr;
    const ViewDecl *view = m_modules.findView(levelTag);
    const ViewDetail *det = view ? nullptr : m_modules.findDetail(levelTag);
    const QString name = view ? view->name : (det ? det->name : QString());
    return name.isEmpty() ? nullptr : cxCoreFunction->view(name);
}

// Returns the level of the first chart detail of the chart view, or null.
GridLevel *Tfrmfabrikxmain::chartLevel() const
{
    const ViewDecl *view = m_modules.findView(m_modules.chartViewTag());
    if (!view || !cxCoreFunction)
        return nullptr;
    for (const ViewDetail &d : view->details)
        if (d.chart)
            return cxCoreFunction->level(d.name);
    return nullptr;
}

GridLevel *Tfrmfabrikxmain::focusedGridLevel() const
{
    return cxCoreFunction ? cxCoreFunction->focusedLevel() : nullptr;
}

// Uses the level's row count when a table level exists, else the dataset's record count, else 0.
int Tfrmfabrikxmain::focusedDetailRowCount() const
{
    if (GridView *v = levelView(m_focus.tag))
        return v->rowCount();
    Dataset *ds = datasetOfLevel(m_focus.tag);
    return ds ? ds->recordCount() : 0;
}

void Tfrmfabrikxmain::setFocusedLevel(int levelTag)
{
    // Chart tags resolve to the chart level; others to their table level.
    GridLevel *level = m_modules.isChartLevel(levelTag) ? chartLevel() : levelView(levelTag);
    if (level && cxCoreFunction->focusedLevel() != level)
        cxCoreFunction->setFocusedLevel(level); // comes back through onGridFocusChanged
    // updateFocus also runs when the level was already focused or was not found.
    updateFocus(levelTag);
}

// Layouts are only handled when moving onto a table level with auto-layout ticked. The level being
// left is stored first; the new one is loaded only if its layout file exists.
void Tfrmfabrikxmain::onGridFocusChanged(GridLevel *previous, GridLevel *current)
{
    // Layouts follow the focus between top-level table views while the option is ticked.
    const auto storable = [](GridLevel *l) {
        // Only named, top-level table views store layouts.
        return l && l->isTableView() && !l->name().trimmed().isEmpty() && !l->isDetail();
    };
    if (current && current->isTableView() && cbAutoLyt->isChecked()) {
        if (storable(previous))
            static_cast<GridView *>(previous)->storeLayout();
        if (storable(current)) {
            auto *view = static_cast<GridView *>(current);
            if (QFileInfo::exists(view->layoutFileName()))
                view->loadLayout();
        }
    }
    if (current)
        updateFocus(current->tag());
}

void Tfrmfabrikxmain::storeFocusedLayout()
{
    // cbAutoLyt is checked for null before it is read.
    if (!cbAutoLyt || !cbAutoLyt->isChecked())
        return;
    GridLevel *level = focusedGridLevel();
    if (level && level->isTableView() && !level->name().trimmed().isEmpty())
        static_cast<GridView *>(level)->storeLayout();
}

void Tfrmfabrikxmain::tbColumnsClick()
{
    // The grid's one chooser follows the focused view; pressed again, the button closes it.
    GridLevel *level = focusedGridLevel();
    // Closing the open chooser works whatever the rules say. Opening it needs the columns right
    // and a focused table level.
    if (cxCoreFunction && cxCoreFunction->columnChooser()
        && cxCoreFunction->columnChooser()->isVisible())
        cxCoreFunction->toggleColumnChooser();
    else if (m_rules.columns && level && level->isTableView())
        cxCoreFunction->toggleColumnChooser();
}

// With a detail focused, that level gets the edit, insert/delete and navigator rights, while its
// master gets its own editability and no navigator. With the top view focused, inserts and deletes
// are off.
void Tfrmfabrikxmain::applyRulesToGrid()
{
    if (!cxCoreFunction || m_viewTag == 0)
        return;
    GridView *top = levelView(m_viewTag);
    if (!top)
        return;
    if (m_focus.detail) {
        if (GridView *focused = levelView(m_focus.tag)) {
            focused->setEditable(m_rules.focusedEditable);
            focused->setInsertAllowed(m_rules.detailInsertDelete);
            focused->setDeleteAllowed(m_rules.detailInsertDelete);
            focused->setNavigatorVisible(m_rules.navigatorOnFocused);
        }
        if (GridView *master = levelView(m_focus.masterTag)) {
            master->setEditable(m_rules.masterEditable);
            master->setNavigatorVisible(false);
        }
    } else {
        top->setEditable(m_rules.focusedEditable);
        top->setInsertAllowed(false);
        top->setDeleteAllowed(false);
        top->setNavigatorVisible(m_rules.navigatorOnFocused);
    }
    // Popup columns that open in the default folder only.
    if (const ViewDecl *view = currentView())
        for (const ViewColumn &c : view->columns)
            if (c.defaultFolderOnly)
                if (GridColumn *column = top->column(c.name.isEmpty() ? c.field : c.name))
                    column->setReadOnly(!m_rules.popupColumnsEditable);
}

} // namespace kx
