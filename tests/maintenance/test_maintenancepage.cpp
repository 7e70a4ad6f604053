// The maintenance page against a real database: backup, restore (also of damaged backups),
// SQL scripts, and the order of what the user sees.
#include "data/appglobals.h"
#include "data/fbservice.h"
#include "data/tdm.h"
#include "maintenance/maintenancecommands.h"
#include "maintenance/maintenancepage.h"
#include "tests/maintenance/backupfixture.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

using namespace kx;
using namespace kx::test;

namespace {

// These banners open and close the log of each command. The backup's closing banner comes from
// MaintenanceCommands.
const QString kBackupStarted
    = QStringLiteral("==================== Backup started ====================");
const QString kRestoreStarted
    = QStringLiteral("==================== Restore started ====================");
const QString kRestoreEnded
    = QStringLiteral("==================== Restore ended ====================");

// These tables are compared by fingerprint before and after a restore.
const QStringList kTables = {QStringLiteral("COMPANY"), QStringLiteral("DSDEFINITION"),
                             QStringLiteral("RPTHEADER"), QStringLiteral("USERMAIN")};

// Records what the file dialogs were asked for.
class DialogPrompter : public FakePrompter
{
public:
    // Records the filter and start folder of each open dialog, then returns the answer
    // FakePrompter gives: a queued file, or a cancel when none is queued.
    QString openFile(const QString &title, const QString &filter, const QString &directory) override
    {
        filters << filter;
        directories << directory;
        return FakePrompter::openFile(title, filter, directory);
    }
    QStringList filters;
    QStringList directories;
};

class MaintenancePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application folder is set to the database's folder, which the restore dialog is
        // expected to open in.
        db.createWithSchema(QStringLiteral("x.fdb"));
        setApplicationFolder(db.folder());
        session().dataSourcePath = db.path();
        // The page works on the same Tdm connection that the tests read through.
        ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
        page = std::make_unique<MaintenancePage>(dm);
        // The page is sized and shown, so the toolbar is laid out before positions are compared
        // and screenshots taken.
        page->resize(900, 520);
        page->show();
        backupFile = QDir(db.folder()).filePath(QStringLiteral("x.fbk"));
    }
    // Clears the data source path so that the next test does not see it.
    void TearDown() override { session().dataSourcePath.clear(); }

    QStringList memoLines() const { return page->Memo1->toPlainText().split(u'\n'); }

    // Reads COMPANYNAME from the first fetched row through dm.trRead, then commits, so the next
    // call starts a fresh transaction and sees newer data.
    QString companyName()
    {
        Statement st(dm.MainDB);
        st.prepare(dm.trRead, QStringLiteral("SELECT COMPANYNAME FROM COMPANY"));
        st.open();
        st.fetch();
        const QString name = st.value(0).toString();
        st.close();
        dm.trRead.commit();
        return name;
    }

    // Puts the SQL into the text area and presses Run Script, as a user would.
    void runScript(const QString &sql)
    {
        page->Memo1->setPlainText(sql);
        page->tbRunScriptClick();
    }

    // Closes every dataset, rolls back the three transactions and detaches. The program then holds
    // no connection, so fingerprint and fileBytes see the file as it lies on disk.
    void disconnect()
    {
        for (Dataset *ds : dm.datasets())
            ds->close();
        dm.trRead.rollback();
        dm.trWrite.rollback();
        dm.trTemp.rollback();
        dm.MainDB.detach();
    }

    // The prompter is the first member, so it exists before dm and the page are built.
    DialogPrompter prompter;
    TempDatabase db;
    Tdm dm;
    std::unique_ptr<MaintenancePage> page;
    QString backupFile;
};

} // namespace

