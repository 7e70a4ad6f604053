/*
 * Runs the maintenance page's four commands against the database the data module opened, writing
 * progress into a MaintenanceView. Backup and restore follow the same order: log the database and
 * backup paths, disable the service buttons and set the wait cursor, call the service helper with
 * a callback that appends each log line, then restore the cursor, show any caught error through
 * the prompter and enable the buttons again. Restore also closes every dataset, rolls back the
 * three transactions and detaches the database before the service runs, and connects again
 * afterwards whether the restore succeeded or a caught error ended it. A script is loaded into the
 * view's text and executed as one statement.
 */
#include "maintenance/maintenancecommands.h"

#include "data/appglobals.h"
#include "data/backupfile.h"
#include "data/prompter.h"
#include "data/tdm.h"

#include <QFile>
#include <QFileInfo>
#include <QUtf8StringView>

namespace kx {

MaintenanceView::~MaintenanceView() = default;

MaintenanceCommands::MaintenanceCommands(MaintenanceView &view, Tdm &dm)
    : m_view(view)
    , m_dm(dm)
{ }

ServiceCredentials MaintenanceCommands::credentials(const QString &dataSource)
{
    // Only the user and the password of the server log-in are handed on to the service.
    const ServerLogin login = serverLogin(dataSource);
    return ServiceCredentials {login.user, login.password};
}

QString MaintenanceCommands::databasePath() const
{
    const QString path = session().dataSourcePath;
    // An empty dataSourcePath falls back to the path MainDB was opened with.
    return path.isEmpty() ? m_dm.MainDB.path() : path;
}

void MaintenanceCommands::backup()
{
    const QString database = databasePath();
    const QString backupFile = FbService::backupFileName(database);

    m_view.clearText();
    m_view.appendLine(QStringLiteral("*** Database file: ***"));
    m_view.appendLine(database);
    m_view.appendLine(QStringLiteral("*** Backup file: ***"));
    m_view.appendLine(backupFile);
    m_view.appendLine(QStringLiteral("==================== Backup started ===================="));

    // The buttons stay disabled for the whole run, so a second backup or restore cannot be started
    // from this page while the service is still writing into the log.
    m_view.setServiceButtonsEnabled(false);
    m_view.setWaitCursor(true);
    // The backup is written beside the backup file and takes its place only when complete: a
    // backup that fails part way leaves the previous one as it was.
    QString failure;
    try {
        const BackupResult result
            = backupSafely(database, backupFile, credentials(database),
                           [this](const QString &line) { m_view.appendLine(line); });
        m_view.appendLine(QStringLiteral("Backup written to %1").arg(result.backupFile));
        m_view.appendLine(backupEndedBanner());
    } catch (const std::exception &e) {
        // The message is only kept here; it is shown after the wait cursor has been restored, so
        // the error box never appears under the hourglass.
        failure = errorText(e);
        // Which sentence is logged depends only on whether a file exists at the backup path once
        // the run has failed.
        m_view.appendLine(QFileInfo::exists(backupFile)
                              ? QStringLiteral("The backup failed; the previous backup %1 was "
                                               "kept as it was.")
                                    .arg(backupFile)
                              : QStringLiteral("The backup failed; no backup was written."));
    }
    m_view.setWaitCursor(false);
    if (!failure.isEmpty())
        prompter().error(failure);
    m_view.setServiceButtonsEnabled(true);
}

void MaintenanceCommands::closeConnection()
{
    // Every dataset is closed and each of the three transactions rolled back before the detach, so
    // no open statement or transaction is left on the database while the restore works on it.
    for (Dataset *ds : m_dm.datasets())
        ds->close();
    for (Transaction *tr : {&m_dm.trRead, &m_dm.trWrite, &m_dm.trTemp}) {
        try {
            // A rollback that raises DbError is ignored so that the remaining transactions are
            // still rolled back and the detach is still reached.
            tr->rollback();
        } catch (const DbError &) {
            // A broken transaction goes with the connection.
        }
    }
    m_dm.MainDB.detach();
}

void MaintenanceCommands::restore()
{
    const QString backupFile
        = prompter().openFile(QStringLiteral("Open"), backupFilter(), applicationFolder());
    if (backupFile.isEmpty())
        return;
    const QString database = databasePath();

    m_view.clearText();
    m_view.appendLine(QStringLiteral("*** Database file: ***"));
    m_view.appendLine(database);
    m_view.appendLine(QStringLiteral("*** Backup file: ***"));
    m_view.appendLine(backupFile);
    m_view.appendLine(QStringLiteral("==================== Restore started ===================="));

    m_view.setServiceButtonsEnabled(false);
    m_view.setWaitCursor(true);

    // The connection is closed before the service starts; ConnectDatabase below is reached after a
    // success and after a caught failure alike.
    closeConnection();
    // The backup goes into a new database first; the database in use is replaced only when the
    // restore has finished without error (restoreSafely), so a damaged backup costs nothing.
    QString failure;
    try {
        const RestoreResult result
            = restoreSafely(backupFile, database, credentials(database),
                            [this](const QString &line) { m_view.appendLine(line); });
        for (const QString &note : result.notes)
            m_view.appendLine(note);
    } catch (const std::exception &e) {
        failure = errorText(e);
        // Only a RestoreFailed whose databaseChanged is set suppresses the "left unchanged" line;
        // any other exception type is reported as leaving the database untouched.
        const auto *restore = dynamic_cast<const RestoreFailed *>(&e);
        if (!restore || !restore->databaseChanged)
            m_view.appendLine(QStringLiteral("The database was left unchanged."));
    }

    m_view.setWaitCursor(false);
    if (!failure.isEmpty())
        prompter().error(failure);
    // The log-in is looked up again for the reconnection rather than reused from the restore call.
    const ServiceCredentials login = credentials(database);
    m_dm.ConnectDatabase(database, login.user, login.password);
    m_view.setServiceButtonsEnabled(true);
    m_view.appendLine(QStringLiteral("==================== Restore ended ===================="));
}

void MaintenanceCommands::openScript()
{
    const QString fileName
        = prompter().openFile(QStringLiteral("Open"), scriptFilter(), applicationFolder());
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter().error(file.errorString());
        return;
    }
    // The whole file is read at once; an empty file gives an empty text area.
    const QByteArray bytes = file.readAll();
    // Scripts come from editors of any age: UTF-8 when the bytes are UTF-8, Latin-1 otherwise.
    m_view.setText(QUtf8StringView(bytes).isValidUtf8() ? QString::fromUtf8(bytes)
                                                        : QString::fromLatin1(bytes));
}

void MaintenanceCommands::runScript()
{
    try {
        // One statement, the text as it stands: colons are not parameters.
        m_dm.execUniDir(m_view.text(), {}, false);
    } catch (const std::exception &e) {
        prompter().error(errorText(e));
        return;
    }
    // Only a run without an exception replaces the script text with the success line.
    m_view.clearText();
    m_view.appendLine(QStringLiteral("Run successfully!"));
}

} // namespace kx
