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

struct RunResult
{
    int code;
    QString out;
    QString err;
};

RunResult runTool(const QStringList &args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = kx::kxdb::runKxdb(args, o, e);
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
        fillSample(db.path(), 500);
    }
    QString inFolder(const char *name) const
    {
        return QDir(db.folder()).filePath(QString::fromLatin1(name));
    }
    TempDatabase db;
};

} // namespace

TEST_F(KxdbBackupTest, BackupThenRestoreOverChangedDatabase)
{
    const RunResult backup = runTool({QStringLiteral("backup"), db.path()});
    ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
    const QString fbk = inFolder("plant.fbk");
    EXPECT_TRUE(QFileInfo(fbk).isFile());
    EXPECT_GT(backup.out.count(QStringLiteral("gbak:")), 10);
    EXPECT_TRUE(backup.out.contains(fbk));
    const QString atBackup = fingerprint(db.path(), kTables);

    // A named backup file, then damage the data and bring it back.
    const QString named = inFolder("weekly.fbk");
    ASSERT_EQ(runTool({QStringLiteral("backup"), db.path(), named}).code, 0);
    EXPECT_TRUE(QFileInfo(named).isFile());
    {
        Database d;
        d.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        Transaction tr(d, Transaction::Mode::ReadWrite);
        tr.start();
        d.executeImmediate(tr, QStringLiteral("DELETE FROM SAMPLE"));
        tr.commit();
    }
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
    writeTruncated(fbk, bad, QFileInfo(fbk).size() / 2);
    const QByteArray before = fileBytes(db.path());

    const RunResult r = runTool({QStringLiteral("restore"), bad, db.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kxdb restore: "))) << r.err.toStdString();
    EXPECT_TRUE(fileBytes(db.path()) == before);
    EXPECT_EQ(filesIn(db.folder()),
              (QStringList {QStringLiteral("bad.fbk"), QStringLiteral("plant.fbk"),
                            QStringLiteral("plant.fdb")}));
}

TEST(KxdbBackupUsage, WrongArgumentCounts)
{
    const QStringList cases[] = {
        {QStringLiteral("backup")},
        {QStringLiteral("backup"), QStringLiteral("a.fdb"), QStringLiteral("a.fbk"),
         QStringLiteral("extra")},
        {QStringLiteral("restore")},
        {QStringLiteral("restore"), QStringLiteral("a.fbk")},
        {QStringLiteral("restore"), QStringLiteral("a.fbk"), QStringLiteral("a.fdb"),
         QStringLiteral("extra")},
    };
    for (const QStringList &args : cases) {
        const RunResult r = runTool(args);
        EXPECT_EQ(r.code, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage:")));
    }
}
