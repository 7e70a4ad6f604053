/*
 * Registers the production view modules (processes, process templates, work orders, work-order
 * transactions), each naming the view tags it serves and opening that view's editor. Some modules
 * also hook cell drawing onto grid columns and hand popup panels to the popup-panel form. Panels
 * are made on first request and held through QPointer, so the pointer empties if the panel is
 * destroyed elsewhere. A panel that never got a parent is deleted by its module's destructor. The
 * transaction commands first make the grid's focused row current in its dataset, then call
 * WOTranCommands on the data module's datasets.
 */
#include "production/productionmodules.h"

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/tdm.h"
#include "documents/editoropeners.h"
#include "production/endprocesspanel.h"
#include "production/floorcommands.h"
#include "production/matrecpanel.h"
#include "production/processflowpanel.h"
#include "production/procmatpanel.h"
#include "production/tfrmproctemplate.h"
#include "production/tfrmreceiveprocess.h"
#include "production/tfrmwohdrmain.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridview.h"
#include "shell/tfrmfabrikxmain.h"
#include "shell/tfrmrptfilters.h"
#include "shell/viewmodule.h"

#include <QPointer>

namespace kx {

namespace {

// Deletes a panel that was never given to a popup-panel form.
template<typename Panel> void dropUnowned(QPointer<Panel> &panel)
{
    // A null QPointer means the panel is already gone, so it is never deleted twice; a panel with
    // a parent is left for that parent to delete.
    if (panel && !panel->parent())
        delete panel;
}

// Editing is passed on to the module given at construction; this module only adds the Require
// Material drawing and panel.
class ProcessesModule : public ViewModule
{
public:
    explicit ProcessesModule(ViewModule &lists)
        : m_lists(lists)
    { }
    ~ProcessesModule() override { dropUnowned(m_panel); }
    QList<ViewTag> tags() const override { return {ViewTag::Processes}; }

    // A process is a record of the standard lists: their editor opens it.
    bool hasEditor() const override { return m_lists.hasEditor(); }
    void openEditor(const EditorRequest &request) override { m_lists.openEditor(request); }

    void gridCreated(Tfrmfabrikxmain &, GridView &top) override
    {
        // A grid without a "tvProcessReqMat" column keeps its default drawing.
        if (GridColumn *c = top.column(QStringLiteral("tvProcessReqMat")))
            c->decl().onDraw = tvProcessCustomDrawCell;
    }
    QList<PopupColumn> popupColumns(Tfrmfabrikxmain &) override
    {
        // The panel is made once and returned on every call; if it has been destroyed, the
        // QPointer is null and a fresh one is made.
        if (!m_panel)
            m_panel = new ProcMatPanel;
        return {{tagNumber(ViewTag::Processes), QStringLiteral("tvProcessReqMat"), m_panel}};
    }

private:
    // A reference, so the lists module must outlive this module.
    ViewModule &m_lists;
    QPointer<ProcMatPanel> m_panel;
};

class ProcessTemplatesModule : public ViewModule
{
public:
    QList<ViewTag> tags() const override { return {ViewTag::ProcessTemplates}; }
    bool hasEditor() const override { return true; }
    void openEditor(const EditorRequest &request) override
    {
        EditorParams p = editorParams(request);
        p.keyedByTemplateNo = true;
        p.TemplateNo = request.templateNo;
        // The editor is a local, so it is destroyed as soon as execute returns.
        Tfrmproctemplate editor(request.owner, p);
        editor.execute();
    }
    // The template list prints as a list: the layout's filter conditions, the folder and the
    // focused step.
    PrintRequest printRequest(const ViewState &state) const override
    {
        // Only the list flag differs from the view's default print request.
        PrintRequest r = state.defaultPrintRequest();
        r.list = true;
        return r;
    }
};

class WorkOrdersModule : public ViewModule
{
public:
    ~WorkOrdersModule() override { dropUnowned(m_flow); }
    QList<ViewTag> tags() const override { return {ViewTag::WorkOrders}; }
    bool hasEditor() const override { return true; }
    void openEditor(const EditorRequest &request) override
    {
        // flowPanel may return null, in which case the editor is handed no panel.
        Tfrmwohdrmain editor(request.owner, editorParams(request), flowPanel(request.owner));
        editor.execute();
    }

private:
    // The template choice panel of the popup-panel form, made on first use.
    ProcessFlowPanel *flowPanel(QWidget *owner)
    {
        auto *w = qobject_cast<Tfrmfabrikxmain *>(owner);
        Tfrmrptfilters *form = w ? w->popupForm() : nullptr;
        // Null when the owner is not the main window or the window has no popup form.
        if (!form)
            return nullptr; // the editor makes its own
        if (!m_flow)
            m_flow = new ProcessFlowPanel;
        // The panel is added only while the form is not yet its parent, so repeated editor
        // openings do not add it again.
        if (m_flow->parent() != form)
            form->addPanel(m_flow);
        return m_flow;
    }

