// Backup and restore through the services interface against real database files.
#include "data/fbservice.h"
#include "tests/maintenance/backupfixture.h"
#include "tests/support/tempdatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>

#include <stdexcept>

using namespace kx;
using namespace kx::test;

namespace {

// These are the tables compared by fingerprint.
const QStringList kTables = {QStringLiteral("SAMPLE")};

ServiceCredentials creds()
{
    return {TempDatabase::user(), TempDatabase::password()};
}

// Each case gives a data source string and the expected parse results: whether it is remote, the
// path part, and the service manager name.
struct LocationCase
{
    const char *dataSource;
    bool remote;
    const char *path;
    const char *serviceManager;
};

} // namespace

TEST(DataSourceLocation, LocalFilesAndServers)
{
    // The cases cover local paths, including a drive letter and a colon inside a Unix path, and
    // remote forms with a host, a host/port, a bracketed IPv6 address and an inet URL.
    const LocationCase cases[] = {
        {"/data/kx.fdb", false, "/data/kx.fdb", "service_mgr"},
        {"kx.fdb", false, "kx.fdb", "service_mgr"},
        {"./db/kx.fdb", false, "./db/kx.fdb", "service_mgr"},
        {"C:\\Kx\\kx.fdb", false, "C:\\Kx\\kx.fdb", "service_mgr"},
        {"/tmp/a:b/kx.fdb", false, "/tmp/a:b/kx.fdb", "service_mgr"},
        {"server:/data/kx.fdb", true, "/data/kx.fdb", "server:service_mgr"},
        {"server/3051:C:\\Kx\\kx.fdb", true, "C:\\Kx\\kx.fdb", "server/3051:service_mgr"},
        {"localhost:kx", true, "kx", "localhost:service_mgr"},
        {"[::1]:/data/kx.fdb", true, "/data/kx.fdb", "[::1]:service_mgr"},
        {"inet://server:3050//data/kx.fdb", true, "/data/kx.fdb", "inet://server:3050/service_mgr"},
    };
    for (const LocationCase &c : cases) {
        SCOPED_TRACE(c.dataSource);
        const DataSourceLocation loc = DataSourceLocation::parse(QString::fromUtf8(c.dataSource));
        EXPECT_EQ(loc.isRemote(), c.remote);
        EXPECT_EQ(loc.path, QString::fromUtf8(c.path));
        EXPECT_EQ(loc.serviceManager(), QString::fromUtf8(c.serviceManager));
        // Rebuilding the data source from the parsed path must give back the exact input, so
        // parsing loses nothing.
        EXPECT_EQ(loc.dataSourceOf(loc.path), QString::fromUtf8(c.dataSource));
    }
    const DataSourceLocation server = DataSourceLocation::parse(QStringLiteral("srv:/d/kx.fdb"));
    // onServer strips the host prefix from a remote file name and leaves a bare path as it is.
    EXPECT_EQ(server.onServer(QStringLiteral("srv:/d/kx.fbk")), QStringLiteral("/d/kx.fbk"));
    EXPECT_EQ(server.onServer(QStringLiteral("/d/kx.fbk")), QStringLiteral("/d/kx.fbk"));
}

TEST(BackupFileName, LastThreeCharactersBecomeFbk)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/data/kx.fdb", "/data/kx.fbk"},
        {"KX.FDB", "KX.fbk"},
        {"C:\\Kx\\kx.gdb", "C:\\Kx\\kx.fbk"},
        {"server:/data/kx.fdb", "server:/data/kx.fbk"},
        // No three-letter extension: the backup gets its own instead of eating the name.
        {"/data/production", "/data/production.fbk"},
        {"/data.old/kx", "/data.old/kx.fbk"},
        // A database that is itself called *.fbk must never be its own backup.
        {"/data/kx.fbk", "/data/kx.fbk.fbk"},
        {"/data/kx.FBK", "/data/kx.FBK.fbk"},
    };
    for (const auto &[db, backup] : cases)
        EXPECT_EQ(FbService::backupFileName(QString::fromUtf8(db)), QString::fromUtf8(backup))
            << db;
}

class FbServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.createEmpty(QStringLiteral("x.fdb"));
        // With 3000 rows the backup is big enough for the size check below and gives the service
        // many lines to report.
        fillSample(db.path(), 3000);
        backupFile = FbService::backupFileName(db.path());
    }

    // Runs a backup to the default file name and returns every line passed to the handler, in
    // order.
    QStringList backup()
    {
        QStringList lines;
        FbService::backup(db.path(), backupFile, creds(),
                          [&lines](const QString &l) { lines << l; });
        return lines;
    }

    // Changes the data after the backup so that a restore is visible.
    void changeData()
    {
        Database d;
        d.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        Transaction tr(d, Transaction::Mode::ReadWrite);
        tr.start();
        // Rows 2501 to 3000 are deleted and rows 1 to 9 are renamed, so the fingerprint differs
        // from the one at backup time.
        d.executeImmediate(tr, QStringLiteral("DELETE FROM SAMPLE WHERE ID > 2500"));
        d.executeImmediate(tr, QStringLiteral("UPDATE SAMPLE SET NAME = 'changed' WHERE ID < 10"));
        tr.commit();
        d.detach();
    }

    TempDatabase db;
    QString backupFile;
};

TEST_F(FbServiceTest, BackupWritesFbkBesideDatabaseLineByLine)
{
    // A stale file of that name is overwritten.
    {
        QFile stale(backupFile);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("not a backup");
    }
    const QStringList lines = backup();
    EXPECT_EQ(QFileInfo(backupFile).fileName(), QStringLiteral("x.fbk"));
    EXPECT_EQ(QFileInfo(backupFile).absolutePath(), QFileInfo(db.path()).absolutePath());
    // The size check also shows that the 12-byte stale file was replaced.
    EXPECT_GT(QFileInfo(backupFile).size(), 100000);
    ASSERT_GT(lines.size(), 10);
    EXPECT_TRUE(lines.filter(QStringLiteral("SAMPLE")).size() > 0)
        << lines.join(u'\n').toStdString();
    // Each handler call carries exactly one line, without a line break or trailing space.
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(u'\n'));
        EXPECT_FALSE(line.endsWith(u' '));
    }

    // The backup restores to the data it was taken from.
    const QString copy = QDir(db.folder()).filePath(QStringLiteral("copy.fdb"));
    // CreateNew restores into the new file copy.fdb. The empty handler means no progress lines are
    // collected.
    FbService::restore(backupFile, copy, FbService::RestoreMode::CreateNew, creds(), {});
    EXPECT_EQ(fingerprint(copy, kTables), fingerprint(db.path(), kTables));
}

TEST_F(FbServiceTest, BackupOfMissingDatabaseFailsWithServiceText)
{
    const QString missing = QDir(db.folder()).filePath(QStringLiteral("missing.fdb"));
    try {
        // The error must be a DbError whose message names the missing file. An exception of any
        // other type would escape the test.
        FbService::backup(missing, FbService::backupFileName(missing), creds(), {});
        FAIL() << "backup of a missing database succeeded";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.fdb"))) << e.what();
    }
}

TEST_F(FbServiceTest, SafeRestoreReplacesDatabaseAndLeavesNoFilesBehind)
{
    backup();
    const QString atBackup = fingerprint(db.path(), kTables);
    changeData();
    ASSERT_NE(fingerprint(db.path(), kTables), atBackup);

    QStringList lines;
    const RestoreResult result
        = restoreSafely(backupFile, db.path(), creds(), [&lines](const QString &l) { lines << l; });
    // replacedDatabase and restoredTo report that the restore went to the requested path.
    EXPECT_TRUE(result.replacedDatabase);
    EXPECT_EQ(result.restoredTo, db.path());
    EXPECT_FALSE(result.notes.isEmpty());
    EXPECT_GT(lines.size(), 10);
    EXPECT_EQ(fingerprint(db.path(), kTables), atBackup);
    // Only the database and its backup remain, so no temporary file from the safe restore is left
    // behind.
    EXPECT_EQ(filesIn(db.folder()),
              (QStringList {QStringLiteral("x.fbk"), QStringLiteral("x.fdb")}));
}

