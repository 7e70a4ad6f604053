#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// kxdb, the database file tool: "kxdb COMMAND ARGS... [OPTIONS]".
//
// Each command is one function in its own source file (NAMEcommand.cpp, picked up by the build)
// and one line in the command table of dispatch.cpp. To add "kxdb backup PATH FILE": write
// backupcommand.cpp with `int runBackup(CommandContext &ctx)`, declare it below and add
// {"backup", "PATH FILE", "...", runBackup} to the table.
namespace kx::kxdb {

// What a command gets: its arguments (after its name) and the common options.
struct CommandContext
{
    QStringList args;
    QString schemaDir; // --schema DIR; the scripts compiled into the program when empty
    QString user; // --user, SYSDBA by default
    QString password; // --password, the program's own by default
    QString keep; // --keep N (backup): how many backups to keep; empty: the option was not given
    QTextStream &out;
    QTextStream &err;
};

struct Command
{
    const char *name;
    const char *arguments; // as shown in the usage text, e.g. "PATH"
    const char *summary;
    int (*run)(CommandContext &ctx); // returns the process exit code
};

enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

// The commands.
int runCreate(CommandContext &ctx);
int runVersion(CommandContext &ctx);
int runUpgrade(CommandContext &ctx);
int runBackup(CommandContext &ctx); // backupcommand.cpp
int runRestore(CommandContext &ctx); // backupcommand.cpp

// Helpers the commands share.
QString schemaDirOf(const CommandContext &ctx);
bool takePath(CommandContext &ctx, QString &path); // exactly one argument, else usage error

// Parses the command line (without the program name), runs the command and returns the exit
// code. Errors go to err, results to out.
int runKxdb(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace kx::kxdb
