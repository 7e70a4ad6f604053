// Several workstations on a real Firebird server: a server of the test's own on 127.0.0.1 (its
// own port, configuration, lock folder and security database, SYSDBA with a password that is
// not the program's default, so every connection has to take the log-in from the settings
// file), two workstation processes (kxstation serve) logged in through 127.0.0.1/PORT:path,
// and the maintenance page's backup and restore through the same server.
#include "tests/reliability/testserver.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include "app/startup.h"
#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/fbservice.h"
#include "data/inifile.h"
#include "data/tdm.h"
#include "maintenance/maintenancecommands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <memory>

using namespace kx;
using namespace kx::test;

namespace {

// Not the program's own password: a workstation that ignored the settings file could not log in.
const QString kPassword = QStringLiteral("Kx-Srv;7#pw");

constexpr int kRounds = 500; // two workstations: 1000 operations
const qint64 kReceipts[] = {800001, 800002, 800003, 800004};
constexpr double kReceived = 250;
constexpr qint64 kInvoice = 800100;
constexpr qint64 kWorkOrder = 800200;
constexpr qint64 kTransaction = 800300;
constexpr double kFloorQty = 500;

// Everything Qt's message handler is given while a test runs: a password must never be there.
QMutex logMutex;
QStringList logged;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&logMutex);
    logged << text;
}

std::unique_ptr<TestServer> server;
QString serverError;

// A workstation process answering one command line with one line.
class Workstation
{
public:
    bool start(const QString &folder, const QString &lockFolder)
    {
        m_process.setProcessEnvironment(TestServer::childEnvironment(lockFolder));
        m_process.start(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kxstation")),
            {QStringLiteral("serve"), folder});
        return m_process.waitForStarted(10000) && reply() == QLatin1String("ready");
    }
    void send(const QString &command) { m_process.write((command + QLatin1Char('\n')).toUtf8()); }
    QString reply()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return QStringLiteral("failed no answer: ")
                    + QString::fromLocal8Bit(m_process.readAllStandardError());
        const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        m_output += line + QLatin1Char('\n');
        return line;
    }
    // Everything it wrote, both outputs.
    QString finish()
    {
        send(QStringLiteral("quit"));
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
        return m_output + QString::fromLocal8Bit(m_process.readAll())
            + QString::fromLocal8Bit(m_process.readAllStandardError());
    }

private:
    QProcess m_process;
    QString m_output;
};

class ServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!TestServer::missingReason().isEmpty())
            return;
        server = std::make_unique<TestServer>();
        if (!server->start(kPassword)) {
            serverError = server->error();
            server.reset();
        }
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        const QString missing = TestServer::missingReason();
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
        ASSERT_TRUE(server) << serverError.toStdString();
        ASSERT_TRUE(locks.isValid());
        logged.clear();
        previousHandler = qInstallMessageHandler(recordMessage);

        // The database lies in the server's data folder, a copy of a fresh delivered one.
        TempDatabase made;
        made.createWithSchema();
        const QString name = QStringLiteral("kx-%1.fdb").arg(++databases);
        file = QDir(server->dataFolder()).filePath(name);
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(made.path(), file));
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
        dataSource = server->dataSource(file);

        // This process is a workstation too: the settings file of its data folder names the
        // server and the log-in.
        ASSERT_TRUE(settingsFolder.isValid());
        writeSettings(settingsFolder.path());
        setApplicationFolder(settingsFolder.path());
        ASSERT_EQ(Startup::resolveDataSource(), dataSource);
    }

    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        setConfiguredServerLogin({});
        session().dataSourcePath.clear();
        for (const QString &line : std::as_const(logged))
            EXPECT_FALSE(line.contains(kPassword)) << "logged: " << line.toStdString();
    }

    void writeSettings(const QString &folder)
    {
        IniFile ini(QDir(folder).filePath(QStringLiteral("Fabrionbliv.ini")));
        const QString section = QStringLiteral("FabrionKx");
        ASSERT_TRUE(ini.writeString(section, QStringLiteral("cbDS_Text"), dataSource));
        ASSERT_TRUE(
            ini.writeString(section, QStringLiteral("ServerUser"), QStringLiteral("SYSDBA")));
        ASSERT_TRUE(ini.writeString(section, QStringLiteral("ServerPassword"), kPassword));
    }

    void exec(const QString &sql, const QVariantList &params = {})
    {
        Database d;
        d.attach(dataSource, QStringLiteral("SYSDBA"), kPassword);
        Transaction tr(d, Transaction::Mode::ReadWrite);
        tr.start();
        Statement st(d);
        st.prepare(tr, sql);
        for (int i = 0; i < params.size(); ++i)
            st.setParam(i, params.at(i));
        st.execute();
        tr.commit();
        d.detach();
    }

    QList<QVariantList> rows(const QString &source, const QString &sql)
    {
        Database d;
        d.attach(source, QStringLiteral("SYSDBA"), kPassword);
        const QList<QVariantList> out = readRows(d, sql);
        d.detach();
        return out;
    }
    QVariant scalar(const QString &sql) { return rows(dataSource, sql).value(0).value(0); }

    QString runGfix(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(
            TestServer::childEnvironment(QDir(locks.path()).filePath(QStringLiteral("gfix"))));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStandardPaths::findExecutable(QStringLiteral("gfix")),
                args
                    + QStringList {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                   QStringLiteral("-password"), kPassword, dataSource});
        if (!p.waitForFinished(120000))
            return QStringLiteral("gfix did not finish");
        return QString::fromLocal8Bit(p.readAll()).trimmed()
            + (p.exitCode() != 0 ? QStringLiteral(" (exit %1)").arg(p.exitCode()) : QString());
    }

    QTemporaryDir locks;
    QTemporaryDir settingsFolder;
    QString file;
    QString dataSource;
    QtMessageHandler previousHandler = nullptr;
    static inline int databases = 0;
};

