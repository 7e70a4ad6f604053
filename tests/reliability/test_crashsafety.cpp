// Crash safety: a workstation (kxstation post) posts documents through the data module and is
// killed with SIGKILL at random moments, then started again on the same database. After every
// kill the database must hold every row the workstation reported as committed, nothing
// half-written (an issue without its receipt's update, a work-order step without its materials),
// totals that agree with their rows, and pass the engine's full validation (gfix -v -full).
#include "tests/reliability/testserver.h"
#include "tests/support/tempdatabase.h"

#include "data/fbclient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cmath>

using namespace kx;
using namespace kx::test;

namespace {

constexpr int kRows = 1000; // posts committed over all runs of the workstation
constexpr int kMaterialsPerStep = 3;

struct Line
{
    qint64 header = 0;
    qint64 cents = 0;
    qint64 units = 0;
    bool operator==(const Line &) const = default;
};

// What the database holds, or what the workstation reported as committed.
struct Contents
{
    QMap<qint64, int> headers; // invoice key -> lines announced (reported) or stored (database)
    QMap<qint64, Line> lines;
    QMap<qint64, QString> customers; // invoice key -> customer name set
    QMap<qint64, qint64> receipts; // receipt key -> received quantity
    QMap<qint64, QList<qint64>> issues; // receipt key -> issued quantities
    int steps = 0;
    int rows = 0; // posts (reported only)

    int issueCount() const
    {
        int n = 0;
        for (const auto &q : issues)
            n += int(q.size());
        return n;
    }

    // One line of the workstation's report.
    bool take(const QString &text)
    {
        const QStringList f = text.split(QLatin1Char(' '));
        const QString kind = f.value(0);
        const qint64 key = f.value(1).toLongLong();
        if (kind == QLatin1String("H") && f.size() == 3)
            headers[key] = f[2].toInt();
        else if (kind == QLatin1String("L") && f.size() == 5)
            lines[key] = Line {f[2].toLongLong(), f[3].toLongLong(), f[4].toLongLong()};
        else if (kind == QLatin1String("C") && f.size() >= 3)
            customers[key] = f.mid(2).join(QLatin1Char(' '));
        else if (kind == QLatin1String("R") && f.size() == 3)
            receipts[key] = f[2].toLongLong();
        else if (kind == QLatin1String("I") && f.size() == 4)
            issues[key] << f[2].toLongLong();
        else if (kind == QLatin1String("S") && f.size() == 2)
            ++steps;
        else
            return false;
        ++rows;
        return true;
    }
};

class CrashSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(locks.isValid());
        station
            = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kxstation"));
        ASSERT_TRUE(QFileInfo(station).isExecutable()) << station.toStdString();
        gfix = QStandardPaths::findExecutable(QStringLiteral("gfix"));
        ASSERT_FALSE(gfix.isEmpty()) << "gfix (firebird3.0-utils) is not installed";

