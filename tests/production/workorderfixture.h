#pragma once

// The hand-worked template of the work-order tests and driving the editor's template choice.
#include "production/processflowpanel.h"
#include "production/tfrmwohdrmain.h"
#include "shell/grid/gridpopup.h"
#include "shell/grid/popupfield.h"
#include "tests/production/productionrows.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace kx::test {

// The hand-worked fixture: CUT costs 30 an hour for 1.5 hours (45.00 a unit) and needs 2 of
// CLOTH at 4.25 (8.50); SEW costs 0.5 a minute for 20 minutes (10.00) and needs 3 of THREAD at
// 0.35 (1.05). Template "CHAIR-01" runs CUT then SEW.
inline void addChairTemplate(ProductionRows &rows)
{
    rows.process(3001, QStringLiteral("CUT"), 30, QStringLiteral("Hours"), 1.5);
    rows.process(3002, QStringLiteral("SEW"), 0.5, QStringLiteral("Minutes"), 20);
    rows.material(3001, QStringLiteral("CUT"), QStringLiteral("CLOTH"), 4.25, 2);
    rows.material(3002, QStringLiteral("SEW"), QStringLiteral("THREAD"), 0.35, 3);
    rows.step(5001, QStringLiteral("CHAIR-01"), 1, QStringLiteral("CUT"), 30,
              QStringLiteral("Hours"), 1.5);
    rows.step(5002, QStringLiteral("CHAIR-01"), 2, QStringLiteral("SEW"), 0.5,
              QStringLiteral("Minutes"), 20);
    rows.step(5003, QStringLiteral("TABLE-02"), 1, QStringLiteral("CUT"));
}

// Opens the template choice of the editor, lets choose() act on the panel, closes with result.
inline void applyTemplate(Tfrmwohdrmain &editor,
                          PopupResult result,
                          const std::function<void(ProcessFlowPanel *)> &choose)
{
    editor.peTemplateNo->openPopup();
    ProcessFlowPanel *panel = editor.flowPanel();
    ASSERT_NE(GridPopup::active(), nullptr);
    if (choose)
        choose(panel);
    GridPopup::closeWith(panel, result);
    ASSERT_EQ(GridPopup::active(), nullptr);
}

inline void choose(ProcessFlowPanel *panel, const QString &templateNo)
{
    panel->cbTemplateNo->setCurrentIndex(panel->cbTemplateNo->findText(templateNo));
}

} // namespace kx::test
