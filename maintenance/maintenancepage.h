#pragma once

#include "maintenance/maintenancecommands.h"

#include <QWidget>

class QPlainTextEdit;
class QToolButton;

namespace kx {

class Tdm;

// The content of the main window's maintenance page: a tool bar with "Open SQL Script",
// "Run Script", "Backup DB" and "Restore DB" over the text area Memo1 that the commands report
// into. The main window empties the text area each time the page is chosen (clearLog).
class MaintenancePage : public QWidget, public MaintenanceView
{
    Q_OBJECT
public:
    explicit MaintenancePage(Tdm &dm, QWidget *parent = nullptr);
    ~MaintenancePage() override;

    QToolButton *tbOpenScript = nullptr;
    QToolButton *tbRunScript = nullptr;
    QToolButton *tbBackup = nullptr;
    QToolButton *tbRestore = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    // The tool buttons' handlers.
    void tbOpenScriptClick() { m_commands.openScript(); }
    void tbRunScriptClick() { m_commands.runScript(); }
    void tbBackupClick() { m_commands.backup(); }
    void tbRestoreClick() { m_commands.restore(); }

    void clearLog() { clearText(); }
    MaintenanceCommands &commands() { return m_commands; }

    // MaintenanceView
    QString text() const override;
    void setText(const QString &text) override;
    void clearText() override;
    void appendLine(const QString &line) override;
    void setServiceButtonsEnabled(bool enabled) override;
    void setWaitCursor(bool wait) override;

private:
    MaintenanceCommands m_commands;
    bool m_waitCursor = false;
};

} // namespace kx
