#pragma once

#include <QFile>
#include <QFileInfo>

namespace kx {

// The embedded database engine keeps its lock files in one folder for the whole machine
// (/tmp/firebird), which the first process to need it creates and closes to everyone outside its
// owner's group. On a machine where another user (or the administrator) opened a database first,
// every other user could then open no database file at all. So each program of Fabrion Kx points
// the engine at a folder of the user's own: "firebird" in the user's runtime folder
// ($XDG_RUNTIME_DIR, which every desktop session has). This does not let two programs share a
// file: an engine locks the database file it has open against every other engine, wherever their
// lock files lie. A FIREBIRD_LOCK the user has set is kept, and without a runtime folder (a
// scheduled job) the engine's own folder stays. Call before the first database is opened.
inline void useUserLockFolder()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        qputenv("FIREBIRD_LOCK", QFile::encodeName(runtime + QStringLiteral("/firebird")));
}

} // namespace kx
