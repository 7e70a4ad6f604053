/*
 * Builds a grid and tracks which top-level view is showing and which level has the focus. Each
 * top-level view gets a frame in a stack; buildFrame recurses through the declaration and puts a
 * level that has details in a vertical splitter above a tab widget of their frames. It records
 * every level in m_levels, its frame in m_frames and its detail tabs in m_tabs, and ties each
 * detail to its master's focused row. Focus reaches setFocusedLevel from the application's
 * focusChanged, a level's activated signal, tab clicks and setActiveView. It admits only levels
 * under the active view, brings their tabs forward and moves the column chooser along, while
 * m_switching mutes focusChanged during tab changes the code makes itself.
 */
#include "shell/grid/grid.h"

#include "shell/grid/columnchooser.h"

#include <QApplication>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace kx {

Grid::Grid(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (m_switching)
            return; // focus wandering while a tab changes is not the user's choice
        // levelOf walks up from the newly focused widget, so a click deep inside a level's tree
        // still selects that level.
        if (GridLevel *l = levelOf(now))
            setFocusedLevel(l);
    });
}

Grid::~Grid()
{
    // Focus moves while the levels go; nothing of the grid may answer it any more.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Emptied before the stack goes, so a level being destroyed is no longer found by lookups or
    // taken as the focus.
    m_focused = nullptr;
    m_levels.clear();
    // Deletes the stack, and with it every level, here rather than in QWidget's later cleanup of
    // children.
    delete m_stack;
}

GridView *Grid::addView(const GridViewDecl &decl)
{
    GridLevel *created = nullptr;
    QWidget *frame = buildFrame(decl, nullptr, m_stack, &created);
    m_stack->addWidget(frame);
    // A top-level declaration with createWidget yields no GridView: its frame still joins the
    // stack, but it is not a top view and null is returned.
    auto *view = qobject_cast<GridView *>(created);
    if (view) {
        m_top << view;
        // The first view added becomes the active one.
        if (!m_active)
            setActiveView(view);
    }
    return view;
}

QWidget *
Grid::buildFrame(const GridViewDecl &decl, GridLevel *master, QWidget *parent, GridLevel **created)
{
    GridLevel *level = nullptr;
    // A declaration with createWidget becomes a widget level; every other declaration becomes a
    // table view.
    if (decl.createWidget)
        level = new GridWidgetLevel(decl, parent);
    else
        level = new GridView(decl, parent);
    *created = level;
    level->m_grid = this;
    level->m_master = master;
    m_levels << level;
    connect(level, &GridLevel::activated, this, [this, level] { setFocusedLevel(level); });
    if (master) {
        master->m_details << level;
        // Only a table master emits focusedRowChanged, so a detail of a widget level is fed just
        // once, below.
        if (auto *mv = qobject_cast<GridView *>(master))
            connect(mv, &GridView::focusedRowChanged, level, &GridLevel::masterRowChanged);
    }
    QWidget *frame = level;
    if (!decl.details.empty()) {
        auto *split = new QSplitter(Qt::Vertical, parent);
        // The level was created under the given parent and moves into the splitter, which takes
        // its place as the frame.
        level->setParent(split);
        split->addWidget(level);
        auto *tabs = new QTabWidget(split);
        tabs->setObjectName(decl.name + QStringLiteral("Details"));
        tabs->setTabPosition(QTabWidget::North);
        for (const GridViewDecl &d : decl.details) {
            GridLevel *child = nullptr;
            // Recursion: each detail's frame, itself possibly a splitter, becomes a tab page of
            // this level.
            QWidget *f = buildFrame(d, level, tabs, &child);
            tabs->addTab(f, d.caption);
        }
        // The lookup by frame runs at click time, when m_frames already holds every level.
        // m_switching makes the focus moves from the tab change and setFocus invisible to the
        // focusChanged handler, and the level is then focused explicitly.
        connect(tabs->tabBar(), &QTabBar::tabBarClicked, this, [this, tabs](int index) {
            QWidget *f = tabs->widget(index);
            for (GridLevel *l : std::as_const(m_levels)) {
                if (m_frames.value(l) != f)
                    continue;
                m_switching = true;
                tabs->setCurrentIndex(index);
                if (auto *v = qobject_cast<GridView *>(l))
                    v->treeView()->setFocus(Qt::MouseFocusReason);
                m_switching = false;
                setFocusedLevel(l);
            }
        });
        split->addWidget(tabs);
        // The master gets three parts of the height and its detail tabs two.
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        m_tabs.insert(level, tabs);
        frame = split;
    }
    m_frames.insert(level, frame);
    // Feeds the detail its master's current row at once, or -1 when the master is not a table
    // view, so it does not wait for the first row change.
    if (master)
        level->masterRowChanged(
            qobject_cast<GridView *>(master) ? qobject_cast<GridView *>(master)->focusedRow() : -1);
    return frame;
}

