// kxdb: creates, inspects and upgrades Fabrion Kx database files (see kxdbcommand.h).
#include "data/kxdb/kxdbcommand.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int rc = kx::kxdb::runKxdb(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return rc;
}
