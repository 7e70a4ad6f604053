// Fabrion Kx program entry: everything lives in the libraries; see shell/application.h.
#include "documents/editoropeners.h"
#include "reports/ui/reporthooks.h"
#include "shell/application.h"

int main(int argc, char *argv[])
{
    kx::registerEditorOpeners();
    kx::registerReportHooks();
    return kx::runApplication(argc, argv);
}
