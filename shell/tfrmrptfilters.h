#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

namespace kx {

// The form that hosts the popup panels shown from grid cells of the main window: the issue panel
// (pnlIssue), the filter panel (pnlFilters), the end-process panel (pnlEndProcess), the
// material-receiving panel (pnlMatRec) and the required-material panel (pnlProcMat). It is never
// shown itself; the panels are shown under grid cells and report OK or Cancel. The parts of the
// program that own a panel build it and add it here; the main window attaches the panels to
// their columns each time it shows a view.
class Tfrmrptfilters : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrmrptfilters(QWidget *parent = nullptr);

    // Takes the panel (by its objectName) into the form; a panel of the same name is replaced.
    void addPanel(QWidget *panel);
    QWidget *panel(const QString &name) const { return m_panels.value(name, nullptr); }
    QStringList panelNames() const { return m_panels.keys(); }

    // The column each panel drops down from: view component name and column name.
    struct Attachment
    {
        const char *panel;
        const char *view;
        const char *column;
    };
    static QList<Attachment> attachments();

private:
    QMap<QString, QWidget *> m_panels;
};

} // namespace kx
