#include "shell/application.h"

#include "data/appglobals.h"
#include "data/tdm.h"
#include "shell/tfrmfabrikxmain.h"
#include "shell/tfrmrptfilters.h"
#include "shell/widgetprompter.h"

#include <QApplication>

namespace kx {

int runApplication(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fabrion Kx"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fabrion Kx"));
    QApplication::setApplicationVersion(QStringLiteral(KX_VERSION_STRING));
    setApplicationFolder(QCoreApplication::applicationDirPath());

    WidgetPrompter prompter;
    Prompter::install(&prompter);

    Tdm dataModule;
    int rc = 0;
    {
        Tfrmfabrikxmain mainWindow;
        prompter.setParentWindow(&mainWindow);
        Tfrmrptfilters popupForm;
        mainWindow.setPopupForm(&popupForm);
        mainWindow.show();
        rc = app.exec();
    }
    Prompter::install(nullptr);
    return rc;
}

} // namespace kx
