// Benchmark databases built once per scale and reused from the cache folder.
#include "bench/benchdata.h"

#include "data/fbclient.h"
#include "data/schemainstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <ctime>

namespace kx::bench {

namespace {

// Fills a database through the schema's own triggers (keys, numbers, totals), scaled: 10 gives
// the full size, 1 a tenth of it.
const char *const kFill[] = {
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
    "WHILE (I < 500) DO BEGIN INSERT INTO CUSTOMER (CUSTOMERNAME, GROUPING, KEYFOLDER) "
    "VALUES ('CUSTOMER ' || :I, 'GROUP ' || MOD(:I, 7), 1); I = I + 1; END "
    "I = 0; WHILE (I < 100) DO BEGIN INSERT INTO SUPPLIER (SUPPLIERNAME, GROUPING, KEYFOLDER) "
    "VALUES ('SUPPLIER ' || :I, 'GROUP ' || MOD(:I, 5), 1); I = I + 1; END "
    "I = 0; WHILE (I < 1000) DO BEGIN INSERT INTO ITEM (ITEMCODE, ITEMTYPE, ITEMCATEGORY, "
    "BUYPRICE, KEYFOLDER) VALUES ('IT' || :I, 'TYPE ' || MOD(:I, 3), 'CAT ' || MOD(:I, 9), 2, 1); "
    "I = I + 1; END END",

    "EXECUTE BLOCK (S INTEGER = ?) AS DECLARE I INTEGER = 0; DECLARE J INTEGER; "
    "DECLARE K BIGINT; BEGIN WHILE (I < 11000 * S) DO BEGIN "
    "K = GEN_ID(GLOBALKEY_ID_GEN, 1); "
    "INSERT INTO INVOICEHDR (KEYID, TAG, KEYFOLDER, INVDATE, SHIPDATE, CUSTOMERNAME, SALESPERSON, "
    "SHIPVIA, TAX1, TAX2, VATTAX, DISCOUNT, SHIPPINGFEE, DEPOSIT, PAIDAMT) VALUES (:K, "
    "IIF(MOD(:I, 11) = 0, 100, 200), 1, DATEADD(MOD(:I, 700) DAY TO DATE '2023-01-01'), "
    "DATEADD(MOD(:I, 700) + 3 DAY TO DATE '2023-01-01'), 'CUSTOMER ' || MOD(:I, 500), "
    "'SP ' || MOD(:I, 20), 'By Sea', 6, 0, 10, 5, 20, 10, 50); "
    "J = 0; WHILE (J < 5) DO BEGIN INSERT INTO INVOICEDET (FKEYID, ITEMCODE, UNITPRICE, UNIT, "
    "TAX1, DISCOUNT) VALUES (:K, 'IT' || MOD(:I + :J, 1000), 10 + :J, 1 + :J, 6, 2); J = J + 1; "
    "END I = I + 1; END END",

    "EXECUTE BLOCK (S INTEGER = ?) AS DECLARE I INTEGER = 0; DECLARE K BIGINT; BEGIN "
    "WHILE (I < 1000 * S) DO BEGIN K = GEN_ID(GLOBALKEY_ID_GEN, 1); "
    "INSERT INTO PAYHDR (KEYID, PAYDATE, SUPPLIERNAME, PAYTYPE, PAYMETHOD, KEYFOLDER) VALUES "
    "(:K, DATEADD(MOD(:I, 700) DAY TO DATE '2023-01-01'), 'SUPPLIER ' || MOD(:I, 100), "
    "'Purchases', 'CASH', 1); "
    "INSERT INTO PAYDET (FKEYID, DOCNO, AMOUNT, TAX1) VALUES (:K, 'D' || :I, 100, 6); "
    "INSERT INTO PAYDET (FKEYID, DOCNO, AMOUNT, TAX1) VALUES (:K, 'E' || :I, 50.5, 0); "
    "I = I + 1; END END",

    "EXECUTE BLOCK (S INTEGER = ?) AS DECLARE I INTEGER = 0; DECLARE K BIGINT; BEGIN "
    "WHILE (I < 2000 * S) DO BEGIN K = GEN_ID(GLOBALKEY_ID_GEN, 1); "
    "INSERT INTO ITEMIN (KEYID, ITEMCODE, RECDATE, UNITPRICE, RECQTY, ISSUEQTY, LASTISSUEDQTY, "
    "LASTISSUEDTO, KEYFOLDER) VALUES (:K, 'IT' || MOD(:I, 1000), "
    "DATEADD(MOD(:I, 700) DAY TO DATE '2023-01-01'), 2.5, 10, 2, 2, 'SHOP', 1); "
    "INSERT INTO ITEMOUT (FKEYID, ISSUEDATE, ISSUEQTY, ISSUETO) VALUES (:K, "
    "DATEADD(MOD(:I, 700) + 1 DAY TO DATE '2023-01-01'), 2, 'SHOP'); "
    "I = I + 1; END END",

    "EXECUTE BLOCK (S INTEGER = ?) AS DECLARE I INTEGER = 0; DECLARE P INTEGER; "
    "DECLARE W BIGINT; DECLARE T BIGINT; DECLARE D TIMESTAMP; BEGIN "
    "WHILE (I < 500 * S) DO BEGIN W = GEN_ID(GLOBALKEY_ID_GEN, 1); "
    "INSERT INTO WORKORDERHDR (KEYID, ITEMCODE, DESCRIPTION1, UOM, BUYPRICE, WOQTY, WODATE, "
    "DUEDATE, KEYFOLDER) VALUES (:W, 'IT' || MOD(:I, 1000), 'Product', 'PCS', 40, 10, "
    "DATEADD(MOD(:I, 700) DAY TO DATE '2023-01-01'), "
    "DATEADD(MOD(:I, 700) + 30 DAY TO DATE '2023-01-01'), 1); "
    "P = 1; WHILE (P <= 2) DO BEGIN "
    "INSERT INTO WORKORDERPROCESSFLOW (FKEYID, PROCESSSQN, PROCESSID, RATE, UOM, ESTDURATION, "
    "UPDATEINVENTORY) VALUES (:W, :P * 10, 'PR' || :P, 12, 'Hours', 0.5, 'N'); "
    "INSERT INTO WORKORDERPROCMAT (FKEYID, PROCESSSQN, PROCESSID, ITEMCODE, RATE, MATQTY) "
    "VALUES (:W, :P * 10, 'PR' || :P, 'MAT' || :P, 2.5, 2); "
    "T = GEN_ID(GLOBALKEY_ID_GEN, 1); "
    "D = DATEADD(MOD(:I, 700) DAY TO TIMESTAMP '2023-01-01 08:00'); "
    "INSERT INTO WORKORDERDET (KEYID, FKEYID, INDATETIME, INQTY, PROCESSSQN, PROCESSID, RATE, "
    "UOM, ESTDURATION, UPDATEINVENTORY, USERID, KEYFOLDER) VALUES (:T, :W, :D, 10, :P * 10, "
    "'PR' || :P, 12, 'Hours', 0.5, 'N', 'ADMIN', 1); "
    "INSERT INTO WORKORDERDETOUT (FKEYID, OUTDATETIME, OUTQTY, TIMECONSUMED, PROCESSCOST, "
    "OUTTYPE) VALUES (:T, DATEADD(2 HOUR TO :D), 9, 2, 24, 'Complete'); "
    "INSERT INTO WORKORDERDETOUT (FKEYID, OUTDATETIME, OUTQTY, TIMECONSUMED, PROCESSCOST, "
    "OUTTYPE) VALUES (:T, DATEADD(3 HOUR TO :D), 1, 1, 12, 'Reject'); "
    "INSERT INTO WORKORDERDETMAT (FKEYID, MATINDATETIME, ITEMCODE, RATE, MATINQTY) VALUES "
    "(:T, DATEADD(1 HOUR TO :D), 'MAT' || :P, 2.5, 20); "
    "P = P + 1; END I = I + 1; END END",
};

// Reads CLOCK_MONOTONIC, which wall-clock adjustments do not move, as nanoseconds. The seconds are
// widened to qint64 before the multiplication so that it cannot overflow; for example, 2 s and 500
// ns give 2000000500.
qint64 monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

// The one user name used both to create the benchmark database and to attach to it.
QString user()
{
    return QStringLiteral("SYSDBA");
}

// The password paired with user() for creating and attaching; every benchmark database is built
// and opened with this same pair.
QString password()
{
    return QStringLiteral("gatelocks");
}

// Attaches to an existing, empty database and runs the kFill blocks in their array order. Each
// block runs in its own read-write transaction, which is committed before the next block starts.
// The time taken, read from a QElapsedTimer, goes to stderr.
void fillDatabase(const QString &path, int scale)
{
    Database db;
    db.attach(path, user(), password());
    QElapsedTimer timer;
    timer.start();
    // The order is needed: the first block inserts the customers, suppliers and items whose names
    // the later blocks build with MOD ('CUSTOMER ' || MOD(I, 500), 'IT' || MOD(I, 1000), 'SUPPLIER
    // ' || MOD(I, 100)).
    for (const char *sql : kFill) {
        Transaction tr(db, Transaction::Mode::ReadWrite);
        tr.start();
        Statement st(db);
        st.prepare(tr, QString::fromLatin1(sql));
        // Only the first block has no "?" marker, so it runs unscaled. Every other block takes
        // scale as its only parameter S. For example, scale 1 gives 11000 invoice headers, each
        // with 5 lines; every 11th header (MOD(I, 11) = 0) gets tag 100.
        if (!st.params().isEmpty())
            st.setParam(0, scale);
        st.execute();
        tr.commit();
    }
    db.detach();
    // timer.elapsed() is in milliseconds; dividing by 1000 prints seconds to one decimal.
    std::fprintf(stderr, "filled the database of scale %d in %.1f s\n", scale,
                 double(timer.elapsed()) / 1000.0);
}

// A non-empty KX_BENCH_DATA wins and is made absolute against the current folder. Otherwise the
// result is bench-data one level above the executable's folder.
QString cacheFolder()
{
    const QString env = qEnvironmentVariable("KX_BENCH_DATA");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-data"))
        .absolutePath();
}

// Maps a scale to <cache>/scale<N>; for example, scale 3 gives <cache>/scale3, holding kx.fdb and
// the "filled" marker. The folder is reused only when both files exist. The marker is written only
// after fillDatabase returns, so a run that stops part way leaves no marker and the folder is
// rebuilt next time.
QString cachedDatabaseFolder(int scale)
{
    const QString folder = QDir(cacheFolder()).filePath(QStringLiteral("scale%1").arg(scale));
    const QString path = QDir(folder).filePath(QStringLiteral("kx.fdb"));
    const QString done = QDir(folder).filePath(QStringLiteral("filled"));
    if (QFile::exists(done) && QFile::exists(path))
        return folder;
    // A half-built file (an interrupted run) is built again.
    QDir(folder).removeRecursively();
    // mkpath also creates the cache folder itself when it does not exist yet.
    QDir().mkpath(folder);
    SchemaInstaller installer;
    installer.forcedWrites = false;
    installer.createDatabase(path, user(), password());
    fillDatabase(path, scale);
    // The marker is an empty file; only its existence is checked. Opening it write-only creates
    // it, and the QFile destructor closes it.
    QFile marker(done);
    marker.open(QIODevice::WriteOnly);
    return folder;
}

// The path of the database file for a scale, built and filled first if no finished copy is cached.
QString cachedDatabase(int scale)
{
    return QDir(cachedDatabaseFolder(scale)).filePath(QStringLiteral("kx.fdb"));
}

// CLOCK_PROCESS_CPUTIME_ID counts the processor time of all the process's threads; the result is
// converted to seconds as a double.
double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Takes both starting readings at construction, so the stopwatch measures from the moment it is
// created.
Stopwatch::Stopwatch()
    : m_wall0(monotonicNs())
    , m_cpu0(cpuSeconds())
{ }

// Can be called any number of times; each call returns wall and processor seconds since
// construction, without resetting the start.
Timing Stopwatch::elapsed() const
{
    return Timing {double(monotonicNs() - m_wall0) / 1e9, cpuSeconds() - m_cpu0};
}

} // namespace kx::bench