GridLevel *Grid::level(const QString &name) const
{
    // Linear search by objectName; the first level with that name wins.
    for (GridLevel *l : m_levels)
        if (l->objectName() == name)
            return l;
    return nullptr;
}

GridView *Grid::view(const QString &name) const
{
    return qobject_cast<GridView *>(level(name));
}

GridLevel *Grid::levelOf(QWidget *widget) const
{
    // Stops at the grid itself and counts only registered levels, so widgets outside this grid
    // give null.
    for (QWidget *w = widget; w && w != this; w = w->parentWidget())
        if (auto *l = qobject_cast<GridLevel *>(w); l && m_levels.contains(l))
            return l;
    return nullptr;
}

void Grid::setActiveView(GridView *view)
{
    // A null view, or one that is not top-level, is ignored.
    if (!view || !m_top.contains(view))
        return;
    const bool changed = m_active != view;
    m_active = view;
    m_stack->setCurrentWidget(m_frames.value(view));
    // The signal fires only on a real change, but the focus is set either way.
    if (changed)
        emit activeViewChanged(view);
    setFocusedLevel(view);
}

GridView *Grid::setActiveView(const QString &name)
{
    GridView *v = view(name);
    if (v && m_top.contains(v))
        setActiveView(v);
    // Null when the name is unknown or names a detail level; m_top never holds null.
    return m_top.contains(v) ? v : nullptr;
}

void Grid::setFocusedLevel(GridLevel *level)
{
    if (!level || level == m_focused || !m_levels.contains(level))
        return;
    GridLevel *top = level;
    // Walks up to the top-level view; for example a detail of a detail reaches the view two levels
    // up.
    while (top->masterLevel())
        top = top->masterLevel();
    if (top != m_active)
        return; // a level of a view that is not showing cannot take the focus
    GridLevel *previous = m_focused;
    m_focused = level;
    if (level->isDetail()) {
        m_switching = true;
        // Selects the tabs leading to the level; m_switching keeps the resulting focus moves from
        // calling back in here.
        showDetail(level);
        m_switching = false;
    }
    if (m_chooser) {
        // The chooser follows a table level and hides for a widget level.
        if (auto *view = qobject_cast<GridView *>(level))
            m_chooser->setView(view);
        else
            m_chooser->hide();
    }
    // previous is null the first time a level takes the focus.
    emit focusedLevelChanged(level, previous);
}

ColumnChooser *Grid::columnChooser() const
{
    return m_chooser;
}

void Grid::toggleColumnChooser()
{
    // Acts as a toggle: a visible chooser is hidden and nothing else happens.
    if (m_chooser && m_chooser->isVisible()) {
        m_chooser->hide();
        return;
    }
    auto *view = qobject_cast<GridView *>(m_focused.data());
    // With no focused table view there is nothing to list, so nothing is shown.
    if (!view)
        return;
    if (!m_chooser) {
        m_chooser = new ColumnChooser(view, window());
        m_chooser->setObjectName(objectName() + QStringLiteral("ColumnChooser"));
        // First shown at the grid's top right corner, over the columns it adds to; moved by
        // the user, it stays where it was put.
        m_chooser->resize(m_chooser->size().expandedTo(m_chooser->sizeHint()));
        // Example: a grid 800 wide and a chooser 220 wide give x = 800 - 220 - 12 = 568 and y = 12
        // in grid coordinates; a chooser wider than the grid is held at the grid's left edge.
        const QPoint corner = mapToGlobal(QPoint(width() - m_chooser->width() - 12, 12));
        m_chooser->move(std::max(mapToGlobal(QPoint(0, 0)).x(), corner.x()), corner.y());
    }
    // Also called for an existing chooser, which may still show an earlier view.
    m_chooser->setView(view);
    m_chooser->show();
    m_chooser->raise();
    m_chooser->activateWindow();
}

void Grid::hideEvent(QHideEvent *event)
{
    // The chooser is a separate window, so it is hidden by hand when the grid goes.
    if (m_chooser)
        m_chooser->hide();
    QWidget::hideEvent(event);
}

void Grid::showDetail(GridLevel *detail)
{
    // Walks from the detail up to the top. For C under B under A, C's frame is selected in B's
    // tabs, then B's frame in A's tabs.
    for (GridLevel *l = detail; l && l->masterLevel(); l = l->masterLevel())
        if (QTabWidget *tabs = m_tabs.value(l->masterLevel()))
            tabs->setCurrentWidget(m_frames.value(l));
}

} // namespace kx