TEST_F(MaintenancePageTest, ToolBarAndTextArea)
{
    struct Tool
    {
        QToolButton *button;
        const char *name, *caption, *hint;
    };
    const Tool tools[] = {
        {page->tbOpenScript, "tbOpenScript", "Open SQL Script", "Open SQL file"},
        {page->tbRunScript, "tbRunScript", "Run Script", "Run SQL Scripts"},
        {page->tbBackup, "tbBackup", "Backup DB", "Backup Firebird Database"},
        {page->tbRestore, "tbRestore", "Restore DB", "Restore Firebird Database"},
    };
    // Starting at -1 lets a first button at x = 0 pass.
    int lastX = -1;
    for (const Tool &t : tools) {
        EXPECT_EQ(page->findChild<QToolButton *>(QString::fromLatin1(t.name)), t.button);
        EXPECT_EQ(t.button->text(), QString::fromLatin1(t.caption));
        EXPECT_EQ(t.button->toolTip(), QString::fromLatin1(t.hint));
        EXPECT_GT(t.button->x(), lastX) << t.name; // in this order, left to right
        lastX = t.button->x();
    }
    auto *separator = page->findChild<QWidget *>(QStringLiteral("tbSeparator"));
    ASSERT_NE(separator, nullptr);
    // The separator sits between the script buttons and the database buttons.
    EXPECT_GT(separator->x(), page->tbRunScript->x());
    EXPECT_LT(separator->x(), page->tbBackup->x());
    EXPECT_EQ(page->findChild<QPlainTextEdit *>(QStringLiteral("Memo1")), page->Memo1);
    EXPECT_EQ(page->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(page->Memo1->isReadOnly()); // scripts are corrected in place

    page->Memo1->setPlainText(QStringLiteral("old log"));
    // clearLog empties the text area.
    page->clearLog();
    EXPECT_TRUE(page->Memo1->toPlainText().isEmpty());
}

TEST_F(MaintenancePageTest, BackupWritesFbkBesideDatabaseWithBannersAndServiceLines)
{
    // While the service talks, both service buttons are off and the hourglass shows; each line
    // arrives on its own.
    int updates = 0, updatesWhileBusy = 0;
    // Counts every change of the log, and separately the changes made while both service buttons
    // are off and the wait cursor is set.
    QObject::connect(page->Memo1, &QPlainTextEdit::textChanged, page.get(), [&] {
        ++updates;
        if (!page->tbBackup->isEnabled() && !page->tbRestore->isEnabled()
            && QApplication::overrideCursor()
            && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
            ++updatesWhileBusy;
    });
    // Setting the text fires textChanged itself, so the count is reset afterwards.
    page->Memo1->setPlainText(QStringLiteral("log of an earlier command"));
    updates = 0;

    page->tbBackupClick();

    const QStringList lines = memoLines();
    ASSERT_GT(lines.size(), 15);
    EXPECT_EQ(lines.mid(0, 5),
              (QStringList {QStringLiteral("*** Database file: ***"), db.path(),
                            QStringLiteral("*** Backup file: ***"), backupFile, kBackupStarted}));
    // The service's lines, then where the backup was written and that it finished.
    const QStringList service = lines.mid(5, lines.size() - 7);
    EXPECT_EQ(service.filter(QStringLiteral("gbak:")).size(), service.size());
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList {QStringLiteral("Backup written to ") + backupFile,
                            MaintenanceCommands::backupEndedBanner()}));
    // At least one busy-time update per service line shows that each line is added on its own
    // while the buttons are off.
    EXPECT_GE(updatesWhileBusy, service.size());
    EXPECT_GE(updates, lines.size());

    EXPECT_TRUE(QFileInfo(backupFile).isFile());
    // No dialog or message was shown.
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.shown.join(u'\n').toStdString();
    EXPECT_TRUE(page->tbBackup->isEnabled());
    EXPECT_TRUE(page->tbRestore->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dm.isConnected()); // the database stays open during a backup

    // Screenshots are saved only when KX_SHOT_DIR is set: one of the page as it is, and one after
    // scrolling the log to the top.
    const QString dir = qEnvironmentVariable("KX_SHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(page->grab().save(dir + QStringLiteral("/maintenance-backup.png")));
        page->Memo1->verticalScrollBar()->setValue(0);
        EXPECT_TRUE(page->grab().save(dir + QStringLiteral("/maintenance-backup-top.png")));
    }
}

