/*
 * Adds the maintenance page to the view-module registry under ViewTag::Maintenance: createPage
 * builds a MaintenancePage over dm() and keeps a pointer to it, and pageShown empties that page's
 * log each time the page is shown.
 */
#include "maintenance/maintenancemodule.h"

#include "data/tdm.h"
#include "maintenance/maintenancepage.h"
#include "shell/viewmodule.h"

#include <QPointer>

namespace kx {

namespace {

class MaintenanceModule : public ViewModule
{
public:
    QList<ViewTag> tags() const override { return {ViewTag::Maintenance}; }
    QWidget *createPage(Tfrmfabrikxmain &, QWidget *parent) override
    {
        // Backup, restore and SQL scripts (Memo1 is the page's text area).
        m_page = new MaintenancePage(*dm(), parent);
        m_page->setObjectName(QStringLiteral("jvMaintenance"));
        return m_page;
    }
    void pageShown(Tfrmfabrikxmain &) override
    {
        if (m_page)
            m_page->clearLog();
    }

private:
    // QPointer turns null if the page widget is destroyed, so pageShown then does nothing instead
    // of touching a deleted page.
    QPointer<MaintenancePage> m_page;
};

} // namespace

void registerMaintenanceModule(ViewModuleRegistry &registry)
{
    registry.add<MaintenanceModule>();
}

} // namespace kx
