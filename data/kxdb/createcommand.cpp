#include "data/kxdb/kxdbcommand.h"

#include "data/schemainstaller.h"

#include <QElapsedTimer>

namespace kx::kxdb {

// kxdb create PATH: a new database file at the latest schema version. An existing file is never
// touched.
int runCreate(CommandContext &ctx)
{
    QString path;
    if (!takePath(ctx, path))
        return Usage;
    SchemaInstaller installer(schemaDirOf(ctx));
    installer.progress = [&](const QString &line) {
        ctx.out << line << '\n' << Qt::flush;
    };
    QElapsedTimer timer;
    timer.start();
    installer.createDatabase(path, ctx.user, ctx.password);
    ctx.out << "Created " << path << " at schema version " << installer.latestVersion() << " in "
            << QString::number(double(timer.elapsed()) / 1000.0, 'f', 1) << " s\n";
    return Ok;
}

} // namespace kx::kxdb
