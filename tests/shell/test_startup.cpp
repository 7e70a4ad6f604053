// Start-up: settings file, data source, pictures, information lines and the settings panel.
#include "app/startup.h"
#include "data/appglobals.h"
#include "data/tdm.h"
#include "shell/navigationpane.h"
#include "shell/tfrmfabrikxmain.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace kx;
using kx::test::FakePrompter;
using kx::test::TempDatabase;

namespace {

// A file that cannot be opened reads as an empty array, so a missing settings file fails a later
// contains() or equality check instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT returns only from this helper, not from the calling test, so the test goes on after a
// failed open.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Each test gets its own temporary folder as the application folder, so the settings file and
// pictures written there are what a main window built later in the test reads; the prompter
// collects the messages the code under test reports.
class StartupTest : public ::testing::Test
{
protected:
    // Runs before any test body, so every window built in a test already looks in the temporary
    // folder.
    void SetUp() override { setApplicationFolder(folder.path()); }
    QString inFolder(const QString &name) const { return folder.filePath(name); }
    void putPictures()
    {
        // One small picture is saved under each of the three names the window loads; without them
        // construction reports a missing picture, as the layout-option test shows.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        for (const char *n : {"main.jpg", "wostep3.jpg", "wostep4.jpg"})
            ASSERT_TRUE(img.save(inFolder(QString::fromLatin1(n)), "JPG"));
    }

    QTemporaryDir folder;
    FakePrompter prompter;
    Tdm dm;
};

} // namespace

