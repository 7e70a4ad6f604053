#pragma once

#include "data/fbservice.h"

#include <QString>

namespace kx {

class Tdm;

// What the maintenance commands need from the page that shows them: the text area (Memo1),
// the two service buttons and the mouse pointer.
class MaintenanceView
{
public:
    virtual ~MaintenanceView();

    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0; // replaces the whole text
    virtual void clearText() = 0;
    // Appends one line and lets it be seen at once (the commands run on the user-interface
    // thread while the service talks).
    virtual void appendLine(const QString &line) = 0;
    virtual void setServiceButtonsEnabled(bool enabled) = 0; // "Backup DB" and "Restore DB"
    virtual void setWaitCursor(bool wait) = 0; // the hourglass
};

// The four commands of the maintenance page, on the database opened at start-up. Prompts go
// through the prompter; the log goes to the view.
class MaintenanceCommands
{
public:
    MaintenanceCommands(MaintenanceView &view, Tdm &dm);

    // The database as it was opened at start-up (DataSourcePath; the data module's own path
    // when that is empty).
    QString databasePath() const;

    void backup(); // "Backup DB"
    void restore(); // "Restore DB"
    void openScript(); // "Open SQL Script"
    void runScript(); // "Run Script"

    // The service log-in for a data source: the program's serverLogin(dataSource).
    static ServiceCredentials credentials(const QString &dataSource);

    // The last line of a backup that finished (after the line that says where it was written).
    static QString backupEndedBanner()
    {
        return QStringLiteral("==================== Backup ended ====================");
    }
    static QString backupFilter() { return QStringLiteral("Firebird Backup File|*.fbk"); }
    static QString scriptFilter() { return QStringLiteral("Firebird 1.5 SQL|*.sql"); }

private:
    void closeConnection();

    MaintenanceView &m_view;
    Tdm &m_dm;
};

} // namespace kx
