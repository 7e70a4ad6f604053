// kxdb backup and kxdb restore: the same backup and restore for scheduled runs, without the
// program.
#include "data/fbclient.h"
#include "data/kxdb/kxdbcommand.h"
#include "tests/maintenance/backupfixture.h"
#include "tests/support/tempdatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace kx;
using namespace kx::test;

namespace {

// Holds kxdb's exit code and everything it wrote to its output and error streams.
struct RunResult
{
    int code;
    QString out;
    QString err;
};

// Runs kxdb in-process, with both streams writing into strings.
RunResult runTool(const QStringList &args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = kx::kxdb::runKxdb(args, o, e);
    // QTextStream buffers its output, so both streams are flushed before the strings are copied
    // into the result.
    o.flush();
    e.flush();
    return {code, out, err};
}

const QStringList kTables = {QStringLiteral("SAMPLE")};

class KxdbBackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.createEmpty(QStringLiteral("plant.fdb"));
        // 500 rows give a backup large enough to be cut in half and to fail part way under
        // FileSizeLimit.
        fillSample(db.path(), 500);
    }
    // Builds a path inside the temporary database's folder.
    QString inFolder(const char *name) const
    {
        return QDir(db.folder()).filePath(QString::fromLatin1(name));
    }
    // Runs one SQL statement in its own committed transaction on a separate connection.
    void exec(const QString &sql)
    {
        Database d;
        d.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        Transaction tr(d, Transaction::Mode::ReadWrite);
        tr.start();
        d.executeImmediate(tr, sql);
        tr.commit();
    }
    TempDatabase db;
};

} // namespace

TEST_F(KxdbBackupTest, BackupThenRestoreOverChangedDatabase)
{
    // With only the database given, the backup goes to plant.fbk beside it. The output carries
    // more than ten service lines and names that file.
    const RunResult backup = runTool({QStringLiteral("backup"), db.path()});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    const QString fbk = inFolder("plant.fbk");
    EXPECT_TRUE(QFileInfo(fbk).isFile());
    EXPECT_GT(backup.out.count(QStringLiteral("gbak:")), 10);
    EXPECT_TRUE(backup.out.contains(fbk));
    const QString atBackup = fingerprint(db.path(), kTables);

    // A named backup file, then damage the data and bring it back.
    const QString named = inFolder("weekly.fbk");
    // A third argument names the backup file explicitly.
    ASSERT_EQ(runTool({QStringLiteral("backup"), db.path(), named}).code, 0);
    EXPECT_TRUE(QFileInfo(named).isFile());
    {
        Database d;
        d.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        Transaction tr(d, Transaction::Mode::ReadWrite);
        tr.start();
        // Emptying SAMPLE makes the restore's effect visible in the fingerprint.
        d.executeImmediate(tr, QStringLiteral("DELETE FROM SAMPLE"));
        tr.commit();
    }
    // Restore takes the backup file first and then the database.
    const RunResult restore = runTool({QStringLiteral("restore"), named, db.path()});
    ASSERT_EQ(restore.code, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.contains(QStringLiteral("replaced by the restored database")));
    EXPECT_EQ(fingerprint(db.path(), kTables), atBackup);
}

TEST_F(KxdbBackupTest, DamagedBackupFailsAndKeepsDatabase)
{
    ASSERT_EQ(runTool({QStringLiteral("backup"), db.path()}).code, 0);
    const QString fbk = inFolder("plant.fbk");
    const QString bad = inFolder("bad.fbk");
    // The backup is cut to half its size.
    writeTruncated(fbk, bad, QFileInfo(fbk).size() / 2);
    const QByteArray before = fileBytes(db.path());

    const RunResult r = runTool({QStringLiteral("restore"), bad, db.path()});
    // Exit code 1 marks a failed run, as opposed to code 2 for a usage error, and the error text
    // is prefixed with the command name.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kxdb restore: "))) << r.err.toStdString();
    EXPECT_TRUE(fileBytes(db.path()) == before);
    // bad.fbk was made by the test itself. Beyond that, no file appears or goes missing.
    EXPECT_EQ(filesIn(db.folder()),
              (QStringList {QStringLiteral("bad.fbk"), QStringLiteral("plant.fbk"),
                            QStringLiteral("plant.fdb")}));
}

TEST_F(KxdbBackupTest, BackupFailingPartWayKeepsThePreviousBackupByteForByte)
{
    ASSERT_EQ(runTool({QStringLiteral("backup"), db.path()}).code, 0);
    const QString fbk = inFolder("plant.fbk");
    const QByteArray previous = fileBytes(fbk);
    const QStringList filesBefore = filesIn(db.folder());
    // With rows above 250 gone, a successful new backup would differ from the previous one.
    exec(QStringLiteral("DELETE FROM SAMPLE WHERE ID > 250"));

    RunResult r;
    {
        // The disk fills up half way through the new backup. (A connection held open keeps the
        // engine's lock files for the database in place, sized before the limit.)
        Database held;
        held.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        // The limit is half the size of the previous backup.
        FileSizeLimit full(previous.size() / 2);
        r = runTool({QStringLiteral("backup"), db.path()});
    }
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kxdb backup: "))) << r.err.toStdString();
    // The output shows the service reached the table data before the write failed, and there is no
    // "written to" line.
    EXPECT_TRUE(r.out.contains(QStringLiteral("writing data for table SAMPLE")))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("written to")));
    EXPECT_TRUE(fileBytes(fbk) == previous) << "the previous backup was changed";
    EXPECT_EQ(filesIn(db.folder()), filesBefore); // nothing half-written left behind

    // The database itself as the backup file is refused before anything is written.
    const QByteArray database = fileBytes(db.path());
    // The database path passed as the backup file must be refused, and the database must stay byte
    // for byte the same.
    r = runTool({QStringLiteral("backup"), db.path(), db.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("is the database itself"))) << r.err.toStdString();
    EXPECT_TRUE(fileBytes(db.path()) == database);

    // With room again the next backup replaces the previous one.
    ASSERT_EQ(runTool({QStringLiteral("backup"), db.path()}).code, 0);
    // This backup works and reflects the deleted rows, so its bytes differ from the previous
    // backup.
    EXPECT_FALSE(fileBytes(fbk) == previous);
    EXPECT_EQ(filesIn(db.folder()), filesBefore);
}

