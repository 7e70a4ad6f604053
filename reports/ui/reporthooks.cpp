#include "reports/ui/reporthooks.h"

#include "data/tdm.h"
#include "reports/reportdatasources.h"
#include "reports/ui/filterpanel.h"
#include "reports/ui/reportcatalogue.h"
#include "shell/grid/gridcolumn.h"
#include "shell/grid/gridview.h"
#include "shell/tfrmfabrikxmain.h"
#include "shell/viewmodule.h"

#include <QLabel>
#include <QPointer>

namespace kx {

namespace {

// Status bar panel 0 shows a text without its picture.
void showStatus(Tfrmfabrikxmain &w, const QString &text)
{
    if (w.statusIcon[0])
        w.statusIcon[0]->clear();
    if (w.statusPanel[0])
        w.statusPanel[0]->setText(text);
}

class ReportCatalogueModule : public ViewModule
{
public:
    ~ReportCatalogueModule() override
    {
        if (m_filters && !m_filters->parent()) // never given to a popup-panel form
            delete m_filters;
    }
    QList<ViewTag> tags() const override { return {ViewTag::ReportTitles}; }

    PrintRequest printRequest(const ViewState &state) const override
    {
        return catalogue::printRequest(state);
    }

    void connected(Tfrmfabrikxmain &) override { LoadReportDataSources(*dm()); }
    void closing(Tfrmfabrikxmain &) override { FreeReportDataSources(*dm()); }

    void gridCreated(Tfrmfabrikxmain &w, GridView &top) override
    {
        GridView *layouts = w.levelView(tagNumber(ViewTag::ReportLayouts));
        // The title and layout name cells carry a button that runs the main window's Print
        // (which is disabled in the recycle bin).
        const auto printButton = [&w](GridColumn *c) {
            if (!c)
                return;
            c->decl().editor = EditorKind::Ellipsis;
            c->decl().buttonAlwaysShown = true;
            c->decl().buttonWhenReadOnly = true;
            c->decl().onButtonClick = [&w](GridView &view, int) {
                w.setFocusedLevel(view.tag());
                w.tbPrintClick();
            };
        };
        const auto memo = [](GridColumn *c) {
            if (c)
                c->decl().editor = EditorKind::Memo;
        };
        const QString name = QStringLiteral("RPTNAME");
        const QString filter = QStringLiteral("RPTFILTER");
        const QString remark = QStringLiteral("REMARK");
        printButton(top.column(name));
        memo(top.column(remark));
        if (GridColumn *c = top.column(filter))
            c->decl().buttonAlwaysShown = true;
        top.setCustomDraw(catalogue::drawTitleCell);
        QObject::connect(&top, &GridLevel::mouseEntered, &top,
                         [&w] { showStatus(w, catalogue::titlesStatusText()); });
        if (layouts) {
            printButton(layouts->column(name));
            memo(layouts->column(remark));
            if (GridColumn *c = layouts->column(QStringLiteral("RPTCONTENT")))
                c->setReadOnly(true);
            layouts->setCustomDraw(catalogue::drawLayoutCell);
            QObject::connect(layouts, &GridLevel::mouseEntered, layouts,
                             [&w] { showStatus(w, catalogue::layoutsStatusText()); });
        }
    }

    QList<PopupColumn> popupColumns(Tfrmfabrikxmain &) override
    {
        // Made on first use, after the defined report data sources, which its data source box
        // lists; the popup-panel form owns it.
        if (!m_filters)
            m_filters = new FilterPanel(*dm());
        const QString column = QStringLiteral("RPTFILTER");
        return {{tagNumber(ViewTag::ReportTitles), column, m_filters},
                {tagNumber(ViewTag::ReportLayouts), column, m_filters}};
    }

    // The layout menu: all six items on the layouts level ("Delete Selected Title" is the main
    // window's own); the shell offers no menu in the recycle bin.
    QList<ViewCommand> commands() const override
    {
        const auto onLayouts = [](const ViewState &s) {
            return s.focus.tag == tagNumber(ViewTag::ReportLayouts);
        };
        const auto item = [&](const char *name, void (*run)(Tfrmfabrikxmain &)) {
            ViewCommand c;
            c.menu = ContextMenu::DetailRows;
            c.name = QString::fromLatin1(name);
            c.visible = onLayouts;
            c.run = [run](Tfrmfabrikxmain &w, const QString &) {
                run(w);
            };
            return c;
        };
        return {item(catalogue::kCreateFromSystem, catalogue::createFromSystemReport),
                item(catalogue::kCreateFromSelected, catalogue::createFromSelectedLayout),
                item(catalogue::kSetDefault, catalogue::setDefaultLayout),
                item(catalogue::kImportLayout, catalogue::importLayout),
                item(catalogue::kExportLayout, catalogue::exportLayout)};
    }

private:
    QPointer<FilterPanel> m_filters;
};

} // namespace

void registerReportHooks(ViewModuleRegistry &registry)
{
    registry.add<ReportCatalogueModule>();
}

} // namespace kx
