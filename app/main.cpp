// Fabrion Kx program entry: everything lives in the libraries; see shell/application.h.
#include "documents/editoropeners.h"
#include "maintenance/maintenancemodule.h"
#include "production/productionmodules.h"
#include "reports/engine/designer/reportdesigner.h"
#include "reports/engine/scriptfunctions.h"
#include "reports/engine/ui/reportpreview.h"
#include "reports/reportprinting.h"
#include "reports/ui/reporthooks.h"
#include "shell/application.h"
#include "shell/viewmodule.h"

int main(int argc, char *argv[])
{
    // Report script functions live as long as the program: NumToLetters for amounts in words.
    kx::NumToLettersFunction numToLetters;
    kx::installReportPreview();
    kx::installReportDesigner();
    // The screens of the main window, one view module each (docs/ARCHITECTURE.md).
    kx::ViewModuleRegistry modules;
    kx::registerEditorOpeners(modules);
    kx::registerReportHooks(modules);
    kx::registerMaintenanceModule(modules);
    kx::registerProductionModules(modules);
    // Print and Design of the main window and of the editors.
    kx::ReportPrinting printing;
    modules.setReportActions(&printing);
    return kx::runApplication(argc, argv, modules);
}
