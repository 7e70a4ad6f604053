// kxdb and the schema installer: creating, versioning and upgrading database files.
#include "data/fbclient.h"
#include "data/kxdb/kxdbcommand.h"
#include "data/schemainstaller.h"
#include "tests/support/tempdatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;
using kx::test::TempDatabase;

namespace {

// Exit code plus the text written to the output and error streams during one kxdb run.
struct RunResult
{
    int code;
    QString out;
    QString err;
};

// Runs kxdb in-process on string-backed streams, flushing them so any buffered text reaches out
// and err before they are returned.
RunResult kxdb(const QStringList &args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = kxdb::runKxdb(args, o, e);
    o.flush();
    e.flush();
    return {code, out, err};
}

void writeFile(const QString &path, const QByteArray &text)
{
    // Parent folders are made first, so paths such as "schema/patches/002_x.sql" can be written.
    // An ASSERT failing here returns from this helper only, not from the calling test.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

class KxdbTest : public ::testing::Test
{
protected:
    // A copy of the compiled-in schema scripts on disk, to add patches to. Without the patches
    // it is the base schema alone, version 1, whatever patches the program carries.
    QString schemaCopy(bool withPatches = true)
    {
        // Different folder names let one test hold both a full and a base-only copy.
        const QString dir
            = QDir(m_dir.path())
                  .filePath(withPatches ? QStringLiteral("schema") : QStringLiteral("baseschema"));
        QDirIterator it(SchemaInstaller::defaultSchemaDir(), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            // +1 skips the separator, so ".../patches/002_x.sql" below the default folder becomes
            // "patches/002_x.sql".
            const QString rel = from.mid(SchemaInstaller::defaultSchemaDir().size() + 1);
            if (!withPatches && rel.startsWith(QLatin1String("patches/")))
                continue;
            QFile f(from);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            writeFile(QDir(dir).filePath(rel), f.readAll());
        }
        return dir;
    }
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    // The name of a patch that comes `after` versions after the scripts' latest one.
    static QString patchFile(const QString &schema, int after, const char *name)
    {
        // The number is padded to three digits: with latest version 5 and after 1, this gives
        // "<schema>/patches/006_<name>".
        const int version = SchemaInstaller(schema).latestVersion() + after;
        return QStringLiteral("%1/patches/%2_%3")
            .arg(schema)
            .arg(version, 3, 10, QLatin1Char('0'))
            .arg(QLatin1String(name));
    }

    // QTemporaryDir removes the folder and everything written into it when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

TEST_F(KxdbTest, CreateMakesAVersionedDatabaseAndNeverOverwrites)
{
    const QString path = file(QStringLiteral("kx.fdb"));
    // The default-constructed installer reads the compiled-in scripts.
    const QString latest = QString::number(SchemaInstaller().latestVersion());
    const RunResult created = kxdb({QStringLiteral("create"), path});
    ASSERT_EQ(created.code, kxdb::Ok) << qPrintable(created.err);
    EXPECT_TRUE(created.out.contains(QStringLiteral("at schema version ") + latest));
    // version prints only the number, so trimmed() leaves just the digits.
    EXPECT_EQ(kxdb({QStringLiteral("version"), path}).out.trimmed(), latest);

    // A second create leaves the file alone, data included.
    Database db;
    // Changed data is written first, so the check after the second create can show it was kept.
    db.attach(path, TempDatabase::user(), TempDatabase::password());
    {
        Transaction tr(db, Transaction::Mode::ReadWrite);
        db.executeImmediate(tr, QStringLiteral("UPDATE COMPANY SET COMPANYNAME = 'Kept'"));
        tr.commit();
    }
    db.detach();
    const RunResult again = kxdb({QStringLiteral("create"), path});
    EXPECT_EQ(again.code, kxdb::Failed);
    EXPECT_TRUE(again.err.contains(QStringLiteral("never overwritten"))) << qPrintable(again.err);
    // Reattached only after kxdb has run, so no connection of this test is open during the create.
    db.attach(path, TempDatabase::user(), TempDatabase::password());
    Transaction tr(db, Transaction::Mode::ReadOnly);
    Statement q(db);
    q.prepare(tr, QStringLiteral("SELECT COMPANYNAME FROM COMPANY"));
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Kept"));
    q.close();
    tr.commit();
    db.detach();
}

TEST_F(KxdbTest, UpgradeAppliesNumberedPatchesInOrderAndRecordsTheVersion)
{
    // Base scripts only, so the new file starts at version 1.
    const QString schema = schemaCopy(false);
    const QString path = file(QStringLiteral("old.fdb"));
    ASSERT_EQ(kxdb({QStringLiteral("create"), path, QStringLiteral("--schema"), schema}).code,
              kxdb::Ok);
    // 003 is written before 002, so creation order on disk cannot stand in for the numeric order
    // the output is checked for.
    writeFile(schema + "/patches/003_note_default.sql",
              "UPDATE COMPANY SET NOTE = 'from 3' WHERE NOTE IS NULL;\n");
    // The procedure body uses SET TERM to switch the terminator, so the patch only applies if the
    // installer honours that switch.
    writeFile(schema + "/patches/002_company_note.sql",
              "/* version 2: a note on the company */\n"
              "ALTER TABLE COMPANY ADD NOTE VARCHAR(40);\n"
              "SET TERM ^ ;\n"
              "CREATE PROCEDURE COMPANYNOTE RETURNS (NOTE VARCHAR(40)) AS\n"
              "BEGIN SELECT FIRST 1 NOTE FROM COMPANY INTO :NOTE; SUSPEND; END^\n"
              "SET TERM ; ^\n");

    const RunResult up
        = kxdb({QStringLiteral("upgrade"), path, QStringLiteral("--schema"), schema});
    ASSERT_EQ(up.code, kxdb::Ok) << qPrintable(up.err);
    EXPECT_LT(up.out.indexOf(QStringLiteral("002_company_note.sql")),
              up.out.indexOf(QStringLiteral("003_note_default.sql")));
    EXPECT_EQ(kxdb({QStringLiteral("version"), path}).out.trimmed(), QStringLiteral("3"));

    Database db;
    db.attach(path, TempDatabase::user(), TempDatabase::password());
    {
        Transaction tr(db, Transaction::Mode::ReadOnly);
        Statement q(db);
        q.prepare(tr, QStringLiteral("SELECT NOTE FROM COMPANYNOTE"));
        q.open();
        ASSERT_TRUE(q.fetch());
        // "from 3" shows that 003 ran after 002 had added the column and the procedure that reads
        // it.
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("from 3"));
        q.close();
        Statement h(db);
        h.prepare(tr, QStringLiteral("SELECT VERSION, DESCRIPTION FROM KXSCHEMA ORDER BY VERSION"));
        h.open();
        QStringList history;
        while (h.fetch())
            history << h.value(0).toString() + QLatin1Char(' ') + h.value(1).toString();
        h.close();
        // The base schema is recorded as "base schema" and each patch under its file name, one row
        // per version.
        EXPECT_EQ(
            history,
            QStringList({"1 base schema", "2 002_company_note.sql", "3 003_note_default.sql"}));
    }
    db.detach();

    const RunResult again
        = kxdb({QStringLiteral("upgrade"), path, QStringLiteral("--schema"), schema});
    // A second upgrade with nothing new succeeds and reports the database as up to date.
    EXPECT_EQ(again.code, kxdb::Ok);
    EXPECT_TRUE(again.out.contains(QStringLiteral("up to date"))) << qPrintable(again.out);

    // A database created from the same scripts starts where the upgraded one ended.
    const QString fresh = file(QStringLiteral("fresh.fdb"));
    // A create that takes the patches as well ends at version 3 directly.
    ASSERT_EQ(kxdb({QStringLiteral("create"), fresh, QStringLiteral("--schema"), schema}).code,
              kxdb::Ok);
    EXPECT_EQ(kxdb({QStringLiteral("version"), fresh}).out.trimmed(), QStringLiteral("3"));
}

// What the schema of a database file is made of, one line per object, sorted: tables and
// their columns, indexes, generators, exceptions, procedures, functions and triggers with their
// source text.
QStringList schemaObjects(const QString &path)
{
    // Each query yields one text column per object, with system objects excluded through
    // RDB$SYSTEM_FLAG. Source texts are included, so a differing procedure or trigger body shows
    // up as a differing line.
    const char *const queries[] = {
        "SELECT 'column ' || TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' '"
        " || F.RDB$FIELD_TYPE || ' ' || COALESCE(F.RDB$FIELD_SCALE, 0) || ' '"
        " || COALESCE(F.RDB$FIELD_LENGTH, 0) || ' ' || COALESCE(RF.RDB$NULL_FLAG, 0)"
        " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
        " WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'index ' || TRIM(RDB$INDEX_NAME) || ' on ' || TRIM(RDB$RELATION_NAME)"
        " FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'generator ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS"
        " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'exception ' || TRIM(RDB$EXCEPTION_NAME) || ' ' || RDB$MESSAGE"
        " FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'procedure ' || TRIM(RDB$PROCEDURE_NAME) || ' ' || RDB$PROCEDURE_SOURCE"
        " FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'function ' || TRIM(RDB$FUNCTION_NAME) || ' ' || RDB$FUNCTION_SOURCE"
        " FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT 'trigger ' || TRIM(RDB$TRIGGER_NAME) || ' ' || TRIM(RDB$RELATION_NAME) || ' '"
        " || RDB$TRIGGER_TYPE || ' ' || RDB$TRIGGER_SEQUENCE || ' '"
        " || COALESCE(RDB$TRIGGER_INACTIVE, 0) || ' ' || RDB$TRIGGER_SOURCE"
        " FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    };
    QStringList out;
    Database db;
    db.attach(path, TempDatabase::user(), TempDatabase::password());
    Transaction tr(db, Transaction::Mode::ReadOnly);
    tr.start();
    for (const char *sql : queries) {
        Statement q(db);
        q.prepare(tr, QString::fromLatin1(sql));
        q.open();
        while (q.fetch())
            out << q.value(0).toString();
        q.close();
    }
    tr.commit();
    db.detach();
    // Sorting makes the comparison independent of the order in which the catalogue returns rows.
    out.sort();
    return out;
}

TEST_F(KxdbTest, AnUpgradedDatabaseEqualsANewOne)
{
    const QString old = file(QStringLiteral("old.fdb"));
    // The old file comes from the base scripts alone, so the upgrade below must apply every
    // compiled-in patch.
    ASSERT_EQ(
        kxdb({QStringLiteral("create"), old, QStringLiteral("--schema"), schemaCopy(false)}).code,
        kxdb::Ok);
    ASSERT_EQ(kxdb({QStringLiteral("version"), old}).out.trimmed(), QStringLiteral("1"));
    // Without --schema, upgrade uses the compiled-in scripts, patches included.
    const RunResult up = kxdb({QStringLiteral("upgrade"), old});
    ASSERT_EQ(up.code, kxdb::Ok) << qPrintable(up.err);
    const QString fresh = file(QStringLiteral("fresh.fdb"));
    ASSERT_EQ(kxdb({QStringLiteral("create"), fresh}).code, kxdb::Ok);

    const QString latest = QString::number(SchemaInstaller().latestVersion());
    EXPECT_EQ(kxdb({QStringLiteral("version"), old}).out.trimmed(), latest);
    const QStringList upgraded = schemaObjects(old);
    const QStringList made = schemaObjects(fresh);
    // More than 300 lines shows the queries found the schema at all, so equal sizes cannot come
    // from two empty lists.
    EXPECT_GT(made.size(), 300);
    EXPECT_EQ(upgraded.size(), made.size());
    // Only the first difference is reported; left(200) keeps long source texts readable.
    for (int i = 0; i < std::min(upgraded.size(), made.size()); ++i) {
        if (upgraded[i] != made[i]) {
            ADD_FAILURE() << "upgraded: " << qPrintable(upgraded[i].left(200))
                          << "\nnew:      " << qPrintable(made[i].left(200));
            break;
        }
    }
}

TEST_F(KxdbTest, AFailingPatchNamesItsLineAndLeavesTheVersion)
{
    const QString schema = schemaCopy(false);
    const QString path = file(QStringLiteral("kx.fdb"));
    ASSERT_EQ(kxdb({QStringLiteral("create"), path, QStringLiteral("--schema"), schema}).code,
              kxdb::Ok);
    writeFile(
        schema + "/patches/002_broken.sql",
        "ALTER TABLE COMPANY ADD NOTE VARCHAR(40);\n\nALTER TABLE NOSUCHTABLE ADD X INTEGER;\n");
    const RunResult up
        = kxdb({QStringLiteral("upgrade"), path, QStringLiteral("--schema"), schema});
    EXPECT_EQ(up.code, kxdb::Failed);
    EXPECT_TRUE(up.err.contains(QStringLiteral("002_broken.sql, line 3"))) << qPrintable(up.err);
    // The version stays 1: a failed patch is not recorded.
    EXPECT_EQ(kxdb({QStringLiteral("version"), path}).out.trimmed(), QStringLiteral("1"));
}

// A layout list stores its files as system layouts of titles that have none: a layout someone
// stored is kept, a missing title is not made. A bad line fails the patch before anything is
// stored.
TEST_F(KxdbTest, LayoutListsFillEmptySystemLayouts)
{
    const QString path = file(QStringLiteral("kx.fdb"));
    ASSERT_EQ(kxdb({QStringLiteral("create"), path}).code, kxdb::Ok);
    // Each call attaches and detaches, so no connection of this test is open while kxdb runs.
    auto exec = [&](const QString &sql) {
        Database db;
        db.attach(path, TempDatabase::user(), TempDatabase::password());
        Transaction tr(db, Transaction::Mode::ReadWrite);
        db.executeImmediate(tr, sql);
        tr.commit();
        db.detach();
    };
    // Titles 201 and 203 lose their system layout; 203 then gets a stored one, and title 1300 is
    // removed.
    exec(QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = NULL WHERE KEYID IN (201, 203)"));
    exec(QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = 'mine' WHERE KEYID = 203"));
    exec(QStringLiteral("DELETE FROM RPTHEADER WHERE KEYID = 1300"));

    const QString schema = schemaCopy();
    writeFile(schema + "/layouts/new.fr3", "<kxreport formatVersion=\"1\"/>\n");
    const QString list = patchFile(schema, 1, "layouts.layouts");
    // A list line holds a title and a file separated by spaces or a tab; "#" lines and blank lines
    // are passed over.
    writeFile(list, "# title  layout\n\n201  new.fr3\n203 new.fr3\n1300\tnew.fr3\n");
    const RunResult up
        = kxdb({QStringLiteral("upgrade"), path, QStringLiteral("--schema"), schema});
    ASSERT_EQ(up.code, kxdb::Ok) << qPrintable(up.err);
    EXPECT_EQ(kxdb({QStringLiteral("version"), path}).out.trimmed(),
              QString::number(SchemaInstaller(schema).latestVersion()));

    Database db;
    db.attach(path, TempDatabase::user(), TempDatabase::password());
    {
        Transaction tr(db, Transaction::Mode::ReadOnly);
        Statement q(db);
        q.prepare(tr,
                  QStringLiteral("SELECT KEYID, SYSTEMCONTENT FROM RPTHEADER WHERE KEYID IN "
                                 "(201, 203, 1300) ORDER BY KEYID"));
        q.open();
        QStringList got;
        while (q.fetch())
            got << q.value(0).toString() + QLatin1Char('=')
                    + QString::fromUtf8(q.value(1).toByteArray()).trimmed();
        q.close();
        // 201 gets the layout, 203 keeps "mine", and 1300 is not recreated, so only two rows come
        // back.
        EXPECT_EQ(got, QStringList({"201=<kxreport formatVersion=\"1\"/>", "203=mine"}));
    }
    db.detach();

    // Bad lists: the patch fails naming the list and the line; the version stays.
    const struct
    {
        const char *text;
        const char *message;
    } bad[] = {
        {"201 new.fr3\n203\n", "line 2: a line names a report title and a layout file"},
        {"x201 new.fr3\n", "line 1: a line names a report title"},
        {"201 missing.fr3\n", "line 1: cannot read the layout missing.fr3"},
    };
    for (const auto &b : bad) {
        // The same name is used in every round and removed at its end, so each upgrade meets
        // exactly one bad list.
        const QString badList = patchFile(schema, 1, "bad.layouts");
        writeFile(badList, b.text);
        // 201 is emptied again before each run, so a layout stored by a failed list would show in
        // the final check.
        exec(QStringLiteral("UPDATE RPTHEADER SET SYSTEMCONTENT = NULL WHERE KEYID = 201"));
        const RunResult r
            = kxdb({QStringLiteral("upgrade"), path, QStringLiteral("--schema"), schema});
        EXPECT_EQ(r.code, kxdb::Failed) << b.text;
        EXPECT_TRUE(r.err.contains(QFileInfo(badList).fileName() + QStringLiteral(", ")
                                   + QLatin1String(b.message)))
            << qPrintable(r.err);
        QFile::remove(badList);
    }
    // Read once after all the bad lists have failed.
    db.attach(path, TempDatabase::user(), TempDatabase::password());
    Transaction tr(db, Transaction::Mode::ReadOnly);
    Statement q(db);
    q.prepare(tr, QStringLiteral("SELECT SYSTEMCONTENT FROM RPTHEADER WHERE KEYID = 201"));
    q.open();
    ASSERT_TRUE(q.fetch());
    EXPECT_TRUE(q.value(0).isNull()) << "nothing stored by a failed list";
    q.close();
    tr.commit();
    db.detach();
}

TEST_F(KxdbTest, RefusesWhatItCannotDo)
{
    const QString schema = schemaCopy();
    const QString path = file(QStringLiteral("kx.fdb"));
    struct Case
    {
        const char *name;
        QStringList args;
        int code;
        const char *message;
    };
    // Faulty command lines give Usage; commands that start but cannot finish give Failed.
    const Case cases[] = {
        {"no command", {}, kxdb::Usage, "Usage: kxdb"},
        {"unknown command", {"drop", path}, kxdb::Usage, "unknown command drop"},
        {"missing path", {"create"}, kxdb::Usage, "exactly one database path"},
        {"two paths", {"version", path, path}, kxdb::Usage, "exactly one database path"},
        {"option without value", {"create", path, "--schema"}, kxdb::Usage, "needs a value"},
        {"unknown option", {"create", path, "--force"}, kxdb::Usage, "unknown option --force"},
        {"no database", {"version", file("none.fdb")}, kxdb::Failed, "kxdb version:"},
        {"empty schema folder",
         {"create", path, "--schema", m_dir.path() + "/nothing"},
         kxdb::Failed,
         "No schema scripts"},
    };
    for (const Case &c : cases) {
        const RunResult r = kxdb(c.args);
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message)))
            << c.name << ": " << qPrintable(r.err);
    }
    // None of the cases may leave a file behind, not even a failed create with a valid path.
    EXPECT_FALSE(QFileInfo::exists(path)) << "a failed create leaves no file";

    // A patch numbered 1 does not come after the base version 1, so the create fails, names the
    // file and leaves no database.
    writeFile(schema + "/patches/1_too_low.sql", "SELECT 1 FROM RDB$DATABASE;");
    const RunResult bad
        = kxdb({QStringLiteral("create"), path, QStringLiteral("--schema"), schema});
    EXPECT_EQ(bad.code, kxdb::Failed);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("1_too_low.sql"))) << qPrintable(bad.err);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(KxdbTest, TheBuildDeliveredADatabaseBesideTheProgram)
{
    const QByteArray bin = qgetenv("KX_BIN_DIR");
    // The test runs only when the environment names the program folder and the database has been
    // built there.
    if (bin.isEmpty())
        GTEST_SKIP() << "KX_BIN_DIR is not set";
    const QString delivered = QDir(QString::fromLocal8Bit(bin)).filePath(QStringLiteral("kx.fdb"));
    if (!QFileInfo::exists(delivered))
        GTEST_SKIP() << "the delivered database has not been built";
    // Read it through a copy, so that a program using it is not disturbed.
    const QString copy = file(QStringLiteral("delivered.fdb"));
    ASSERT_TRUE(QFile::copy(delivered, copy));
    // The copy takes the source's permissions, so write access for the owner is added to it before
    // kxdb opens it.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
    EXPECT_GE(kxdb({QStringLiteral("version"), copy}).out.trimmed().toInt(), 1);
}

} // namespace
