#pragma once

#include <QString>

namespace kx {

// Process-wide values, set before any window exists.
// ApplicationFolder: the executable's folder with a trailing separator; every file named without
// a folder (settings file, default database, pictures, grid layouts) lives there.
QString applicationFolder();
void setApplicationFolder(const QString &folder); // adds the trailing separator if missing

struct Session
{
    QString dataSourcePath; // DataSourcePath
    QString currentUserId; // CurrentUserId: user ID of the last successful log-in
    int currentUserLevel = 0; // CurrentUserLevel: USERLEVEL of the last log-in attempt
};
Session &session();

} // namespace kx
