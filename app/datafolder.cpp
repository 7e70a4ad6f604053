/*
 * Decides which folder holds the files the program names without a folder, and fills that folder
 * on first use. probeDataFolderFacts reads the machine, and chooseDataFolder turns those facts
 * into a DataFolderChoice without touching the disk. prepareDataFolder then creates the folder,
 * copies missing pictures and creates the default database. setUpApplicationFolder chains the
 * three at start-up, after the lock folder is set and before any database is opened.
 */
#include "app/datafolder.h"

#include "app/startup.h"
#include "data/appglobals.h"
#include "data/fbclient.h"
#include "data/lockfolder.h"
#include "data/schemainstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace kx {

namespace {

// Gives forward slashes and a trailing '/', so callers can append a file name directly: "C:\data"
// becomes "C:/data/", and "/x/" stays as it is.
QString withSlash(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

// The pictures a prepared folder must hold. Each one is copied from picturesFrom only when the
// target is missing.
const char *const kPictures[] = {"main.jpg", "wostep3.jpg", "wostep4.jpg"};

} // namespace

DataFolderChoice chooseDataFolder(const DataFolderFacts &facts)
{
    DataFolderChoice c;
    // An existing delivered share folder is the only sign that the program is installed.
    const bool installed = !facts.deliveredFolder.isEmpty();
    // Only an uninstalled program in a writable folder, or any program without a user data folder,
    // stays in its own folder, with prepare left false. An installed program whose bin folder is
    // writable still goes to the user folder.
    if ((!installed && facts.programFolderWritable) || facts.userDataFolder.isEmpty()) {
        c.folder = withSlash(facts.programFolder);
        return c;
    }
    c.folder = withSlash(facts.userDataFolder);
    c.prepare = true;
    if (installed) {
        c.picturesFrom = withSlash(facts.deliveredFolder) + QStringLiteral("pictures/");
        c.schemaFrom = withSlash(facts.deliveredFolder) + QStringLiteral("schema/");
    } else {
        // A read-only copy of the build folder: the pictures lie beside the program.
        c.picturesFrom = withSlash(facts.programFolder);
    }
    return c;
}

DataFolderFacts probeDataFolderFacts(const QString &programFolder)
{
    DataFolderFacts f;
    f.programFolder = programFolder;
    f.programFolderWritable = QFileInfo(programFolder).isWritable();
    const QString delivered
        = QDir::cleanPath(programFolder + QStringLiteral("/../share/fabrionkx"));
    // cleanPath resolves the "..", so the stored folder is PREFIX/share/fabrionkx and not
    // bin/../share. It is kept only when it is a directory.
    if (QFileInfo(delivered).isDir())
        f.deliveredFolder = delivered;
    // Empty when Qt knows no such location; chooseDataFolder then keeps the program's folder.
    f.userDataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return f;
}

QStringList prepareDataFolder(const DataFolderChoice &choice)
{
    QStringList failures;
    if (!choice.prepare)
        return failures;
    // mkpath also succeeds when the folder already exists. A failure here ends preparation with
    // that single message.
    if (!QDir().mkpath(choice.folder))
        return {QStringLiteral("The folder %1 cannot be created.").arg(choice.folder)};
    // Must come before settings::readDataSource below, which reads the settings file from
    // ApplicationFolder.
    setApplicationFolder(choice.folder);

    for (const char *name : kPictures) {
        const QString target = choice.folder + QString::fromLatin1(name);
        const QString source = choice.picturesFrom + QString::fromLatin1(name);
        if (QFileInfo::exists(target))
            continue;
        QFile in(source);
        // A missing source or a failed copy is recorded, and the loop goes on with the next
        // picture.
        if (!in.copy(target))
            failures << QStringLiteral("%1 cannot be copied to %2: %3")
                            .arg(source, choice.folder, in.errorString());
    }

    // The default database, made only where start-up is going to look for it.
    const QString database = choice.folder + QStringLiteral("kx.fdb");
    const QString configured = settings::readDataSource();
    // A setting that names some other database leaves kx.fdb uncreated. So does a kx.fdb that
    // already exists.
    if ((configured.isEmpty() || configured == database) && !QFileInfo::exists(database)) {
        try {
            // The delivered scripts are the ones built in; those are used when the folder is gone.
            const bool onDisk
                = !choice.schemaFrom.isEmpty() && QFileInfo(choice.schemaFrom).isDir();
            SchemaInstaller installer(onDisk ? choice.schemaFrom
                                             : SchemaInstaller::defaultSchemaDir());
            // Uses the same start-up log-in that Startup::connect uses later for this file.
            installer.createDatabase(database, Startup::startupUser(), Startup::startupPassword());
        } catch (const DbError &e) {
            failures << QStringLiteral("%1 cannot be created: %2").arg(database, e.message());
        } catch (const std::exception &e) {
            failures << QStringLiteral("%1 cannot be created: %2")
                            .arg(database, QString::fromLocal8Bit(e.what()));
        }
    }
    return failures;
}

void setUpApplicationFolder()
{
    useUserLockFolder(); // before the first database is opened, here or in start-up
    const DataFolderChoice choice
        = chooseDataFolder(probeDataFolderFacts(QCoreApplication::applicationDirPath()));
    setApplicationFolder(choice.folder);
    for (const QString &failure : prepareDataFolder(choice))
        qWarning("%s", qPrintable(failure));
}

} // namespace kx