// The refusals each kind of clash may bring, each a sentence a user can act on.
bool clearRefusal(const QString &kind, const QString &message)
{
    static const QMap<QString, QStringList> texts = {
        {QStringLiteral("issue"),
         {QStringLiteral("Refresh the list and try again."),
          QStringLiteral("available to issue from this receipt.")}},
        {QStringLiteral("header"),
         {Dataset::conflictMessage({QStringLiteral("DEPOSIT")}).section(QLatin1Char('('), 0, 0),
          Dataset::lockedMessage()}},
        {QStringLiteral("end"),
         {QStringLiteral("still on the floor for this transaction."),
          QStringLiteral("This transaction is being ended by another workstation. Try again.")}},
    };
    for (const QString &t : texts.value(kind))
        if (message.startsWith(t) || message.contains(QStringLiteral(" | ") + t)
            || message.contains(t))
            return true;
    return false;
}

struct Tally
{
    int ok = 0;
    int refused = 0;
    double done = 0; // sum of the quantities that went through
};

} // namespace

TEST_F(ServerTest, TwoWorkstationsClashOnReceiptsHeaderAndFloorWithoutLosingAnything)
{
    // The rows both workstations work on.
    for (qint64 r : kReceipts)
        exec(
            QStringLiteral("INSERT INTO ITEMIN (KEYID, ITEMCODE, RECDATE, DESCRIPTION1, UNITPRICE, "
                           "UOM, RECFROM, RECQTY, KEYFOLDER) VALUES (?, 'STEEL', CURRENT_DATE, "
                           "'Steel bar', 2.5, 'PCS', 'Mill', ?, 1)"),
            {r, kReceived});
    exec(QStringLiteral("INSERT INTO INVOICEHDR (KEYID, INVDATE, TERMS, DEPOSIT, KEYFOLDER, TAG) "
                        "VALUES (?, CURRENT_DATE, 0, 0, 1, 200)"),
         {kInvoice});
    exec(QStringLiteral("INSERT INTO WORKORDERHDR (KEYID, ITEMCODE, DESCRIPTION1, UOM, BUYPRICE, "
                        "WOQTY, KEYFOLDER) VALUES (?, 'TABLE', 'Table', 'PCS', 40, 400, 1)"),
         {kWorkOrder});
    exec(QStringLiteral("INSERT INTO WORKORDERDET (KEYID, FKEYID, INDATETIME, INQTY, PROCESSSQN, "
                        "PROCESSID, RATE, UOM, ESTDURATION, UPDATEINVENTORY, USERID, KEYFOLDER) "
                        "VALUES (?, ?, ?, ?, 1, 'CUT', 12, 'Hours', 1, 'N', 'ADMIN', 1)"),
         {kTransaction, kWorkOrder, QDateTime::currentDateTime().addDays(-1), kFloorQty});

    QTemporaryDir folders[2];
    Workstation ws[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(folders[i].isValid());
        writeSettings(folders[i].path());
        ASSERT_TRUE(ws[i].start(folders[i].path(),
                                QDir(locks.path()).filePath(QStringLiteral("ws%1").arg(i))))
            << ws[i].finish().toStdString();
    }

    QRandomGenerator rng(20240611);
    QMap<QString, Tally> tally;
    QMap<qint64, double> issuedTo; // receipt -> quantity issued by answers "ok"
    QStringList failures;
    QMap<QString, int> refusalTexts;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < kRounds; ++round) {
        const QString kind
            = QStringList {QStringLiteral("issue"), QStringLiteral("header"), QStringLiteral("end")}
                  .at(round % 3);
        const qint64 receipt = kReceipts[(round / 3) % 4];
        // Both read the same row, then both post at once: whoever comes second works from a
        // row that is no longer the stored one.
        for (Workstation &w : ws)
            w.send(kind == QLatin1String("issue") ? QStringLiteral("issue-read %1").arg(receipt)
                       : kind == QLatin1String("header")
                       ? QStringLiteral("header-read %1").arg(kInvoice)
                       : QStringLiteral("end-read %1").arg(kTransaction));
        for (Workstation &w : ws) {
            const QString r = w.reply();
            if (!r.startsWith(QLatin1String("ok")))
                failures << r;
        }
        double qty[2];
        for (int i = 0; i < 2; ++i) {
            qty[i] = kind == QLatin1String("issue") ? 1 + rng.bounded(12)
                : kind == QLatin1String("end")      ? 1 + rng.bounded(3)
                                                    : 1;
            ws[i].send(kind == QLatin1String("issue")
                           ? QStringLiteral("issue-post %1 Line %2").arg(qty[i]).arg(i + 1)
                           : kind == QLatin1String("header")
                           ? QStringLiteral("header-post WS%1 round %2").arg(i + 1).arg(round)
                           : QStringLiteral("end-post %1").arg(qty[i]));
        }
        for (int i = 0; i < 2; ++i) {
            const QString r = ws[i].reply();
            Tally &t = tally[kind];
            if (r.startsWith(QLatin1String("ok "))) {
                ++t.ok;
                t.done += qty[i];
                if (kind == QLatin1String("issue"))
                    issuedTo[receipt] += qty[i];
            } else if (r.startsWith(QLatin1String("refused "))) {
                ++t.refused;
                const QString message = r.mid(8);
                if (!clearRefusal(kind, message))
                    failures << kind + QStringLiteral(": unclear refusal: ") + message;
                // A refusal raised by the database's rules reads "exception 1 | -E_KX | -text |
                // -At trigger ...": counted by its text, numbers left out.
                QString text = message.startsWith(QLatin1String("exception"))
                    ? message.section(QStringLiteral(" | "), 2, 2).mid(1)
                    : message;
                text.replace(QRegularExpression(QStringLiteral("[0-9]+(\\.[0-9]+)?")),
                             QStringLiteral("n"));
                ++refusalTexts[kind + QStringLiteral(": ") + text];
            } else {
                failures << r;
            }
        }
    }
    const qint64 elapsed = clock.elapsed();
    for (Workstation &w : ws) {
        const QString output = w.finish();
        EXPECT_FALSE(output.contains(kPassword));
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.mid(0, 5).join(u'\n').toStdString();

    // Every kind of clash happened and was refused.
    for (const QString &kind :
         {QStringLiteral("issue"), QStringLiteral("header"), QStringLiteral("end")}) {
        EXPECT_GT(tally[kind].ok, 0) << kind.toStdString();
        EXPECT_GT(tally[kind].refused, 0) << kind.toStdString();
    }

    // Stock: no issue lost, none counted twice, none beyond the receipt.
    for (qint64 r : kReceipts) {
        SCOPED_TRACE(r);
        const QVariantList row = rows(dataSource,
                                      QStringLiteral("SELECT R.ISSUEQTY, (SELECT SUM(O.ISSUEQTY) "
                                                     "FROM ITEMOUT O WHERE O.FKEYID = R.KEYID) "
                                                     "FROM ITEMIN R WHERE R.KEYID = %1")
                                          .arg(r))
                                     .value(0);
        EXPECT_DOUBLE_EQ(row.value(0).toDouble(), issuedTo.value(r));
        EXPECT_DOUBLE_EQ(row.value(1).toDouble(), issuedTo.value(r));
        EXPECT_LE(row.value(0).toDouble(), kReceived);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMOUT")).toInt(),
              tally[QStringLiteral("issue")].ok);
    // The invoice header: every save that was accepted raised the deposit by one.
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT DEPOSIT FROM INVOICEHDR WHERE KEYID = %1").arg(kInvoice))
            .toDouble(),
        tally[QStringLiteral("header")].ok);
    // The floor: what was ended is stored once, never beyond the floor quantity, and the
    // transaction's total agrees.
    const QVariantList floor = rows(dataSource,
                                    QStringLiteral("SELECT D.TOTOUTQTY, (SELECT SUM(O.OUTQTY) FROM "
                                                   "WORKORDERDETOUT O WHERE O.FKEYID = D.KEYID), "
                                                   "(SELECT COUNT(*) FROM WORKORDERDETOUT O WHERE "
                                                   "O.FKEYID = D.KEYID) FROM WORKORDERDET D "
                                                   "WHERE D.KEYID = %1")
                                        .arg(kTransaction))
                                   .value(0);
    EXPECT_DOUBLE_EQ(floor.value(0).toDouble(), tally[QStringLiteral("end")].done);
    EXPECT_DOUBLE_EQ(floor.value(1).toDouble(), tally[QStringLiteral("end")].done);
    EXPECT_EQ(floor.value(2).toInt(), tally[QStringLiteral("end")].ok);
    EXPECT_LE(floor.value(0).toDouble(), kFloorQty);

    EXPECT_EQ(runGfix({QStringLiteral("-v"), QStringLiteral("-full")}).toStdString(), "");

    int ops = 0, refusals = 0;
    for (auto it = tally.cbegin(); it != tally.cend(); ++it) {
        ops += it->ok + it->refused;
        refusals += it->refused;
        std::printf("[ figures  ] %s: %d accepted, %d refused\n", qPrintable(it.key()), it->ok,
                    it->refused);
    }
    for (auto it = refusalTexts.cbegin(); it != refusalTexts.cend(); ++it)
        std::printf("[ figures  ]   %4d x %s\n", it.value(), qPrintable(it.key()));
    std::printf("[ figures  ] %d operations by two workstations on the server, %d conflicts "
                "refused, %lld ms\n",
                ops, refusals, elapsed);
    EXPECT_EQ(ops, 2 * kRounds);
}