TEST_F(MaintenancePageTest, BackupFailingPartWayKeepsThePreviousBackupByteForByte)
{
    page->tbBackupClick();
    const QByteArray previous = fileBytes(backupFile);
    const QStringList filesBefore = filesIn(db.folder());
    // The change makes the next backup differ from the one kept in previous.
    runScript(QStringLiteral("UPDATE COMPANY SET COMPANYNAME = 'Changed after backup'"));
    {
        // The disk fills up half way through the new backup.
        FileSizeLimit full(previous.size() / 2);
        page->tbBackupClick();
    }
    // Exactly one error is shown to the user.
    ASSERT_EQ(prompter.errors().size(), 1);
    const QStringList lines = memoLines();
    EXPECT_EQ(lines.at(4), kBackupStarted);
    EXPECT_GT(lines.filter(QStringLiteral("gbak:")).size(), 5);
    EXPECT_EQ(lines.last(),
              QStringLiteral("The backup failed; the previous backup %1 was kept "
                             "as it was.")
                  .arg(backupFile));
    // A failed backup ends with the message about the kept file, not with the closing banner.
    EXPECT_TRUE(lines.filter(MaintenanceCommands::backupEndedBanner()).isEmpty());
    EXPECT_TRUE(fileBytes(backupFile) == previous) << "the previous backup was changed";
    EXPECT_EQ(filesIn(db.folder()), filesBefore);
    EXPECT_TRUE(page->tbBackup->isEnabled());
    EXPECT_TRUE(page->tbRestore->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The connection stays usable and still sees the change made after the first backup.
    EXPECT_EQ(companyName(), QStringLiteral("Changed after backup")); // the database goes on
}

TEST_F(MaintenancePageTest, RestoreBringsBackTheDataAndReconnects)
{
    page->tbBackupClick();
    // The fingerprint is taken with the program disconnected, and then the connection comes back
    // for the script changes.
    disconnect();
    const QString atBackup = fingerprint(db.path(), kTables);
    ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
    runScript(QStringLiteral("UPDATE COMPANY SET COMPANYNAME = 'Changed after backup'"));
    runScript(QStringLiteral("DELETE FROM DSDEFINITION WHERE DSNAME = 'Item'"));
    ASSERT_EQ(companyName(), QStringLiteral("Changed after backup"));

    // The queued file answers the restore's open dialog.
    prompter.files << backupFile;
    page->tbRestoreClick();

    EXPECT_EQ(prompter.errors(), QStringList());
    // The filter is in "description|pattern" form, and the dialog starts in the application folder
    // set in SetUp.
    EXPECT_EQ(prompter.filters, QStringList {QStringLiteral("Firebird Backup File|*.fbk")});
    EXPECT_EQ(prompter.directories, QStringList {applicationFolder()});
    const QStringList lines = memoLines();
    EXPECT_EQ(lines.mid(0, 5),
              (QStringList {QStringLiteral("*** Database file: ***"), db.path(),
                            QStringLiteral("*** Backup file: ***"), backupFile, kRestoreStarted}));
    EXPECT_GT(lines.filter(QStringLiteral("gbak:")).size(), 10);
    EXPECT_EQ(lines.last(), kRestoreEnded);

    // The running program works on the restored database.
    ASSERT_TRUE(dm.isConnected());
    // The connection was reopened on the restored file, so the change made after the backup is
    // gone.
    EXPECT_NE(companyName(), QStringLiteral("Changed after backup"));
    disconnect();
    EXPECT_EQ(fingerprint(db.path(), kTables), atBackup);
    // The restore leaves no temporary files beside the database.
    EXPECT_EQ(filesIn(db.folder()),
              (QStringList {QStringLiteral("x.fbk"), QStringLiteral("x.fdb")}));
    EXPECT_TRUE(page->tbBackup->isEnabled());
    EXPECT_TRUE(page->tbRestore->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MaintenancePageTest, DamagedBackupLeavesDatabaseUntouchedAndReopened)
{
    page->tbBackupClick();
    const QString bad = QDir(db.folder()).filePath(QStringLiteral("bad.fbk"));
    // The damaged copy is half of a real backup.
    writeTruncated(backupFile, bad, QFileInfo(backupFile).size() / 2);

    // The file as it lies on disk once the program has let go of it (the restore closes the
    // connection itself; here it is closed first, so that the bytes can be taken) ...
    disconnect();
    const QString data = fingerprint(db.path(), kTables);
    const QByteArray beforeRestore = fileBytes(db.path());
    const QStringList filesBefore = filesIn(db.folder());

    // ... and as it lies there when the restore has given up, before the reconnect.
    QByteArray atFailure;
    // Takes the file's bytes at the moment the log ends with the failure message. The event-order
    // test below shows this comes before the reconnect.
    QObject::connect(page->Memo1, &QPlainTextEdit::textChanged, page.get(), [&] {
        if (page->Memo1->toPlainText().endsWith(QStringLiteral("The database was left unchanged.")))
            atFailure = fileBytes(db.path());
    });

    prompter.files << bad;
    page->tbRestoreClick();

    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_FALSE(prompter.errors().first().trimmed().isEmpty());
    // An empty atFailure means the failure message never arrived.
    ASSERT_FALSE(atFailure.isEmpty());
    EXPECT_TRUE(atFailure == beforeRestore) << "the database file was changed";
    const QStringList lines = memoLines();
    EXPECT_EQ(lines.at(4), kRestoreStarted);
    EXPECT_EQ(lines.last(), kRestoreEnded);
    // After the failure the program is connected again and can read data.
    EXPECT_TRUE(dm.isConnected());
    EXPECT_FALSE(companyName().isEmpty());
    disconnect();
    EXPECT_EQ(fingerprint(db.path(), kTables), data);
    EXPECT_EQ(filesIn(db.folder()), filesBefore);
    EXPECT_TRUE(page->tbBackup->isEnabled());
    EXPECT_TRUE(page->tbRestore->isEnabled());
}

TEST_F(MaintenancePageTest, CancelledRestoreChangesNothing)
{
    page->tbBackupClick();
    page->Memo1->setPlainText(QStringLiteral("what was there"));
    const QStringList filesBefore = filesIn(db.folder());

    page->tbRestoreClick(); // no file queued: the dialog is cancelled

    // Only the open dialog was shown, and the log was not cleared.
    EXPECT_EQ(prompter.shown, QStringList {QStringLiteral("open: Open")});
    EXPECT_EQ(page->Memo1->toPlainText(), QStringLiteral("what was there"));
    EXPECT_TRUE(dm.isConnected());
    EXPECT_FALSE(companyName().isEmpty());
    EXPECT_EQ(filesIn(db.folder()), filesBefore);
}

// The order the user sees on a failed restore: service lines, the pointer back, the service's
// error, the reconnect, the buttons back, the closing banner.
class RecordingView : public MaintenanceView
{
public:
    // The text is held as a list of lines and joined or split on '\n'.
    QString text() const override { return m_lines.join(u'\n'); }
    void setText(const QString &t) override { m_lines = t.split(u'\n'); }
    void clearText() override
    {
        m_lines.clear();
        events << QStringLiteral("clear");
    }
    // Lines starting with "gbak:", a tab or "Done with" count as service output. A run of such
    // lines becomes a single "service lines" event, and every other line is recorded word for
    // word. For example, a banner followed by three gbak lines gives the banner and one "service
    // lines".
    void appendLine(const QString &line) override
    {
        m_lines << line;
        if (!line.startsWith(QStringLiteral("gbak:")) && !line.startsWith(u'\t')
            && !line.startsWith(QStringLiteral("Done with")))
            events << line;
        else if (events.last() != QStringLiteral("service lines"))
            events << QStringLiteral("service lines");
    }
    // Records each button and cursor change as an event, so its place among the log lines can be
    // checked.
    void setServiceButtonsEnabled(bool on) override
    {
        events << (on ? QStringLiteral("buttons on") : QStringLiteral("buttons off"));
    }
    void setWaitCursor(bool on) override
    {
        events << (on ? QStringLiteral("hourglass") : QStringLiteral("pointer"));
    }
    QStringList events;

private:
    QStringList m_lines;
};

TEST_F(MaintenancePageTest, FailedRestoreStepsInOrder)
{
    page->tbBackupClick();
    const QString bad = QDir(db.folder()).filePath(QStringLiteral("bad.fbk"));
    writeTruncated(backupFile, bad, QFileInfo(backupFile).size() / 2);

    RecordingView view;
    // The commands run against the recording view instead of the page, on the same dm.
    MaintenanceCommands commands(view, dm);
    const QMetaObject::Connection watch
        = QObject::connect(&dm, &Tdm::connectedChanged, &dm, [&](bool on) {
              view.events << (on ? QStringLiteral("connected") : QStringLiteral("not connected"));
          });
    prompter.files << bad;
    // The prompts already shown by the first backup are not counted.
    const qsizetype shownBefore = prompter.shown.size();
    commands.restore();
    QObject::disconnect(watch);

    ASSERT_EQ(prompter.shown.size(), shownBefore + 2); // the dialog and one error
    // In order: the pointer comes back before the reconnect, the buttons come back after it, and
    // the closing banner comes last.
    EXPECT_EQ(
        view.events,
        (QStringList {QStringLiteral("clear"), QStringLiteral("*** Database file: ***"), db.path(),
                      QStringLiteral("*** Backup file: ***"), bad, kRestoreStarted,
                      QStringLiteral("buttons off"), QStringLiteral("hourglass"),
                      QStringLiteral("service lines"),
                      QStringLiteral("The database was left unchanged."), QStringLiteral("pointer"),
                      QStringLiteral("connected"), QStringLiteral("buttons on"), kRestoreEnded}));
}

TEST_F(MaintenancePageTest, OpenScriptLoadsWholeFile)
{
    const QString file = QDir(db.folder()).filePath(QStringLiteral("patch.sql"));
    // The CRLF line ends and non-ASCII text must load whole. The text area then holds LF line ends
    // only.
    const QString script = QStringLiteral("UPDATE COMPANY\r\nSET ADD1 = 'Straße 5: Hof'\r\n");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
    }
    page->Memo1->setPlainText(QStringLiteral("replaced"));
    prompter.files << file;
    page->tbOpenScriptClick();
    // Scripts have their own filter, separate from the backup filter.
    EXPECT_EQ(prompter.filters, QStringList {QStringLiteral("Firebird 1.5 SQL|*.sql")});
    EXPECT_EQ(page->Memo1->toPlainText(),
              QString(script).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // Cancelled: nothing changes; unreadable: the file layer's error.
    page->tbOpenScriptClick();
    EXPECT_TRUE(page->Memo1->toPlainText().startsWith(QStringLiteral("UPDATE COMPANY")));
    // Opening a file that does not exist gives exactly one error, with the file layer's "No such
    // file" text, and the text area keeps the script.
    prompter.files << QDir(db.folder()).filePath(QStringLiteral("gone.sql"));
    page->tbOpenScriptClick();
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.errors().first().contains(QStringLiteral("No such file")))
        << prompter.errors().first().toStdString();
    EXPECT_TRUE(page->Memo1->toPlainText().startsWith(QStringLiteral("UPDATE COMPANY")));
}

TEST_F(MaintenancePageTest, ValidScriptRunsAsOneStatementAndCommits)
{
    // Colons inside the text are not parameters.
    runScript(QStringLiteral("UPDATE COMPANY\nSET COMPANYNAME = 'Open 08:30 :NAME'"));
    EXPECT_EQ(prompter.errors(), QStringList());
    // On success, the text area is replaced by the success message.
    EXPECT_EQ(page->Memo1->toPlainText(), QStringLiteral("Run successfully!"));
    // A separate connection, opened after the program has let go, checks that the update was
    // committed.
    disconnect();
    Database other;
    other.attach(db.path(), TempDatabase::user(), TempDatabase::password());
    Transaction tr(other, Transaction::Mode::ReadOnly);
    tr.start();
    Statement st(other);
    st.prepare(tr, QStringLiteral("SELECT COMPANYNAME FROM COMPANY"));
    st.open();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toString(), QStringLiteral("Open 08:30 :NAME"));
}

