// kxdb: creates, inspects and upgrades Fabrion Kx database files (see kxdbcommand.h).
#include "data/kxdb/kxdbcommand.h"
#include "data/lockfolder.h"
#include "data/programversion.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    if (kx::printVersionIfAsked(argc, argv, "kxdb"))
        return 0;
    kx::useUserLockFolder();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int rc = kx::kxdb::runKxdb(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return rc;
}
