#pragma once

#include "shell/grid/griddecl.h"
#include "shell/grid/gridlevel.h"
#include "shell/grid/gridview.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabWidget;

namespace kx {

class ColumnChooser;

// A grid: one top-level view shown at a time (the active view), each with its detail levels as
// tabs below it; a detail that has details of its own shows them as tabs below itself. A detail
// table view follows its master's focused row. The grid always knows its focused level (the
// level the user last clicked or typed into, or the active view after setActiveView) and
// signals every change.
class Grid : public QWidget
{
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);
    ~Grid() override;

    // Builds a top-level view and, recursively, its detail levels.
    GridView *addView(const GridViewDecl &decl);

    GridLevel *level(const QString &name) const;
    GridView *view(const QString &name) const;
    QList<GridView *> topViews() const { return m_top; }
    QList<GridLevel *> levels() const { return m_levels; }

    GridView *activeView() const { return m_active; }
    void setActiveView(GridView *view);
    GridView *setActiveView(const QString &name);

    GridLevel *focusedLevel() const { return m_focused; }
    void setFocusedLevel(GridLevel *level);

    QTabWidget *detailTabs(const GridLevel *master) const { return m_tabs.value(master); }
    // Brings a detail level's tab (and the tabs above it) to the front.
    void showDetail(GridLevel *detail);

    // The grid's column chooser: it lists the hidden columns of the focused table view and
    // follows the focus to another view; it hides when the focus goes to a level that is not
    // a table or the grid is hidden. toggle shows it for the focused view, or hides it when it
    // is showing (the Columns button).
    ColumnChooser *columnChooser() const;
    void toggleColumnChooser();

signals:
    void focusedLevelChanged(kx::GridLevel *focused, kx::GridLevel *previous);
    void activeViewChanged(kx::GridView *view);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *
    buildFrame(const GridViewDecl &decl, GridLevel *master, QWidget *parent, GridLevel **created);
    GridLevel *levelOf(QWidget *widget) const;

    QStackedWidget *m_stack;
    QList<GridView *> m_top;
    QList<GridLevel *> m_levels;
    QHash<const GridLevel *, QTabWidget *> m_tabs;
    QHash<const GridLevel *, QWidget *> m_frames; // the widget that holds a level and its tabs
    QPointer<GridView> m_active;
    QPointer<GridLevel> m_focused;
    QPointer<ColumnChooser> m_chooser;
    bool m_switching = false;
};

} // namespace kx
