#pragma once

// The main window with the production pieces plugged in, and rows of production.
#include "documents/editoropeners.h"
#include "production/productionmodules.h"
#include "tests/production/productionrows.h"
#include "shell/tfrmrptfilters.h"
#include "tests/shell/mainwindowfixture.h"

namespace kx::test {

// The main window, logged in as ADMIN, with the program's editors and production modules and a
// popup-panel form.
class ProductionWindowTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        registerEditorOpeners(modules);
        registerProductionModules(modules);
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        w->setPopupForm(&form);
        logInAdmin();
        rows.run = [this](const QString &sql, const QVariantList &args) {
            exec(sql, args);
        };
    }
    void TearDown() override
    {
        if (w)
            w->setPopupForm(nullptr);
        MainWindowTest::TearDown();
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }

    Tfrmrptfilters form;
    ProductionRows rows;
};

} // namespace kx::test
