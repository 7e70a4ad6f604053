#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

namespace kx {

// The form that hosts the popup panels shown from grid cells of the main window: the issue panel
// (pnlIssue), the filter panel (pnlFilters), the end-process panel (pnlEndProcess), the
// material-receiving panel (pnlMatRec) and the required-material panel (pnlProcMat). It is never
// shown itself; the panels are shown under grid cells and report OK or Cancel. The parts of the
// program that own a panel build it (a PopupPanel of a view module); the main window puts it
// here and attaches it to its column each time it shows the view.
class Tfrmrptfilters : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrmrptfilters(QWidget *parent = nullptr);

    // Takes the panel (by its objectName) into the form; a panel of the same name is replaced.
    void addPanel(QWidget *panel);
    QWidget *panel(const QString &name) const { return m_panels.value(name, nullptr); }
    QStringList panelNames() const { return m_panels.keys(); }

private:
    QMap<QString, QWidget *> m_panels;
};

} // namespace kx
