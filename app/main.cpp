// Fabrion Kx program entry: everything lives in the libraries; see shell/application.h.
#include "documents/editoropeners.h"
#include "reports/engine/scriptfunctions.h"
#include "reports/engine/ui/reportpreview.h"
#include "reports/ui/reporthooks.h"
#include "shell/application.h"

int main(int argc, char *argv[])
{
    // Report script functions live as long as the program: NumToLetters for amounts in words.
    kx::NumToLettersFunction numToLetters;
    kx::installReportPreview();
    kx::registerEditorOpeners();
    kx::registerReportHooks();
    return kx::runApplication(argc, argv);
}
