// Where the program keeps its files (beside itself or in the user's data folder) and how a user
// data folder is filled on first start.
#include "app/datafolder.h"
#include "app/startup.h"
#include "data/appglobals.h"
#include "data/fbclient.h"
#include "data/schemainstaller.h"
#include "tests/support/tempdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;
using kx::test::TempDatabase;

namespace {

// A file that can't be opened reads as empty, so a comparison with it fails instead of stopping
// the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A fatal assertion here ends only writeFile, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(data);
}

// The delivered pictures; failure messages are expected in this same order.
const QStringList kPictures
    = {QStringLiteral("main.jpg"), QStringLiteral("wostep3.jpg"), QStringLiteral("wostep4.jpg")};

} // namespace

TEST(DataFolder, TheRuleDecidesBetweenTheProgramFolderAndTheUserDataFolder)
{
    const QString home = QStringLiteral("/home/ann/.local/share/Fabrion Kx");
    const QString share = QStringLiteral("/usr/share/fabrionkx");
    struct Case
    {
        const char *name;
        DataFolderFacts facts;
        DataFolderChoice expected;
    };
    // Facts are the program folder, whether it is writable, the delivered folder and the user data
    // folder. A writable program folder with no delivered files stays put and prepares nothing.
    // Delivered files send data to the user folder even when the program folder is writable.
    // Read-only with none delivered takes pictures from the program folder and has no schema
    // source. With no user folder the program folder is used unprepared.
    const Case cases[] = {
        {"run from the build folder",
         {QStringLiteral("/src/build/bin"), true, {}, home},
         {QStringLiteral("/src/build/bin/"), false, {}, {}}},
        {"installed",
         {QStringLiteral("/usr/bin"), false, share, home},
         {home + QLatin1Char('/'), true, share + QStringLiteral("/pictures/"),
          share + QStringLiteral("/schema/")}},
        {"installed and run by an administrator who may write to the program folder",
         {QStringLiteral("/usr/bin"), true, share, home},
         {home + QLatin1Char('/'), true, share + QStringLiteral("/pictures/"),
          share + QStringLiteral("/schema/")}},
        {"a read-only copy of the build folder",
         {QStringLiteral("/opt/kx"), false, {}, home},
         {home + QLatin1Char('/'), true, QStringLiteral("/opt/kx/"), {}}},
        {"no user data folder",
         {QStringLiteral("/usr/bin"), false, share, {}},
         {QStringLiteral("/usr/bin/"), false, {}, {}}},
    };
    for (const Case &c : cases) {
        const DataFolderChoice got = chooseDataFolder(c.facts);
        EXPECT_EQ(got.folder, c.expected.folder) << c.name;
        EXPECT_EQ(got.prepare, c.expected.prepare) << c.name;
        EXPECT_EQ(got.picturesFrom, c.expected.picturesFrom) << c.name;
        EXPECT_EQ(got.schemaFrom, c.expected.schemaFrom) << c.name;
    }
}

TEST(DataFolder, AnInstallationIsKnownByTheDeliveredFilesBesideTheProgramFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("usr/share/fabrionkx")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("build/bin")));

    // The delivered folder is found at ../share/fabrionkx from usr/bin. build/bin has none, and
    // the temporary tree is writable.
    const DataFolderFacts installed
        = probeDataFolderFacts(root.filePath(QStringLiteral("usr/bin")));
    EXPECT_EQ(installed.deliveredFolder, root.filePath(QStringLiteral("usr/share/fabrionkx")));
    const DataFolderFacts build = probeDataFolderFacts(root.filePath(QStringLiteral("build/bin")));
    EXPECT_TRUE(build.deliveredFolder.isEmpty());
    EXPECT_TRUE(build.programFolderWritable);
}

class PrepareDataFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(delivered.isValid() && home.isValid());
        QDir(delivered.path()).mkpath(QStringLiteral("pictures"));
        for (const QString &p : kPictures)
            writeFile(delivered.filePath(QStringLiteral("pictures/") + p),
                      "delivered " + p.toUtf8());
        // The folder ends in '/' because inData() appends names to it directly.
        choice.folder = home.filePath(QStringLiteral(".local/share/Fabrion Kx/"));
        choice.prepare = true;
        choice.picturesFrom = delivered.filePath(QStringLiteral("pictures/"));
        choice.schemaFrom = TempDatabase::sourceDir() + QStringLiteral("/data/schema/");
    }
    QString inData(const QString &name) const { return choice.folder + name; }

    QTemporaryDir delivered;
    QTemporaryDir home;
    DataFolderChoice choice;
};

TEST_F(PrepareDataFolder, FirstStartMakesTheFolderPicturesAndTheDefaultDatabase)
{
    // An empty list means no failures. Preparing also makes choice.folder the application folder
    // and creates kx.fdb at the newest schema version.
    EXPECT_EQ(prepareDataFolder(choice), QStringList());

    EXPECT_EQ(applicationFolder(), choice.folder);
    for (const QString &p : kPictures)
        EXPECT_EQ(readFile(inData(p)), "delivered " + p.toUtf8()) << qPrintable(p);
    Database db;
    db.attach(inData(QStringLiteral("kx.fdb")), Startup::startupUser(), Startup::startupPassword());
    EXPECT_EQ(SchemaInstaller::schemaVersion(db),
              SchemaInstaller(choice.schemaFrom).latestVersion());
    db.detach();
    // Start-up then names that database in the settings file, as it does beside the program.
    EXPECT_EQ(Startup::resolveDataSource(), inData(QStringLiteral("kx.fdb")));
}

TEST_F(PrepareDataFolder, LaterStartsReplaceNothing)
{
    ASSERT_TRUE(QDir().mkpath(choice.folder));
    // Files already in the folder stand for a later start: prepare must keep them and copy only
    // what is missing, such as wostep3.jpg.
    writeFile(inData(QStringLiteral("main.jpg")), "the user's own picture");
    writeFile(inData(QStringLiteral("kx.fdb")), "the user's data");

    EXPECT_EQ(prepareDataFolder(choice), QStringList());

    EXPECT_EQ(readFile(inData(QStringLiteral("main.jpg"))), "the user's own picture");
    EXPECT_EQ(readFile(inData(QStringLiteral("kx.fdb"))), "the user's data");
    EXPECT_EQ(readFile(inData(QStringLiteral("wostep3.jpg"))), "delivered wostep3.jpg");
}

TEST_F(PrepareDataFolder, AnotherDataSourceGetsNoDatabaseAndMissingPicturesAreReported)
{
    ASSERT_TRUE(QDir().mkpath(choice.folder));
    setApplicationFolder(choice.folder);
    // A data source that names a server database means that no local kx.fdb may be created.
    ASSERT_TRUE(settings::writeDataSource(QStringLiteral("server:/srv/kx/kx.fdb")));
    // A pictures folder that doesn't exist makes every copy fail, which gives one failure per
    // picture, each naming its file.
    choice.picturesFrom = home.filePath(QStringLiteral("nowhere/"));

    const QStringList failures = prepareDataFolder(choice);

    ASSERT_EQ(failures.size(), kPictures.size());
    for (int i = 0; i < kPictures.size(); ++i)
        EXPECT_TRUE(failures.at(i).contains(kPictures.at(i))) << qPrintable(failures.at(i));
    EXPECT_FALSE(QFileInfo::exists(inData(QStringLiteral("kx.fdb"))));
}