    QPointer<ProcessFlowPanel> m_flow;
};

// Makes the row the level shows focused the current row of its dataset (the detail datasets
// hold the rows of every master row); false when the level shows none.
bool focusLevelRow(Tfrmfabrikxmain &w, int levelTag)
{
    Dataset *rows = w.datasetOfLevel(levelTag);
    if (!rows || !rows->isActive())
        return false;
    GridView *level = w.levelView(levelTag);
    // When the level's grid is missing or shows another model, grid rows cannot be mapped to
    // dataset rows, so the dataset's own current row decides.
    if (!level || level->model() != static_cast<QAbstractItemModel *>(rows->model()))
        return rows->currentRow() >= 0;
    // E.g. focused row 3 while the dataset is on row 1 moves the dataset to 3; when it is already
    // on 3, nothing is set.
    const int row = level->focusedRow();
    if (row < 0 || level->rowCount() == 0)
        return false;
    if (rows->currentRow() != row)
        rows->setCurrentRow(row);
    return true;
}

bool isPausedOutput(const ViewState &state)
{
    // Used as the visibility test of Start Process and Finalize: the focus must be on the
    // finished-processes level, and its row's OUTTYPE must equal inProcessEndType().
    return state.focus.tag == tagNumber(ViewTag::FinishedProcesses)
        && state.value(QStringLiteral("OUTTYPE")).toString() == inProcessEndType();
}

class WorkOrderTransactionsModule : public ViewModule
{
public:
    ~WorkOrderTransactionsModule() override
    {
        dropUnowned(m_endProcess);
        dropUnowned(m_matReceiving);
    }
    QList<ViewTag> tags() const override { return {ViewTag::WorkOrderTransactions}; }

    bool hasEditor() const override { return true; }
    void openEditor(const EditorRequest &request) override
    {
        TfrmReceiveProcess editor(request.owner, editorParams(request));
        editor.execute();
    }

    void gridCreated(Tfrmfabrikxmain &, GridView &top) override
    {
        // Both clickable columns share one draw function; a column absent from the grid is
        // skipped.
        for (const char *name : {"tvWOTransEndProcess", "tvWOTransMatReceiving"})
            if (GridColumn *c = top.column(QString::fromLatin1(name)))
                c->decl().onDraw = tvWOTransCustomDrawCell;
    }
    QList<PopupColumn> popupColumns(Tfrmfabrikxmain &) override
    {
        // The same lazy, reusable creation as the processes panel, once for each of the two
        // panels.
        if (!m_endProcess)
            m_endProcess = new EndProcessPanel;
        if (!m_matReceiving)
            m_matReceiving = new MatRecPanel;
        const int view = tagNumber(ViewTag::WorkOrderTransactions);
        return {{view, QStringLiteral("tvWOTransEndProcess"), m_endProcess},
                {view, QStringLiteral("tvWOTransMatReceiving"), m_matReceiving}};
    }

    QList<ViewCommand> commands() const override
    {
        // Tags are captured by value, so the command lambdas do not refer to this module.
        const int outputs = tagNumber(ViewTag::FinishedProcesses);
        const int children = tagNumber(ViewTag::ChildProcesses);
        ViewCommand start;
        start.menu = ContextMenu::WorkOrderTransaction;
        start.name = QStringLiteral("pmiStartProcess");
        start.visible = isPausedOutput;
        start.run = [outputs](Tfrmfabrikxmain &w, const QString &) {
            Tdm *d = dm();
            // With no focused output row, the command does nothing and shows no message.
            if (focusLevelRow(w, outputs))
                WOTranCommands::MenuItem4Click(*d->dtMainHdr, *d->dtCoreDet, *d->dtCoreDet2);
        };
        ViewCommand close;
        close.menu = ContextMenu::WorkOrderTransaction;
        close.name = QStringLiteral("pmiCloseProcess");
        close.visible = [children](const ViewState &s) {
            return s.focus.tag == children;
        };
        close.run = [children](Tfrmfabrikxmain &w, const QString &) {
            Tdm *d = dm();
            if (focusLevelRow(w, children))
                WOTranCommands::MenuItem5Click(*d, *d->dtMainHdr, *d->dtCoreDet, *d->dtCoreDet2);
        };
        ViewCommand finalize;
        finalize.menu = ContextMenu::WorkOrderTransaction;
        finalize.name = QStringLiteral("pmiFinalize");
        finalize.visible = isPausedOutput;
        finalize.run = [outputs](Tfrmfabrikxmain &w, const QString &endType) {
            Tdm *d = dm();
            // endType is the chosen Finalize submenu entry; an empty one runs nothing.
            if (!endType.isEmpty() && focusLevelRow(w, outputs))
                WOTranCommands::FinalizeClick(*d, *d->dtMainHdr, *d->dtCoreDet, endType);
        };
        return {start, close, finalize};
    }

    // The Finalize Process submenu is built once, from the end types of start-up.
    void connected(Tfrmfabrikxmain &w) override
    {
        // Runs on connection, so the submenu holds the end types read from the database at that
        // moment.
        w.setFinalizeEntries(LoadProcessEndTypes(*dm()));
    }

private:
    QPointer<EndProcessPanel> m_endProcess;
    QPointer<MatRecPanel> m_matReceiving;
};

} // namespace

void registerProductionModules(ViewModuleRegistry &registry)
{
    // The processes module registered before this call is fetched before ProcessesModule is added,
    // which is why the editor openers must be registered first.
    ViewModule &lists = registry.module(tagNumber(ViewTag::Processes));
    registry.add<ProcessesModule>(lists);
    registry.add<ProcessTemplatesModule>();
    registry.add<WorkOrdersModule>();
    registry.add<WorkOrderTransactionsModule>();
}

} // namespace kx