// With neither a settings file nor a database, construction writes a settings file naming the
// default source, reports the data-source message and leaves the log-in page up with navigation
// and steps disabled.
TEST_F(StartupTest, NoSettingsAndNoDatabase)
{
    putPictures();
    ViewModuleRegistry modules;
    Tfrmfabrikxmain w(modules);
    const QString expectedPath = applicationFolder() + QStringLiteral("kx.fdb");
    EXPECT_TRUE(readFile(inFolder(QStringLiteral("Fabrionbliv.ini")))
                    .contains(("[FabrionKx]\ncbDS_Text=" + expectedPath).toUtf8()));
    EXPECT_EQ(w.cbDS->currentText(), expectedPath);
    EXPECT_EQ(prompter.errors(), QStringList {Tdm::dataSourceMessage()});
    EXPECT_FALSE(w.connected());
    EXPECT_EQ(w.pcMain->currentIndex(), 0);
    EXPECT_FALSE(w.navigation->isEnabled());
    EXPECT_FALSE(w.stepPanel->isEnabled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fabrion Kx - Home"));
    // These counts match the line lists checked in the StartupInfo tests: six system lines, three
    // version lines.
    EXPECT_EQ(w.lbSysInfo->count(), 6);
    EXPECT_EQ(w.lbVersion->count(), 3);

    // A log-in attempt fails with the database's error, then the access-denied text.
    prompter.clear();
    w.edUserId->setText(QStringLiteral("ADMIN"));
    w.edPassword->setText(QStringLiteral("KXADMIN"));
    EXPECT_FALSE(w.edPasswordButtonClick());
    const QStringList errors = prompter.errors();
    // The first error is the database's own text, which is not compared; only its position before
    // the access-denied text is fixed.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[1], Tfrmfabrikxmain::accessDeniedMessage());
    EXPECT_EQ(w.pcMain->currentIndex(), 0);
}

TEST_F(StartupTest, FullPathElsewhereIsOpenedAndNothingWritten)
{
    putPictures();
    TempDatabase other; // another folder
    other.createEmpty(QStringLiteral("elsewhere.fdb"));
    // The data source sits under [FabrionKx] and the layout option under [Software\FabrionKx].
    const QByteArray ini = "[FabrionKx]\ncbDS_Text=" + other.path().toUtf8()
        + "\n[Software\\FabrionKx]\ncbAutoLyt_Checked=1\n";
    writeFile(inFolder(QStringLiteral("Fabrionbliv.ini")), ini);
    {
        ViewModuleRegistry modules;
        Tfrmfabrikxmain w(modules);
        EXPECT_TRUE(w.connected());
        EXPECT_TRUE(prompter.errors().isEmpty())
            << prompter.shown.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(w.navigation->isEnabled());
        EXPECT_TRUE(w.cbAutoLyt->isChecked());
        EXPECT_EQ(session().dataSourcePath, other.path());
        // While the window is open the file is left byte for byte as written.
        EXPECT_EQ(readFile(inFolder(QStringLiteral("Fabrionbliv.ini"))), ini);
        w.cbAutoLyt->setChecked(false);
    }
    // closing the main window stores the grid-layout option
    EXPECT_TRUE(
        readFile(inFolder(QStringLiteral("Fabrionbliv.ini"))).contains("cbAutoLyt_Checked=0"));
}

TEST_F(StartupTest, LayoutOptionValuesAndMissingPicture)
{
    // "yes" is no number: the option reads as off. A missing picture is reported once.
    writeFile(inFolder(QStringLiteral("Fabrionbliv.ini")),
              "[Software\\FabrionKx]\ncbAutoLyt_Checked=yes\n");
    ViewModuleRegistry modules;
    Tfrmfabrikxmain w(modules);
    EXPECT_FALSE(w.cbAutoLyt->isChecked());
    const QStringList errors = prompter.errors();
    // Although all three pictures are absent, only main.jpg is reported, and before the
    // data-source message.
    ASSERT_EQ(errors.size(), 2); // the first missing picture, then the data source message
    EXPECT_TRUE(errors[0].startsWith(QLatin1String("main.jpg")));
    EXPECT_EQ(errors[1], Tdm::dataSourceMessage());
}

TEST_F(StartupTest, SettingsPanelDataSourceListAndSave)
{
    putPictures();
    for (const char *n : {"kx.fdb", "Other.FDB", "notes.txt", "backup.fbk"})
        writeFile(inFolder(QString::fromLatin1(n)), "x");
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    writeFile(inFolder(QStringLiteral("sub/deep.fdb")), "x");
    ViewModuleRegistry modules;
    Tfrmfabrikxmain w(modules);
    // Drops the messages from construction so that only those from the popup and the save are
    // checked.
    prompter.clear();
    w.cbDSPropertiesInitPopup();
    QStringList items;
    for (int i = 0; i < w.cbDS->count(); ++i)
        items << w.cbDS->itemText(i);
    // "Other.FDB" comes before "kx.fdb": 'O' (0x4F) sorts below 'k' (0x6B) by code point, whereas
    // a case-blind order would put kx first.
    EXPECT_EQ(items, (QStringList {QStringLiteral("Other.FDB"), QStringLiteral("kx.fdb")}));

    // A server-style source that is no file in the folder is still accepted and saved as typed.
    w.cbDS->setCurrentText(QStringLiteral("server:/data/kx.fdb"));
    w.btnSaveSettingsClick();
    EXPECT_EQ(
        prompter.informations(),
        QStringList {QStringLiteral("Changes saved. Close and restart Fabrion Kx for new data "
                                    "source to take effect.")});
    EXPECT_EQ(settings::readDataSource(), QStringLiteral("server:/data/kx.fdb"));
}

TEST(StartupInfo, WebAddressRamAndVersionLines)
{
    EXPECT_EQ(Startup::webAddress(QStringLiteral("www.example.com")),
              QStringLiteral("http://www.example.com"));
    EXPECT_EQ(Startup::webAddress(QStringLiteral("http://www.example.com/x")),
              QStringLiteral("http://www.example.com/x"));
    // 8 × 1024³ bytes divided by 1024² gives 8192 MB; Q_UINT64_C keeps the product in 64 bits,
    // since 8 GiB does not fit in a 32-bit int.
    EXPECT_EQ(Startup::ramLine(QStringLiteral("Total RAM"), Q_UINT64_C(8) * 1024 * 1024 * 1024),
              QStringLiteral("Total RAM: 8192 MB"));
    const QStringList v = Startup::versionLines();
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v[0], QStringLiteral("Title: Fabrion Kx"));
    EXPECT_TRUE(v[1].startsWith(QLatin1String("Version: ")));
    EXPECT_TRUE(v[2].startsWith(QLatin1String("Copyright: ")));
    const QStringList s = Startup::systemInfoLines();
    ASSERT_EQ(s.size(), 6);
    const char *labels[]
        = {"Computer: ", "OS: ", "Registered to: ", "CPU: ", "Total RAM: ", "Available RAM: "};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(s[i].startsWith(QLatin1String(labels[i]))) << s[i].toStdString();
    // s[4] is the Total RAM line.
    EXPECT_TRUE(s[4].endsWith(QLatin1String(" MB")));
}

