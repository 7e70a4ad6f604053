#include "data/kxdb/kxdbcommand.h"

#include "data/fbclient.h"
#include "data/schemainstaller.h"

namespace kx::kxdb {

// kxdb version PATH: prints the schema version recorded in the database (0 for a database
// without one).
int runVersion(CommandContext &ctx)
{
    QString path;
    if (!takePath(ctx, path))
        return Usage;
    Database db;
    db.attach(path, ctx.user, ctx.password);
    ctx.out << SchemaInstaller::schemaVersion(db) << '\n';
    db.detach();
    return Ok;
}

} // namespace kx::kxdb
