/*
 * Holds the process-wide application folder and the single Session. The folder is computed on
 * first use from the executable's folder, or from the current folder when no QCoreApplication
 * exists, and is stored with forward slashes and a trailing slash.
 */
#include "data/appglobals.h"

#include <QCoreApplication>
#include <QDir>

namespace kx {

static QString g_folder;

QString applicationFolder()
{
    if (g_folder.isEmpty()) {
        const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                         : QDir::currentPath();
        setApplicationFolder(dir);
    }
    return g_folder;
}

void setApplicationFolder(const QString &folder)
{
    g_folder = QDir::fromNativeSeparators(folder);
    if (!g_folder.endsWith(QLatin1Char('/')))
        g_folder += QLatin1Char('/');
}

Session &session()
{
    static Session s;
    return s;
}

} // namespace kx
