#pragma once

// Backup and restore through the Firebird services interface ("service_mgr").
//
// A data source is either a local database file, which the in-process engine serves (the
// service manager "service_mgr"), or "host:path" / "host/port:path" on a Firebird server (the
// service manager "host:service_mgr"; the paths of the database and of the backup file are then
// paths on the server). The service's verbose output is handed over line by line as it is read,
// on the calling thread. Failures throw DbError with the service's own error text.

#include "data/fbclient.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kx {

// Where a data source lives.
struct DataSourceLocation
{
    QString prefix; // what names the server: "host:", "host/3051:", "inet://host/"; empty local
    QString path; // the database as the engine that serves it names it

    bool isRemote() const { return !prefix.isEmpty(); }
    // "service_mgr" for a local file, "host:service_mgr" for a server.
    QString serviceManager() const { return prefix + QStringLiteral("service_mgr"); }
    // The data source of another database of the same server (or another local file).
    QString dataSourceOf(const QString &databasePath) const { return prefix + databasePath; }
    // A file name as the server sees it: the server's prefix removed when present.
    QString onServer(const QString &fileName) const;

    static DataSourceLocation parse(const QString &dataSource);
};

struct ServiceCredentials
{
    QString user = serverLogin().user;
    QString password = serverLogin().password;
};

using ServiceLineHandler = std::function<void(const QString &line)>;

class FbService
{
public:
    // Runs a backup of dataSource into backupFile (overwritten when it exists), verbose, default
    // blocking factor. For a server data source the backup file is a path on the server (given
    // with or without the server's prefix).
    static void backup(const QString &dataSource,
                       const QString &backupFile,
                       const ServiceCredentials &credentials,
                       const ServiceLineHandler &onLine);

    enum class RestoreMode {
        CreateNew, // fails when the database file exists
        ReplaceExisting, // overwrites an existing database file, or creates it
    };
    // Runs a restore of backupFile into dataSource, verbose, default page size and buffers.
    // The bare service call: it does not protect an existing database (restoreSafely does).
    static void restore(const QString &backupFile,
                        const QString &dataSource,
                        RestoreMode mode,
                        const ServiceCredentials &credentials,
                        const ServiceLineHandler &onLine);

    // The backup file of a database: the path with its last three characters replaced by
    // "fbk" (kx.fdb -> kx.fbk). A name without a three-letter extension gets ".fbk" appended,
    // and so does a name that would come out as the database itself (a database called
    // "x.fbk"), so that a backup can never overwrite the database it reads.
    static QString backupFileName(const QString &databasePath);
};

// What a safe restore did, for the user.
struct RestoreResult
{
    // The data source of the restored database: the original one when the restored file took
    // its place or was created there, otherwise the new database's.
    QString restoredTo;
    bool replacedDatabase = false;
    QStringList notes; // lines that tell the user what was done
};

// A restore that failed. databaseChanged says whether the database itself may have been touched
// (only when the replacement of a server database failed after its verified copy was made, which
// the message names); otherwise the database is as it was.
class RestoreFailed : public DbError
{
public:
    RestoreFailed(const QString &message, bool changed)
        : DbError(message)
        , databaseChanged(changed)
    { }
    bool databaseChanged = false;
};

// Restores a backup over a database without ever putting the database at risk:
// - a local database file that exists is left alone while the backup is restored into a new
//   file beside it; only when that restore has finished without error, and no other connection
//   uses the database, the old file is renamed to a dated copy, the new file takes its name and
//   is opened once as a check, and then the dated copy is removed. Any failure on the way
//   leaves the original file under its own name (or puts it back there);
// - a database on a server: the backup is restored on the server into a new database beside it
//   (named with the date and time) and checked. When no other connection uses the database,
//   the verified backup is then restored again over the database itself (the services' replace
//   option, which the server refuses while anyone has the database open) and the dated copy is
//   dropped once the replaced database opens. When another workstation is connected, the
//   database is left in place and the notes name the copy and say why;
// - a database that does not exist yet is simply created from the backup.
// On failure throws DbError (the service's text, or why the swap was refused) or RestoreFailed;
// a partial new local file is removed.
RestoreResult restoreSafely(const QString &backupFile,
                            const QString &dataSource,
                            const ServiceCredentials &credentials,
                            const ServiceLineHandler &onLine);

} // namespace kx
