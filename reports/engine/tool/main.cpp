// kxreport: prints a report layout over data to PDF, XLS, HTML, RTF or JPEG files without a
// window.
#include "data/lockfolder.h"
#include "data/programversion.h"
#include "reports/engine/scriptfunctions.h"
#include "reports/engine/tool/storedreport.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (kx::printVersionIfAsked(argc, argv, "kxreport"))
        return 0;
    kx::useUserLockFolder();
    // Fonts need a platform; without a display the offscreen one does.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Fabrion Kx"));
    kx::NumToLettersFunction numToLetters;

    QTextStream err(stderr);
    kx::ReportCommandLine cmd;
    QString error;
    if (!cmd.parse(QCoreApplication::arguments().mid(1), &error)) {
        err << error << '\n' << kx::ReportCommandLine::usage();
        return 2;
    }
    return kx::runStoredReportCommand(cmd, err);
}