        db.createWithSchema(QStringLiteral("crash.fdb"));
        Database d;
        d.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        Transaction tr(d, Transaction::Mode::ReadWrite);
        tr.start();
        const auto exec = [&](const QString &sql) {
            d.executeImmediate(tr, sql);
        };
        exec(QStringLiteral("INSERT INTO PROCESS (KEYID, PROCESSID, DESCRIPTION, RATE, UOM, "
                            "ESTDURATION, UPDATEINVENTORY, KEYFOLDER) VALUES (900001, 'CUT', "
                            "'Cutting', 12, 'Hours', 1, 'N', 1)"));
        for (int m = 0; m < kMaterialsPerStep; ++m)
            exec(QStringLiteral("INSERT INTO PROCESSMATRELATION (KEYID, FKEYID, PROCESSID, "
                                "ITEMCODE, DESCRIPTION1, UOM, RATE, MATQTY) VALUES (%1, 900001, "
                                "'CUT', 'MAT-%2', 'Material', 'PCS', 1.5, 2)")
                     .arg(900010 + m)
                     .arg(m));
        exec(QStringLiteral("INSERT INTO PROCESSTEMPLATE (KEYID, TEMPLATENO, PROCESSSQN, "
                            "PROCESSID, DESCRIPTION, RATE, UOM, ESTDURATION, UPDATEINVENTORY, "
                            "KEYFOLDER) VALUES (900020, 'T-1', 1, 'CUT', 'Cut', 12, 'Hours', 1, "
                            "'N', 1)"));
        exec(QStringLiteral("INSERT INTO WORKORDERHDR (KEYID, ITEMCODE, DESCRIPTION1, UOM, "
                            "BUYPRICE, WOQTY, KEYFOLDER) VALUES (900030, 'TABLE', 'Table', "
                            "'PCS', 40, 10, 1)"));
        tr.commit();
        baseline = read(d);
        d.detach();
        // Forced writes stay off as in every scratch database of the tests: at each commit the
        // engine hands its pages to the operating system either way, and a killed process
        // cannot take back what the kernel holds; waiting for the disk as well (what guards
        // against a power cut, which no test here makes) would make the run some ten times
        // longer.
    }

    // gfix with its own lock folder; its output, or a line saying how it failed.
    QString runGfix(QStringList args)
    {
        QProcess p;
        p.setProcessEnvironment(TestServer::childEnvironment(
            QDir(locks.path()).filePath(QStringLiteral("gfix-%1").arg(++gfixRuns))));
        p.setProcessChannelMode(QProcess::MergedChannels);
        args << QStringLiteral("-user") << TempDatabase::user() << QStringLiteral("-password")
             << TempDatabase::password() << db.path();
        p.start(gfix, args);
        if (!p.waitForFinished(120000))
            return QStringLiteral("gfix did not finish");
        const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("gfix failed (%1): %2").arg(p.exitCode()).arg(out);
        return out;
    }

    static QList<QVariantList> rows(Database &d, const QString &sql) { return readRows(d, sql); }

    Contents read(Database &d)
    {
        Contents c;
        for (const QVariantList &r :
             rows(d,
                  QStringLiteral("SELECT H.KEYID, H.CUSTOMERNAME, (SELECT COUNT(*) FROM "
                                 "INVOICEDET L WHERE L.FKEYID = H.KEYID) FROM INVOICEHDR H"))) {
            c.headers[r[0].toLongLong()] = r[2].toInt();
            if (!r[1].isNull())
                c.customers[r[0].toLongLong()] = r[1].toString();
        }
        for (const QVariantList &r :
             rows(d, QStringLiteral("SELECT KEYID, FKEYID, UNITPRICE, UNIT FROM INVOICEDET")))
            c.lines[r[0].toLongLong()]
                = Line {r[1].toLongLong(), qint64(std::llround(r[2].toDouble() * 100)),
                        qint64(std::llround(r[3].toDouble()))};
        for (const QVariantList &r : rows(d, QStringLiteral("SELECT KEYID, RECQTY FROM ITEMIN")))
            c.receipts[r[0].toLongLong()] = qint64(std::llround(r[1].toDouble()));
        for (const QVariantList &r : rows(d,
                                          QStringLiteral("SELECT FKEYID, ISSUEQTY FROM ITEMOUT "
                                                         "ORDER BY KEYID")))
            c.issues[r[0].toLongLong()] << qint64(std::llround(r[1].toDouble()));
        c.steps = rows(d,
                       QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCESSFLOW "
                                      "WHERE FKEYID = 900030"))
                      .first()
                      .first()
                      .toInt();
        return c;
    }

    // Everything the workstation reported is stored; what is stored beyond it is at most the one
    // post that was committing when the workstation died. Rows written together in one
    // transaction are there together or not at all, and totals agree with their rows.
    // Returns the posts found stored but not reported (taken into `reported`).
    int check(Contents &reported)
    {
        Database d;
        d.attach(db.path(), TempDatabase::user(), TempDatabase::password());
        const Contents stored = read(d);
        int unreported = 0;

        // Invoices: header first, then its lines one by one, then the customer: each its own
        // committed post, so a header may lack lines it announced, never the other way round.
        for (auto it = stored.headers.cbegin(); it != stored.headers.cend(); ++it) {
            if (baseline.headers.contains(it.key()))
                continue;
            if (!reported.headers.contains(it.key())) {
                ++unreported;
                EXPECT_EQ(it.value(), 0) << "lines under an unreported header " << it.key();
                reported.headers[it.key()] = 0;
            } else {
                EXPECT_LE(it.value(), reported.headers[it.key()]) << "header " << it.key();
            }
        }
        for (auto it = reported.headers.cbegin(); it != reported.headers.cend(); ++it)
            EXPECT_TRUE(stored.headers.contains(it.key())) << "lost header " << it.key();
        for (auto it = reported.lines.cbegin(); it != reported.lines.cend(); ++it) {
            EXPECT_TRUE(stored.lines.contains(it.key())) << "lost line " << it.key();
            EXPECT_EQ(stored.lines.value(it.key()), it.value()) << "line " << it.key();
        }
        for (auto it = stored.lines.cbegin(); it != stored.lines.cend(); ++it)
            if (!baseline.lines.contains(it.key()) && !reported.lines.contains(it.key())) {
                ++unreported;
                reported.lines[it.key()] = it.value();
            }
        for (auto it = reported.customers.cbegin(); it != reported.customers.cend(); ++it)
            EXPECT_EQ(stored.customers.value(it.key()), it.value()) << "customer " << it.key();
        for (auto it = stored.customers.cbegin(); it != stored.customers.cend(); ++it)
            if (!baseline.customers.contains(it.key()) && !reported.customers.contains(it.key())) {
                ++unreported;
                reported.customers[it.key()] = it.value();
            }

        // Receipts and issues: an issue is the receipt's update and its issue row in one
        // transaction, so the issued quantity always equals the sum of the issue rows.
        for (auto it = reported.receipts.cbegin(); it != reported.receipts.cend(); ++it)
            EXPECT_EQ(stored.receipts.value(it.key(), -1), it.value()) << "receipt " << it.key();
        for (auto it = stored.receipts.cbegin(); it != stored.receipts.cend(); ++it)
            if (!baseline.receipts.contains(it.key()) && !reported.receipts.contains(it.key())) {
                ++unreported;
                EXPECT_TRUE(stored.issues.value(it.key()).isEmpty());
                reported.receipts[it.key()] = it.value();
            }
        for (auto it = stored.issues.cbegin(); it != stored.issues.cend(); ++it) {
            const QList<qint64> &mine = reported.issues[it.key()];
            EXPECT_GE(it.value().size(), mine.size()) << "lost issue of receipt " << it.key();
            EXPECT_EQ(it.value().mid(0, mine.size()), mine) << "issues of receipt " << it.key();
            unreported += int(it.value().size() - mine.size());
            reported.issues[it.key()] = it.value();
        }
        for (auto it = reported.issues.cbegin(); it != reported.issues.cend(); ++it)
            EXPECT_EQ(stored.issues.value(it.key()), it.value()) << "receipt " << it.key();
        const auto torn
            = rows(d,
                   QStringLiteral("SELECT R.KEYID, R.ISSUEQTY, R.RECQTY, (SELECT SUM(O.ISSUEQTY)"
                                  " FROM ITEMOUT O WHERE O.FKEYID = R.KEYID) FROM ITEMIN R "
                                  "WHERE R.ISSUEQTY <> COALESCE((SELECT SUM(O.ISSUEQTY) FROM "
                                  "ITEMOUT O WHERE O.FKEYID = R.KEYID), 0) OR R.ISSUEQTY > "
                                  "R.RECQTY"));
        EXPECT_TRUE(torn.isEmpty()) << "receipt " << torn.value(0).value(0).toLongLong()
                                    << " issued " << torn.value(0).value(1).toDouble()
                                    << ", its issues sum to " << torn.value(0).value(3).toDouble();

        // Work-order steps: a flow row and its process's materials in one procedure call.
        EXPECT_GE(stored.steps, reported.steps);
        unreported += stored.steps - reported.steps;
        reported.steps = stored.steps;
        const auto materials = rows(d,
                                    QStringLiteral("SELECT COUNT(*) FROM WORKORDERPROCMAT "
                                                   "WHERE FKEYID = 900030"));
        EXPECT_EQ(materials.first().first().toInt(), stored.steps * kMaterialsPerStep);

        // The invoice list's totals are the sums of the stored lines.
        const auto totals
            = rows(d, QStringLiteral("SELECT S.KEYID, S.AMOUNT FROM INVOICESUMMARY(1, 3, 200) S"));
        for (const QVariantList &t : totals) {
            qint64 cents = 0;
            for (const Line &l : std::as_const(stored.lines))
                if (l.header == t[0].toLongLong())
                    cents += l.cents * l.units;
            EXPECT_EQ(std::llround(t[1].toDouble() * 100), cents)
                << "invoice " << t[0].toLongLong();
        }
        d.detach();
        return unreported;
    }

    QTemporaryDir locks;
    TempDatabase db;
    Contents baseline;
    QString station;
    QString gfix;
    int gfixRuns = 0;
};

} // namespace

