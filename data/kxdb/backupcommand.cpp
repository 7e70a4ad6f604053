#include "data/kxdb/kxdbcommand.h"

#include "data/backupfile.h"
#include "data/fbservice.h"

namespace kx::kxdb {

// kxdb backup PATH [FILE] [--keep N]: a backup of the database through the services interface,
// by default beside it with the last three characters of its name replaced by "fbk"
// (kx.fdb -> kx.fbk). The backup is written beside FILE and replaces it only when complete, so
// a run that fails part way leaves the previous backup as it was; --keep N keeps the last N
// backups (the older ones numbered, kx.1.fbk the one before), so a scheduled job rotates them.
// The service's lines are printed as they come, so a scheduled run leaves a readable log.
int runBackup(CommandContext &ctx)
{
    if (ctx.args.isEmpty() || ctx.args.size() > 2 || ctx.args.first().isEmpty()) {
        ctx.err << "kxdb: backup needs a database path and optionally a backup file\n";
        return Usage;
    }
    int keep = 1;
    if (!ctx.keep.isEmpty()) {
        bool ok = false;
        keep = ctx.keep.toInt(&ok);
        if (!ok || keep < 1) {
            ctx.err << "kxdb: --keep needs a whole number of at least 1\n";
            return Usage;
        }
    }
    const QString database = ctx.args.at(0);
    const QString file = ctx.args.size() > 1 ? ctx.args.at(1) : FbService::backupFileName(database);
    const BackupResult result = backupSafely(
        database, file, ServiceCredentials {ctx.user, ctx.password},
        [&ctx](const QString &line) { ctx.out << line << '\n'
                                              << Qt::flush; }, keep);
    ctx.out << "Backup of " << database << " written to " << result.backupFile << '\n';
    for (const QString &older : result.keptFiles)
        ctx.out << "Kept older backup " << older << '\n';
    return Ok;
}

// kxdb restore FILE PATH: restores a backup over a database without risking it: the backup
// goes into a new database first and replaces the old one only when it is complete (see
// restoreSafely); a database on a server is restored beside the original.
int runRestore(CommandContext &ctx)
{
    if (ctx.args.size() != 2 || ctx.args.at(0).isEmpty() || ctx.args.at(1).isEmpty()) {
        ctx.err << "kxdb: restore needs a backup file and a database path\n";
        return Usage;
    }
    const RestoreResult result
        = restoreSafely(ctx.args.at(0), ctx.args.at(1), ServiceCredentials {ctx.user, ctx.password},
                        [&ctx](const QString &line) { ctx.out << line << '\n'
                                                              << Qt::flush; });
    for (const QString &note : result.notes)
        ctx.out << note << '\n';
    return Ok;
}

} // namespace kx::kxdb