namespace {

// The maintenance page's text area.
class TextArea : public MaintenanceView
{
public:
    QString text() const override { return lines.join(QLatin1Char('\n')); }
    void setText(const QString &t) override { lines = t.split(QLatin1Char('\n')); }
    void clearText() override { lines.clear(); }
    void appendLine(const QString &line) override { lines << line; }
    void setServiceButtonsEnabled(bool) override { }
    void setWaitCursor(bool) override { }
    QStringList lines;
};

const QString kRestoreEnded
    = QStringLiteral("==================== Restore ended ====================");

} // namespace

class ServerMaintenanceTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A workstation as the program starts it: the data source and log-in from the settings.
        ASSERT_TRUE(Startup::connect(dataSource)) << prompter.shown.join(u'|').toStdString();
        commands = std::make_unique<MaintenanceCommands>(area, dm);
        ASSERT_EQ(commands->databasePath(), dataSource);
        backupFile = QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName()
            + QStringLiteral(".fbk");
    }
    void TearDown() override
    {
        EXPECT_FALSE(area.text().contains(kPassword));
        EXPECT_FALSE(prompter.shown.join(u'\n').contains(kPassword));
        commands.reset();
        ServerTest::TearDown();
    }

    // The receipts as one line: count and total received.
    QString receipts(const QString &source)
    {
        const QVariantList r
            = rows(source, QStringLiteral("SELECT COUNT(*), SUM(RECQTY) FROM ITEMIN")).value(0);
        return QStringLiteral("%1 receipts, %2 received")
            .arg(r.value(0).toInt())
            .arg(r.value(1).toDouble());
    }
    void receive(int count)
    {
        for (int i = 0; i < count; ++i)
            exec(QStringLiteral("INSERT INTO ITEMIN (ITEMCODE, RECDATE, RECQTY, KEYFOLDER) "
                                "VALUES ('BOLT', CURRENT_DATE, ?, 1)"),
                 {10 + i});
    }
    // Databases in the server's folder that a restore made beside this test's database.
    QStringList restoredCopies() const
    {
        return QDir(server->dataFolder())
            .entryList({QFileInfo(file).completeBaseName() + QStringLiteral("-restored-*")},
                       QDir::Files, QDir::Name);
    }
    bool noted(const QString &text) const
    {
        return !area.lines.filter(text, Qt::CaseInsensitive).isEmpty();
    }

    FakePrompter prompter;
    Tdm dm;
    TextArea area;
    std::unique_ptr<MaintenanceCommands> commands;
    QString backupFile;
};