TEST_F(CrashSafetyTest, KilledWorkstationLosesNothingCommittedAndLeavesNothingHalfWritten)
{
    const quint32 seed = qEnvironmentVariableIsSet("KX_CRASH_SEED")
        ? quint32(qEnvironmentVariableIntValue("KX_CRASH_SEED"))
        : QRandomGenerator::global()->generate();
    SCOPED_TRACE(QStringLiteral("KX_CRASH_SEED=%1").arg(seed).toStdString());
    QRandomGenerator rng(seed);
    QElapsedTimer clock;
    clock.start();

    Contents reported;
    int kills = 0;
    int runs = 0;
    int inFlight = 0; // posts committed by a killed run that it had not reported yet
    while (reported.rows < kRows) {
        QProcess child;
        child.setProcessEnvironment(TestServer::childEnvironment(
            QDir(locks.path()).filePath(QStringLiteral("station-%1").arg(runs))));
        child.start(station,
                    {QStringLiteral("post"), db.path(), QString::number(runs),
                     QString::number(kRows - reported.rows), QString::number(rng.generate())});
        ASSERT_TRUE(child.waitForStarted(10000));
        ++runs;
        // Killed after a random number of reported posts and a random pause: anywhere in a
        // post, its commit, or between two of them. Some runs end by themselves.
        const int killAfter = reported.rows + 1 + int(rng.bounded(100));
        bool killed = false;
        while (child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(100);
            while (child.canReadLine()) {
                const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
                ASSERT_TRUE(reported.take(line)) << line.toStdString();
            }
            if (!killed && reported.rows >= killAfter) {
                QThread::usleep(rng.bounded(3000u));
                ::kill(pid_t(child.processId()), SIGKILL);
                killed = true;
            }
        }
        child.waitForFinished(10000);
        // Lines already in the pipe were written after their commit: they count.
        while (child.canReadLine()) {
            const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
            ASSERT_TRUE(reported.take(line)) << line.toStdString();
        }
        const bool died = child.exitStatus() == QProcess::CrashExit;
        if (!died) {
            ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        }
        kills += died ? 1 : 0;

        SCOPED_TRACE(
            QStringLiteral("run %1, %2 posts reported").arg(runs).arg(reported.rows).toStdString());
        const int unreported = check(reported);
        EXPECT_LE(unreported, died ? 1 : 0);
        reported.rows += unreported;
        inFlight += unreported;
        EXPECT_EQ(runGfix({QStringLiteral("-v"), QStringLiteral("-full")}).toStdString(), "");
        if (HasFailure())
            break;
    }
    EXPECT_GE(kills, 5);
    EXPECT_GE(reported.rows, kRows);
    std::printf("[ figures  ] %d posts committed in %d runs, %d killed with SIGKILL (%d posts "
                "found committed but not yet reported); %d headers, %d lines, %d receipts, %d "
                "issues, %d steps; gfix -v -full clean after each run; %lld ms\n",
                reported.rows, runs, kills, inFlight, int(reported.headers.size()),
                int(reported.lines.size()), int(reported.receipts.size()), reported.issueCount(),
                reported.steps, clock.elapsed());
}
