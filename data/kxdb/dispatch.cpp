/*
 * Parses the kxdb command line and runs one command. runKxdb sorts each argument into an option
 * value, the command name (the first word that is not an option) or an argument of the command. It
 * then checks that --keep belongs to backup and looks the name up in commands(). Option errors, a
 * command that returns Usage and a missing or unknown command all print the usage text to err. A
 * std::exception thrown by a command becomes one message and exit code Failed.
 */
#include "data/kxdb/kxdbcommand.h"

#include "data/schemainstaller.h"

#include <QList>

#include <exception>

namespace kx::kxdb {

namespace {

// The command table: one line per command.
const QList<Command> &commands()
{
    // The table is built once, on first use; its order is the order of the usage text.
    static const QList<Command> table = {
        {"create", "PATH", "create a new database file from the schema scripts", runCreate},
        {"version", "PATH", "print the schema version recorded in a database", runVersion},
        {"upgrade", "PATH", "apply the numbered patches a database does not have yet", runUpgrade},
        {"backup", "PATH [FILE]", "back up a database (FILE: PATH ending in fbk), see --keep",
         runBackup},
        {"restore", "FILE PATH", "restore a backup; the database is replaced only when complete",
         runRestore},
    };
    return table;
}

void printUsage(QTextStream &s)
{
    s << "Usage: kxdb COMMAND ARGUMENTS [--schema DIR] [--user NAME] [--password TEXT]\n\n"
      << "Commands:\n";
    // Names are padded to 8 characters and arguments to 12 so that the summaries line up; longer
    // entries push the column right rather than being cut.
    for (const Command &c : commands())
        s << "  " << QString::fromLatin1(c.name).leftJustified(8) << ' '
          << QString::fromLatin1(c.arguments).leftJustified(12) << ' '
          << QString::fromLatin1(c.summary) << '\n';
    s << "\nOptions:\n"
      << "  --schema DIR     schema scripts from DIR instead of those built into kxdb\n"
      << "  --user NAME      database user (SYSDBA)\n"
      << "  --password TEXT  database password (the program's own)\n"
      << "  --keep N         backup: keep the last N backups, the older ones as FILE with\n"
      << "                   a number before its extension (kx.1.fbk is the one before)\n"
      << "\nkxdb --version prints the version.\n";
}

} // namespace

QString schemaDirOf(const CommandContext &ctx)
{
    return ctx.schemaDir.isEmpty() ? SchemaInstaller::defaultSchemaDir() : ctx.schemaDir;
}

bool takePath(CommandContext &ctx, QString &path)
{
    // An empty argument ("") is refused like a missing one.
    if (ctx.args.size() != 1 || ctx.args.first().isEmpty()) {
        ctx.err << "kxdb: expected exactly one database path\n";
        return false;
    }
    path = ctx.args.first();
    return true;
}

int runKxdb(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // The user and password default to serverLogin(); --user and --password overwrite them, and
    // the last occurrence of an option wins.
    CommandContext ctx {{}, {}, serverLogin().user, serverLogin().password, {}, out, err};
    QString name;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // Help is checked as each argument is read, so it prints to out and exits Ok unless an
        // earlier argument already failed.
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            printUsage(out);
            return Ok;
        }
        QString *option = nullptr;
        if (a == QLatin1String("--schema"))
            option = &ctx.schemaDir;
        else if (a == QLatin1String("--user"))
            option = &ctx.user;
        else if (a == QLatin1String("--password"))
            option = &ctx.password;
        else if (a == QLatin1String("--keep"))
            option = &ctx.keep;
        if (option) {
            if (i + 1 >= arguments.size()) {
                err << "kxdb: " << a << " needs a value\n";
                printUsage(err);
                return Usage;
            }
            *option = arguments.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "kxdb: unknown option " << a << '\n';
            return Usage;
        } else if (name.isEmpty()) {
            name = a;
        } else {
            ctx.args << a;
        }
    }
    // This is checked after the whole line is read, so --keep may come before or after the command
    // name.
    if (!ctx.keep.isEmpty() && name != QLatin1String("backup")) {
        err << "kxdb: --keep is an option of backup\n";
        printUsage(err);
        return Usage;
    }
    for (const Command &c : commands()) {
        if (name != QLatin1String(c.name))
            continue;
        try {
            const int rc = c.run(ctx);
            if (rc == Usage)
                printUsage(err);
            return rc;
        } catch (const std::exception &e) {
            err << "kxdb " << name << ": " << errorText(e) << '\n';
            return Failed;
        }
    }
    // With no command given, only the usage text is printed.
    if (!name.isEmpty())
        err << "kxdb: unknown command " << name << "\n\n";
    printUsage(err);
    return Usage;
}

} // namespace kx::kxdb