TEST_F(ServerMaintenanceTest, RestoreReplacesTheDatabaseOnlyWhenNoOtherWorkstationIsConnected)
{
    receive(3);
    commands->backup();
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.shown.join(u'|').toStdString();
    EXPECT_EQ(area.lines.value(1), dataSource);
    EXPECT_EQ(area.lines.value(3), server->dataSource(backupFile));
    EXPECT_GT(area.lines.size(), 20); // the service's lines
    EXPECT_GT(QFileInfo(backupFile).size(), 100000);
    const QString atBackup = receipts(dataSource);
    receive(2);
    const QString changed = receipts(dataSource);
    ASSERT_NE(changed, atBackup);

    // Another workstation has the database open: the backup is restored and checked beside it,
    // the database itself stays as it is, and the text area says why.
    {
        Database other;
        other.attach(dataSource, QStringLiteral("SYSDBA"), kPassword);
        prompter.files.enqueue(backupFile);
        commands->restore();
        EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.shown.join(u'|').toStdString();
        EXPECT_TRUE(noted(QStringLiteral("another workstation is connected")))
            << area.text().toStdString();
        EXPECT_EQ(area.lines.last(), kRestoreEnded);
        EXPECT_EQ(receipts(dataSource), changed);
        const QStringList copies = restoredCopies();
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(noted(copies.first()));
        EXPECT_EQ(receipts(server->dataSource(QDir(server->dataFolder()).filePath(copies.first()))),
                  atBackup);
        EXPECT_TRUE(dm.isConnected());
        other.detach();
    }

    // Nobody else: the database itself is replaced by the backup, the copy made on the way is
    // gone again, and the workstation works on the restored database.
    prompter.clear();
    prompter.files.enqueue(backupFile);
    commands->restore();
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.shown.join(u'|').toStdString();
    EXPECT_TRUE(noted(QStringLiteral("The database was replaced by the restored backup.")))
        << area.text().toStdString();
    EXPECT_EQ(area.lines.last(), kRestoreEnded);
    EXPECT_EQ(receipts(dataSource), atBackup);
    EXPECT_EQ(restoredCopies().size(), 1); // only the one kept by the first restore
    ASSERT_TRUE(dm.isConnected());
    EXPECT_EQ(dm.MainDB.path(), dataSource);
    dm.MainDB.detach(); // validation needs the database to itself
    EXPECT_EQ(runGfix({QStringLiteral("-v"), QStringLiteral("-full")}).toStdString(), "");
}

