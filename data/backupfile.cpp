/*
 * Backs a database up through FbService without overwriting a good backup. For a local target the
 * service writes a uniquely named part file beside it, the older backups are shifted up through
 * numbered names, and one rename then puts the new file in place. A remote data source is written
 * directly by the server instead. Any exception after the part name is chosen removes the part
 * file and is rethrown.
 */
#include "data/backupfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace kx {

namespace {

// QFile::encodeName gives the bytes the file system expects, so std::filesystem sees the same file
// that QFile does.
std::filesystem::path fsPath(const QString &file)
{
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

QString systemText(const std::error_code &ec)
{
    return QString::fromLocal8Bit(ec.message().c_str());
}

// A name beside the backup file that does not exist yet, for the backup being written.
QString partName(const QString &backupFile)
{
    // The time is kept to the second. A second backup started within the same second gets base +
    // "-2", then "-3", and so on, until the name does not exist.
    const QString base = backupFile + QStringLiteral(".part-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int i = 2; QFileInfo::exists(name); ++i)
        name = base + QLatin1Char('-') + QString::number(i);
    return name;
}

// equivalent() also matches links and different spellings of one file. It reports an error when
// either file is missing, so a target that does not exist yet falls back to comparing absolute
// paths.
bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(fsPath(a), fsPath(b), ec))
        return true;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Moves the older backups one number up to make room for the previous backup as number 1,
// which gets that name as a second name (a hard link, or a copy where links are not possible):
// the backup file itself keeps the previous backup until the new one replaces it.
void keepPrevious(const QString &backupFile, int keep)
{
    // With keep 3: kx.2.fbk is removed, kx.1.fbk becomes kx.2.fbk, and kx.fbk is linked as
    // kx.1.fbk. The loop runs from the highest number down so that no rename lands on a file that
    // has not been moved yet.
    const QString oldest = numberedBackupName(backupFile, keep - 1);
    if (QFileInfo::exists(oldest) && !QFile::remove(oldest))
        throw DbError(QStringLiteral("The oldest backup %1 could not be removed.").arg(oldest));
    for (int n = keep - 2; n >= 1; --n) {
        const QString from = numberedBackupName(backupFile, n);
        if (!QFileInfo::exists(from))
            continue;
        std::error_code ec;
        std::filesystem::rename(fsPath(from), fsPath(numberedBackupName(backupFile, n + 1)), ec);
        if (ec)
            throw DbError(
                QStringLiteral("The backup %1 could not be renamed: %2").arg(from, systemText(ec)));
    }
    const QString first = numberedBackupName(backupFile, 1);
    std::error_code ec;
    // The hard link shares the data of the current backup file, so when the rename later replaces
    // that name, number 1 still holds the previous backup. If the link fails, a copy is tried; the
    // error text shown comes from the link attempt.
    std::filesystem::create_hard_link(fsPath(backupFile), fsPath(first), ec);
    if (ec && !QFile::copy(backupFile, first))
        throw DbError(QStringLiteral("The previous backup could not be kept as %1: %2")
                          .arg(first, systemText(ec)));
}

} // namespace

// The dot must come after the last separator and must not be the name's first character. So
// "kx.fbk" gives "kx.1.fbk", while ".fbk" and "dir.d/kx" get the number appended: ".fbk.1" and
// "dir.d/kx.1".
QString numberedBackupName(const QString &backupFile, int n)
{
    const int sep = int(std::max(backupFile.lastIndexOf(QLatin1Char('/')),
                                 backupFile.lastIndexOf(QLatin1Char('\\'))));
    const int dot = int(backupFile.lastIndexOf(QLatin1Char('.')));
    if (dot > sep + 1)
        return backupFile.left(dot) + QLatin1Char('.') + QString::number(n) + backupFile.mid(dot);
    return backupFile + QLatin1Char('.') + QString::number(n);
}

BackupResult backupSafely(const QString &dataSource,
                          const QString &backupFile,
                          const ServiceCredentials &credentials,
                          const ServiceLineHandler &onLine,
                          int keep)
{
    if (keep < 1)
        throw DbError(QStringLiteral("At least one backup must be kept."));
    BackupResult result;
    const DataSourceLocation loc = DataSourceLocation::parse(dataSource);
    if (loc.isRemote()) {
        if (keep > 1)
            throw DbError(QStringLiteral("Older backups can only be kept for a backup file on "
                                         "this computer; %1 is written by the server.")
                              .arg(backupFile));
        FbService::backup(dataSource, backupFile, credentials, onLine);
        result.backupFile = backupFile;
        result.direct = true;
        return result;
    }

    // Absolute, so that the part file lands in the same folder as the target and the kept names
    // are absolute too.
    const QString target = QFileInfo(backupFile).absoluteFilePath();
    if (sameFile(target, loc.path))
        throw DbError(QStringLiteral("The backup file %1 is the database itself.").arg(target));
    if (QFileInfo(target).isDir())
        throw DbError(QStringLiteral("The backup file %1 is a folder.").arg(target));

    const QString part = partName(target);
    try {
        FbService::backup(dataSource, part, credentials, onLine);
        // The service can finish without an error and still leave no file or an empty file;
        // neither may replace a previous backup.
        if (!QFileInfo(part).isFile() || QFileInfo(part).size() == 0)
            throw DbError(QStringLiteral("The backup service wrote no backup file."));
        // This runs before the rename, because keepPrevious links the current target as number 1
        // while it still holds the previous backup.
        if (keep > 1 && QFileInfo::exists(target))
            keepPrevious(target, keep);
        // One step: the backup file is the previous backup up to here and the new one after.
        std::error_code ec;
        std::filesystem::rename(fsPath(part), fsPath(target), ec);
        if (ec)
            throw DbError(QStringLiteral("The new backup could not take the name %1: %2")
                              .arg(target, systemText(ec)));
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    result.backupFile = target;
    // Lists only the numbered names that exist, from 1 upward, so the newest comes first and
    // missing numbers are skipped.
    for (int n = 1; n < keep; ++n) {
        const QString older = numberedBackupName(target, n);
        if (QFileInfo::exists(older))
            result.keptFiles << older;
    }
    return result;
}

} // namespace kx
