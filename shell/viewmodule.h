#pragma once

#include "data/reportactions.h"
#include "data/viewtag.h"
#include "shell/editorrequest.h"
#include "shell/viewcatalogue.h"
#include "shell/viewrules.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kx {

class Dataset;
class GridView;
class PopupPanel;
class Tfrmfabrikxmain;

// What the shell knows about the shown view when it asks a module: the folder, the focused
// level and its rows.
struct ViewState
{
    int folder = DefaultFolder;
    FocusedLevel focus;
    int viewTag = 0; // the view (top level) the focused level belongs to
    int reportSlot = 0; // the view's report slot from the catalogue
    Dataset *header = nullptr; // the view's rows (dtMainHdr)
    Dataset *focusedRows = nullptr; // the focused level's rows; nullptr for the cost chart

    // A field of the focused row of the focused level / of the view's focused row; null when
    // there is no row.
    QVariant value(const QString &field) const;
    QVariant headerValue(const QString &field) const;
    // Print and Design of a view by default: the catalogue's slot, the focused row's KEYID and
    // the current folder.
    PrintRequest defaultPrintRequest() const;
};

// A command of one of the main window's context menus. A command whose name is that of a
// standard item of the menu (pmiCreateFromSystem, pmiStartProcess, pmiFinalize ...) fills that
// item; any other name adds an item with the caption at the end of the menu. Standard items no
// module fills stay hidden.
struct ViewCommand
{
    ContextMenu menu = ContextMenu::DetailRows;
    QString name; // object name of the menu item
    QString caption; // caption of an added item
    std::function<bool(const ViewState &)> visible; // empty: always shown
    std::function<bool(const ViewState &)> enabled; // empty: always enabled
    // Runs the command; entry is the submenu entry chosen ("Finalize Process" end types),
    // empty for a plain item.
    std::function<void(Tfrmfabrikxmain &, const QString &entry)> run;
};

// A popup panel that drops down from a column of one of the module's levels. The rows it
// loads from and stores into are the level's dataset.
struct PopupColumn
{
    int levelTag = 0; // the view or detail level
    QString column; // the column's name (ISSUEQTY, tvWOTransEndProcess ...)
    PopupPanel *panel = nullptr; // owned by the module (or by the popup-panel form)
};

// Everything a view, or a family of views, adds to the main window. Each hook has the shell's
// behaviour as its default, so a module overrides only what differs. Modules are registered
// with a ViewModuleRegistry (app/main.cpp); the main window reads the registry and the view
// declarations of the catalogue and never asks for a tag itself.
class ViewModule
{
public:
    virtual ~ViewModule() = default;

    // The tags the module serves: views of the catalogue (their detail levels come with them),
    // views it declares itself (views()), and navigation items that show no view.
    virtual QList<ViewTag> tags() const = 0;
    // Views the module adds to the catalogue, read once when the module is added; the
    // catalogue's own views need none.
    virtual std::vector<ViewDecl> views() const { return {}; }

    // ---- Editor: New and double-click open it modally; the view is read again afterwards.
    // A navigation item that is no view opens it directly (company details).
    virtual bool hasEditor() const { return false; }
    virtual void openEditor(const EditorRequest &request) { Q_UNUSED(request); }

    // ---- A page of its own for a navigation item that shows no view (maintenance): built
    // once, shown when the item is chosen.
    virtual QWidget *createPage(Tfrmfabrikxmain &w, QWidget *parent)
    {
        Q_UNUSED(w);
        Q_UNUSED(parent);
        return nullptr;
    }
    virtual void pageShown(Tfrmfabrikxmain &w) { Q_UNUSED(w); }

    // ---- Grid: the view's levels were just built (once per view). Set custom drawing,
    // buttons and other callbacks of its columns here.
    virtual void gridCreated(Tfrmfabrikxmain &w, GridView &top)
    {
        Q_UNUSED(w);
        Q_UNUSED(top);
    }
    // Popup panels of the view's columns; asked each time one of the module's views is shown.
    virtual QList<PopupColumn> popupColumns(Tfrmfabrikxmain &w)
    {
        Q_UNUSED(w);
        return {};
    }

    // ---- Context-menu commands of the module's levels.
    virtual QList<ViewCommand> commands() const { return {}; }

    // ---- Rule overrides on top of the shell's rules for the focused level and folder.
    virtual void adjustRules(ViewRules &rules, const ViewState &state) const
    {
        Q_UNUSED(rules);
        Q_UNUSED(state);
    }
    virtual void adjustSendTo(SendToMenu &menu, const ViewState &state) const
    {
        Q_UNUSED(menu);
        Q_UNUSED(state);
    }
    virtual void adjustDetailMenu(DetailMenuItems &items, const ViewState &state) const
    {
        Q_UNUSED(items);
        Q_UNUSED(state);
    }
    // Whether "Send All To" moves row `row` of the view's rows; a row it keeps is passed over
    // and stays in its folder.
    virtual bool sendsRow(const Dataset &rows, int row) const
    {
        Q_UNUSED(rows);
        Q_UNUSED(row);
        return true;
    }

    // ---- Print and Design of the view: what they hand to the report actions. A request
    // without a slot disables both buttons.
    virtual PrintRequest printRequest(const ViewState &state) const
    {
        return state.defaultPrintRequest();
    }

    // ---- Program life: the main window has connected to the database (after the start-up
    // steps), or is closing.
    virtual void connected(Tfrmfabrikxmain &w) { Q_UNUSED(w); }
    virtual void closing(Tfrmfabrikxmain &w) { Q_UNUSED(w); }
};

// The modules of the program by tag, the view catalogue they extend, and the report actions.
// One registry is filled by the program before the main window is created and lives longer
// than it; tests make their own.
class ViewModuleRegistry
{
public:
    ViewModuleRegistry();
    ~ViewModuleRegistry();
    ViewModuleRegistry(const ViewModuleRegistry &) = delete;
    ViewModuleRegistry &operator=(const ViewModuleRegistry &) = delete;

    // Takes a module: its tags belong to it from now on (replacing an earlier module's claim
    // on the same tag) and its views join the catalogue.
    ViewModule &add(std::unique_ptr<ViewModule> module);
    template<class M, class... Args> M &add(Args &&...args)
    {
        return static_cast<M &>(add(std::make_unique<M>(std::forward<Args>(args)...)));
    }

    // The module of a view, of a detail level (its view's module), or of a navigation item;
    // the shell's defaults, a module that changes nothing, when none is registered.
    ViewModule &module(int tag) const;
    bool hasModule(int tag) const;
    // Every module, in the order they were added.
    QList<ViewModule *> modules() const;

    // The catalogue: the built-in views and those of the modules.
    const ViewDecl *findView(int tag) const;
    const ViewDetail *findDetail(int tag) const;
    int masterViewTag(int levelTag) const;
    int parentLevelTag(int levelTag) const;
    // The view whose detail is the cost chart (the level without a tag); 0 when none.
    int chartViewTag() const;
    // The level tag names the cost chart.
    bool isChartLevel(int levelTag) const
    {
        return levelTag == tagNumber(ViewTag::None) && chartViewTag() != 0;
    }

    void setReportActions(ReportActions *actions) { m_reports = actions; }
    ReportActions *reportActions() const { return m_reports; }

private:
    std::vector<std::unique_ptr<ViewModule>> m_modules;
    QMap<int, ViewModule *> m_byTag;
    std::vector<ViewDecl> m_views; // the modules' own views
    std::unique_ptr<ViewModule> m_defaults;
    ReportActions *m_reports = nullptr;
};

} // namespace kx
