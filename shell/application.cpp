#include "shell/application.h"

#include "app/datafolder.h"
#include "data/programversion.h"
#include "data/tdm.h"
#include "shell/tfrmfabrikxmain.h"
#include "shell/tfrmrptfilters.h"
#include "shell/widgetprompter.h"

#include <QApplication>
#include <QTimer>

namespace kx {

namespace {
// Prompts of an unattended run (screenshots): written to standard error, questions answered No.
class StderrPrompter : public Prompter
{
public:
    void error(const QString &text) override { qWarning("error: %s", qPrintable(text)); }
    void information(const QString &text) override
    {
        qWarning("information: %s", qPrintable(text));
    }
    bool question(const QString &text) override
    {
        qWarning("question (answered No): %s", qPrintable(text));
        return false;
    }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
};
} // namespace

int runApplication(int argc, char *argv[], ViewModuleRegistry &modules)
{
    if (printVersionIfAsked(argc, argv, "fabrionkx"))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fabrion Kx"));
    // No display name: the window system would append it to every window title, and the
    // titles are fixed ("Fabrion Kx - Home").
    QApplication::setApplicationVersion(QStringLiteral(KX_VERSION_STRING));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.fabrionkx.fabrionkx"));
    // Beside the program when run from the build folder, the user's data folder when installed.
    setUpApplicationFolder();

    WidgetPrompter prompter;
    StderrPrompter unattended;
    const QString shot = qEnvironmentVariable("KX_SCREENSHOT");
    Prompter::install(shot.isEmpty() ? static_cast<Prompter *>(&prompter) : &unattended);

    Tdm dataModule;
    int rc = 0;
    {
        Tfrmfabrikxmain mainWindow(modules);
        prompter.setParentWindow(&mainWindow);
        Tfrmrptfilters popupForm;
        mainWindow.setPopupForm(&popupForm);
        mainWindow.show();
        // KX_SCREENSHOT=file.png: grab the main window once it is on screen and quit, so the
        // program can be looked at on machines without a display (QT_QPA_PLATFORM=offscreen).
        if (!shot.isEmpty())
            QTimer::singleShot(500, &mainWindow, [&mainWindow, shot] {
                mainWindow.grab().save(shot);
                QApplication::quit();
            });
        rc = app.exec();
    }
    Prompter::install(nullptr);
    return rc;
}

} // namespace kx
