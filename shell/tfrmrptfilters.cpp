/*
 * Stores popup panels by object name, reparenting each one to this widget and hiding it.
 */
#include "shell/tfrmrptfilters.h"

namespace kx {

Tfrmrptfilters::Tfrmrptfilters(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmrptfilters"));
}

void Tfrmrptfilters::addPanel(QWidget *panel)
{
    if (!panel)
        return;
    // An older, different panel under that name is deleted later; adding the same panel again
    // keeps it.
    if (QWidget *old = m_panels.value(panel->objectName(), nullptr); old && old != panel)
        old->deleteLater();
    panel->setParent(this);
    panel->hide();
    m_panels.insert(panel->objectName(), panel);
}

} // namespace kx
