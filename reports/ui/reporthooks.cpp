#include "reports/ui/reporthooks.h"

#include "data/tdm.h"
#include "reports/reportdatasources.h"
#include "reports/ui/filterpanel.h"
#include "shell/viewmodule.h"

#include <QPointer>

namespace kx {

namespace {

class ReportCatalogueModule : public ViewModule
{
public:
    ~ReportCatalogueModule() override
    {
        if (m_filters && !m_filters->parent()) // never given to a popup-panel form
            delete m_filters;
    }
    QList<ViewTag> tags() const override { return {ViewTag::ReportTitles}; }

    // Print and Design of the catalogue act on the focused title (or the layouts under it).
    PrintRequest printRequest(const ViewState &state) const override
    {
        PrintRequest r;
        r.slot = state.headerValue(QStringLiteral("KEYID")).toInt();
        r.list = true;
        return r;
    }

    void connected(Tfrmfabrikxmain &) override { LoadReportDataSources(*dm()); }
    void closing(Tfrmfabrikxmain &) override { FreeReportDataSources(*dm()); }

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

private:
    QPointer<FilterPanel> m_filters;
};

} // namespace

void registerReportHooks(ViewModuleRegistry &registry)
{
    registry.add<ReportCatalogueModule>();
}

} // namespace kx