TEST_F(ServerMaintenanceTest, DamagedBackupChangesNothingOnTheServer)
{
    receive(2);
    commands->backup();
    ASSERT_TRUE(prompter.errors().isEmpty()) << prompter.shown.join(u'|').toStdString();
    receive(1);
    const QString before = receipts(dataSource);
    const QString damaged = QFileInfo(file).path() + QStringLiteral("/damaged.fbk");
    {
        QFile in(backupFile);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    }
    prompter.files.enqueue(damaged);
    commands->restore();
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(noted(QStringLiteral("The database was left unchanged.")));
    EXPECT_EQ(area.lines.last(), kRestoreEnded);
    EXPECT_EQ(receipts(dataSource), before);
    EXPECT_TRUE(restoredCopies().isEmpty());
    EXPECT_TRUE(dm.isConnected());
}

// Without the settings' log-in the server refuses the program's default password: the
// workstation shows the data-source message, and neither it nor anything else names the password.
TEST_F(ServerTest, WithoutTheSettingsLogInTheServerRefusesTheWorkstation)
{
    FakePrompter prompter;
    Tdm dm;
    setConfiguredServerLogin({});
    EXPECT_FALSE(Startup::connect(dataSource));
    EXPECT_EQ(prompter.errors(), QStringList {Tdm::dataSourceMessage()});
    setConfiguredServerLogin(settings::readServerLogin());
    prompter.clear();
    EXPECT_TRUE(Startup::connect(dataSource));
    EXPECT_TRUE(prompter.shown.isEmpty());
}
