#pragma once

// Writing a backup file so that a good backup is never lost: the service writes into a new file
// beside the backup file, and only a finished backup takes the backup file's name. A backup that
// fails part way (a full disk, a damaged database, the service stopped) leaves the previous
// backup exactly as it was. Older backups can be kept under numbered names.

#include "data/fbservice.h"

#include <QString>
#include <QStringList>

namespace kx {

// What a finished backup did.
struct BackupResult
{
    QString backupFile; // where the backup now lies
    QStringList keptFiles; // the older backups kept, newest first (numbered names)
    bool direct = false; // written straight into the file (a server's file), see backupSafely
};

// The name of the n-th older backup of backupFile: the number goes before the extension, so
// that it still ends in ".fbk" (kx.fbk -> kx.1.fbk, kx.2.fbk; a name without an extension gets
// the number appended: kx -> kx.1).
QString numberedBackupName(const QString &backupFile, int n);

// Backs dataSource up into backupFile.
// - A local backup file: the service writes "<backupFile>.part-<time>" beside it; when the
//   service has finished without error the new file takes the backup file's name in one step
//   (rename), so that the backup file is always either the previous backup or the new one.
//   keep > 1 keeps the previous backups as numbered files (numberedBackupName): each moves one
//   number up, the one that would get the number `keep` is removed, and the previous backup
//   becomes number 1. Any failure removes the new file and leaves every earlier backup as it
//   was; the error (DbError with the service's text, or why a file could not be renamed) is
//   thrown.
// - A backup file on a database server (a remote data source) cannot be renamed from here: the
//   service writes it directly (result.direct) and keep must be 1.
// keep below 1 is refused.
BackupResult backupSafely(const QString &dataSource,
                          const QString &backupFile,
                          const ServiceCredentials &credentials,
                          const ServiceLineHandler &onLine,
                          int keep = 1);

} // namespace kx
