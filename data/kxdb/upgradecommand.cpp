/*
 * Brings a database up to the newest schema: the installer runs its numbered patches on the
 * attached connection, and the version is read back afterwards. upgrade returns the patches it
 * applied, so an empty list means the database already had every patch.
 */
#include "data/kxdb/kxdbcommand.h"

#include "data/fbclient.h"
#include "data/schemainstaller.h"

namespace kx::kxdb {

// kxdb upgrade PATH: applies, in order, every numbered patch above the database's version.
int runUpgrade(CommandContext &ctx)
{
    QString path;
    if (!takePath(ctx, path))
        return Usage;
    SchemaInstaller installer(schemaDirOf(ctx));
    installer.progress = [&](const QString &line) {
        ctx.out << line << '\n' << Qt::flush;
    };
    Database db;
    db.attach(path, ctx.user, ctx.password);
    const QList<int> applied = installer.upgrade(db);
    const int version = SchemaInstaller::schemaVersion(db);
    db.detach();
    if (applied.isEmpty())
        ctx.out << path << " is up to date at schema version " << version << '\n';
    else
        ctx.out << path << " upgraded to schema version " << version << '\n';
    return Ok;
}

} // namespace kx::kxdb