TEST_F(KxdbBackupTest, KeepRotatesTheLastBackupsUnderNumberedNames)
{
    const QString fbk = inFolder("plant.fbk");
    QList<QByteArray> made; // oldest first
    RunResult r;
    for (int run = 0; run < 4; ++run) {
        // Each run deletes more rows (above 500, 400, 300, then 200), so the four backups all
        // differ. made[0] is the oldest.
        exec(QStringLiteral("DELETE FROM SAMPLE WHERE ID > %1").arg(500 - 100 * run));
        r = runTool(
            {QStringLiteral("backup"), db.path(), QStringLiteral("--keep"), QStringLiteral("3")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        made << fileBytes(fbk);
    }
    // --keep 3 keeps the newest file under the plain name plus two numbered ones. The lower number
    // is the newer backup.
    EXPECT_EQ(filesIn(db.folder()),
              (QStringList {QStringLiteral("plant.1.fbk"), QStringLiteral("plant.2.fbk"),
                            QStringLiteral("plant.fbk"), QStringLiteral("plant.fdb")}));
    EXPECT_TRUE(fileBytes(fbk) == made[3]);
    EXPECT_TRUE(fileBytes(inFolder("plant.1.fbk")) == made[2]);
    EXPECT_TRUE(fileBytes(inFolder("plant.2.fbk")) == made[1]); // made[0] was dropped
    // The output names the numbered file the oldest kept backup moved to.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Kept older backup ") + inFolder("plant.2.fbk")));

    // A run that fails part way leaves all three where and as they were.
    {
        Database held;
        held.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        // The failing run is given half the size of the newest backup.
        FileSizeLimit full(made[3].size() / 2);
        r = runTool(
            {QStringLiteral("backup"), db.path(), QStringLiteral("--keep"), QStringLiteral("3")});
    }
    EXPECT_EQ(r.code, 1);
    // Still four files: the three backups and the database, each unchanged below.
    EXPECT_EQ(filesIn(db.folder()).size(), 4);
    EXPECT_TRUE(fileBytes(fbk) == made[3]);
    EXPECT_TRUE(fileBytes(inFolder("plant.1.fbk")) == made[2]);
    EXPECT_TRUE(fileBytes(inFolder("plant.2.fbk")) == made[1]);

    // A named backup file has numbered names of its own; --keep 1 (the default) replaces the
    // newest and leaves numbered files alone.
    const QString weekly = inFolder("weekly.fbk");
    // Two runs with --keep 2 leave weekly.fbk plus weekly.1.fbk.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(runTool({QStringLiteral("backup"), db.path(), weekly, QStringLiteral("--keep"),
                           QStringLiteral("2")})
                      .code,
                  0);
    EXPECT_TRUE(QFileInfo::exists(inFolder("weekly.1.fbk")));
    // --keep 1 only replaces weekly.fbk, so weekly.1.fbk from the earlier runs stays.
    ASSERT_EQ(runTool({QStringLiteral("backup"), db.path(), weekly, QStringLiteral("--keep"),
                       QStringLiteral("1")})
                  .code,
              0);
    EXPECT_EQ(filesIn(db.folder()).filter(QStringLiteral("weekly")),
              (QStringList {QStringLiteral("weekly.1.fbk"), QStringLiteral("weekly.fbk")}));
}

TEST(KxdbBackupUsage, WrongArgumentCounts)
{
    // The cases: too few or too many arguments, a --keep of 0, a non-numeric --keep, --keep
    // without a value, and --keep on restore.
    const QStringList cases[] = {
        {QStringLiteral("backup")},
        {QStringLiteral("backup"), QStringLiteral("a.fdb"), QStringLiteral("a.fbk"),
         QStringLiteral("extra")},
        {QStringLiteral("restore")},
        {QStringLiteral("restore"), QStringLiteral("a.fbk")},
        {QStringLiteral("restore"), QStringLiteral("a.fbk"), QStringLiteral("a.fdb"),
         QStringLiteral("extra")},
        {QStringLiteral("backup"), QStringLiteral("a.fdb"), QStringLiteral("--keep"),
         QStringLiteral("0")},
        {QStringLiteral("backup"), QStringLiteral("a.fdb"), QStringLiteral("--keep"),
         QStringLiteral("two")},
        {QStringLiteral("backup"), QStringLiteral("a.fdb"), QStringLiteral("--keep")},
        {QStringLiteral("restore"), QStringLiteral("a.fbk"), QStringLiteral("a.fdb"),
         QStringLiteral("--keep"), QStringLiteral("2")},
    };
    for (const QStringList &args : cases) {
        const RunResult r = runTool(args);
        // Every misuse exits with code 2 and prints the usage text on the error stream.
        EXPECT_EQ(r.code, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage:")));
    }
}