TEST_F(MaintenancePageTest, RefusedScriptKeepsTextAndCommitsNothing)
{
    const QString name = companyName();
    const QString scripts[] = {
        // syntax error
        QStringLiteral("UPDATE COMPANY SET COMPANYNAME = 'x' WHER KEYID > 0"),
        // refused while running, once the first row has been changed
        QStringLiteral("UPDATE DSDEFINITION SET KEYID = 5"),
    };
    // The fingerprint is taken while disconnected, and then the program reconnects to run the
    // scripts.
    disconnect();
    const QString data = fingerprint(db.path(), kTables);
    ASSERT_TRUE(dm.ConnectDatabase(db.path(), TempDatabase::user(), TempDatabase::password()));
    for (const QString &script : scripts) {
        SCOPED_TRACE(script.toStdString());
        // Errors are reset for each script, so each must produce exactly one.
        prompter.clear();
        runScript(script);
        ASSERT_EQ(prompter.errors().size(), 1);
        // On failure the script stays in the text area and the committed name is unchanged.
        EXPECT_EQ(page->Memo1->toPlainText(), script);
        EXPECT_EQ(companyName(), name);
    }
    disconnect();
    // Neither failed script changed any compared table.
    EXPECT_EQ(fingerprint(db.path(), kTables), data);
}
