#include "production/productionmodules.h"

#include "data/tdm.h"
#include "documents/editoropeners.h"
#include "production/processflowpanel.h"
#include "production/procmatpanel.h"
#include "production/tfrmproctemplate.h"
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
    if (panel && !panel->parent())
        delete panel;
}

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
        if (GridColumn *c = top.column(QStringLiteral("tvProcessReqMat")))
            c->decl().onDraw = tvProcessCustomDrawCell;
    }
    QList<PopupColumn> popupColumns(Tfrmfabrikxmain &) override
    {
        if (!m_panel)
            m_panel = new ProcMatPanel;
        return {{tagNumber(ViewTag::Processes), QStringLiteral("tvProcessReqMat"), m_panel}};
    }

private:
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
        Tfrmproctemplate editor(request.owner, p);
        editor.execute();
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
        Tfrmwohdrmain editor(request.owner, editorParams(request), flowPanel(request.owner));
        editor.execute();
    }

private:
    // The template choice panel of the popup-panel form, made on first use.
    ProcessFlowPanel *flowPanel(QWidget *owner)
    {
        auto *w = qobject_cast<Tfrmfabrikxmain *>(owner);
        Tfrmrptfilters *form = w ? w->popupForm() : nullptr;
        if (!form)
            return nullptr; // the editor makes its own
        if (!m_flow)
            m_flow = new ProcessFlowPanel;
        if (m_flow->parent() != form)
            form->addPanel(m_flow);
        return m_flow;
    }

    QPointer<ProcessFlowPanel> m_flow;
};

} // namespace

void registerProductionModules(ViewModuleRegistry &registry)
{
    ViewModule &lists = registry.module(tagNumber(ViewTag::Processes));
    registry.add<ProcessesModule>(lists);
    registry.add<ProcessTemplatesModule>();
    registry.add<WorkOrdersModule>();
}

} // namespace kx