TEST_F(FbServiceTest, SafeRestoreCreatesMissingDatabase)
{
    backup();
    const QString fresh = QDir(db.folder()).filePath(QStringLiteral("fresh.fdb"));
    // The target does not exist yet, and it still counts as replaced.
    const RestoreResult result = restoreSafely(backupFile, fresh, creds(), {});
    EXPECT_TRUE(result.replacedDatabase);
    EXPECT_EQ(fingerprint(fresh, kTables), fingerprint(db.path(), kTables));
}

TEST_F(FbServiceTest, DamagedBackupLeavesDatabaseByteForByte)
{
    backup();
    changeData();
    const QByteArray before = fileBytes(db.path());
    const QStringList filesBefore = filesIn(db.folder());
    // The size taken here is the base for the cut points below.
    const qint64 size = QFileInfo(backupFile).size();

    struct Damage
    {
        const char *name;
        qint64 keep; // bytes kept of the backup; -1 for a file that is no backup at all
    };
    // A cut in the data is the dangerous one: the service ends without an error and leaves a
    // database that holds part of the rows.
    const Damage damages[] = {{"cut in the data", size / 2},
                              {"cut late in the data", size * 9 / 10},
                              {"header only", 40},
                              {"not a backup", -1}};
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        const QString bad = QDir(db.folder()).filePath(QStringLiteral("bad.fbk"));
        // For keep >= 0 the damage is a cut copy of the real backup. For -1 it is 5000 'z' bytes.
        if (d.keep >= 0) {
            writeTruncated(backupFile, bad, d.keep);
        } else {
            QFile f(bad);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, 'z'));
        }
        QString error;
        try {
            restoreSafely(bad, db.path(), creds(), {});
        } catch (const DbError &e) {
            error = e.message();
        }
        // Every kind of damage must be reported as a DbError with text. A silent "success" would
        // leave error empty.
        EXPECT_FALSE(error.isEmpty());
        QFile::remove(bad);
        // After each attempt the database must be identical byte for byte, and no file may be
        // added or left behind.
        EXPECT_EQ(fileBytes(db.path()), before);
        EXPECT_EQ(filesIn(db.folder()), filesBefore);
    }
}

TEST_F(FbServiceTest, SafeRestoreRefusesDatabaseInUse)
{
    backup();
    changeData();
    const QString changed = fingerprint(db.path(), kTables);
    const QStringList filesBefore = filesIn(db.folder());
    {
        Database other;
        // This second attachment keeps the database in use, so restoreSafely must refuse with a
        // message containing "in use".
        other.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        try {
            restoreSafely(backupFile, db.path(), creds(), {});
            FAIL() << "restored over a database in use";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("in use"))) << e.what();
        }
        other.detach();
    }
    // After the refusal, the data still holds the changes and the folder is unchanged.
    EXPECT_EQ(fingerprint(db.path(), kTables), changed);
    EXPECT_EQ(filesIn(db.folder()), filesBefore);
}

TEST_F(FbServiceTest, FailingLineHandlerStillFinishesTheService)
{
    // The handler's exception comes out only after the service has been read to its end: a
    // service left running would hang the client at exit.
    int calls = 0;
    const auto throwing = [&calls](const QString &) {
        ++calls;
        throw std::runtime_error("display gone");
    };
    EXPECT_THROW(FbService::backup(db.path(), backupFile, creds(), throwing), std::runtime_error);
    // The handler runs only once. After it throws, no more lines are delivered to it, and the
    // exception comes out of backup.
    EXPECT_EQ(calls, 1);
    // The same throwing handler must also let restoreSafely finish the service before the
    // exception comes out.
    EXPECT_THROW(restoreSafely(backupFile, db.path(), creds(), throwing), std::runtime_error);
    // Nothing was left half-done: the database opens and a new backup runs.
    EXPECT_EQ(filesIn(db.folder()),
              (QStringList {QStringLiteral("x.fbk"), QStringLiteral("x.fdb")}));
    // A backup that works afterwards shows the database is still usable.
    EXPECT_GT(backup().size(), 10);
}