// A program started by a service or in a container often has neither USER nor LOGNAME: the
// user comes from the system's account database then.
TEST(StartupInfo, ComputerLineTakesTheUserFromTheAccountsWhenTheEnvironmentNamesNone)
{
    // Uid 0 is root on POSIX systems; an id with no account gives an empty name.
    EXPECT_EQ(Startup::accountName(0), QStringLiteral("root"));
    EXPECT_TRUE(Startup::accountName(4000000000u).isEmpty()); // no such account
    // The variables are saved, cleared and restored around the single call, before any assertion
    // can end the test, so later tests see the environment unchanged; a variable that was unset
    // stays unset.
    const QByteArray user = qgetenv("USER"), logname = qgetenv("LOGNAME");
    qunsetenv("USER");
    qunsetenv("LOGNAME");
    const QString line = Startup::systemInfoLines().first();
    if (!user.isNull())
        qputenv("USER", user);
    if (!logname.isNull())
        qputenv("LOGNAME", logname);
    const QString me = Startup::accountName(getuid());
    ASSERT_FALSE(me.isEmpty());
    // With neither variable set, the user shown in brackets after the host name is the account
    // name for the process's own uid.
    EXPECT_EQ(line, QStringLiteral("Computer: %1(%2)").arg(QSysInfo::machineHostName(), me));
}

// The log-in for a server data source comes from the settings file when it names one; a
// database file opened embedded always opens with the fixed log-in.
TEST_F(StartupTest, ServerLogInFromTheSettingsAppliesOnlyToServerSources)
{
    TempDatabase local;
    local.createEmpty(QStringLiteral("local.fdb"));
    // The fixed log-in is the expected result both for a local file and for a server source with
    // no usable user in the settings.
    const ServerLogin fixed = fixedServerLogin();
    struct Case
    {
        const char *keys; // lines under [FabrionKx] besides cbDS_Text
        const char *source;
        QString user, password;
    };
    // Cases, in order: a host name source and a host/port source take the settings' log-in; a
    // local file keeps the fixed one despite the keys; no keys, or an empty user with a password,
    // fall back to the fixed one. The ';' and '=' in the password show that the value is taken
    // whole.
    const Case cases[] = {
        {"ServerUser=KXWS\nServerPassword=s3cr;et=x\n", "srv:/data/kx.fdb", "KXWS", "s3cr;et=x"},
        {"ServerUser=KXWS\nServerPassword=s3cr;et=x\n", "127.0.0.1/3051:/d/kx.fdb", "KXWS",
         "s3cr;et=x"},
        {"ServerUser=KXWS\nServerPassword=s3cr;et=x\n", nullptr, fixed.user, fixed.password},
        {"", "srv:/data/kx.fdb", fixed.user, fixed.password},
        {"ServerUser=\nServerPassword=orphan\n", "srv:/data/kx.fdb", fixed.user, fixed.password},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        SCOPED_TRACE(c.source ? c.source : "local file");
        const QString source = c.source ? QString::fromLatin1(c.source) : local.path();
        writeFile(inFolder(QStringLiteral("Fabrionbliv.ini")),
                  "[FabrionKx]\ncbDS_Text=" + source.toUtf8() + "\n" + c.keys);
        EXPECT_EQ(Startup::resolveDataSource(), source);
        const ServerLogin login = serverLogin(source);
        EXPECT_EQ(login.user, c.user);
        EXPECT_EQ(login.password, c.password);
        // Asking without a source still gives the fixed log-in in every case.
        EXPECT_EQ(serverLogin().user, fixed.user);
    }
    // The embedded file opens with the fixed log-in although the settings name another.
    writeFile(inFolder(QStringLiteral("Fabrionbliv.ini")),
              "[FabrionKx]\ncbDS_Text=" + local.path().toUtf8() + "\nServerUser=KXWS\n");
    EXPECT_EQ(Startup::resolveDataSource(), local.path());
    // Connecting to the embedded file uses the fixed user even though ServerUser names KXWS.
    EXPECT_TRUE(Startup::connect(local.path()));
    EXPECT_EQ(dm.MainDB.user(), fixed.user);
    // Clears the configured server log-in so it does not carry into later tests.
    setConfiguredServerLogin({});
}
