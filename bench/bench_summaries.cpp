// The summary procedures against a plain COUNT(*) over the tables each one reads, on a database
// of a tenth of the full size and on the full one, measured in the same run:
//   full size: 100,000 invoices and 10,000 cash bills (5 lines each), 10,000 payments (2 lines),
//   20,000 stock receipts with an issue each, 5,000 work orders (2 flow steps, 2 materials,
//   2 shop-floor transactions with 2 outputs and a material receipt each).
// A procedure that stays linear takes about ten times as long on the full database, and keeps
// its ratio to the COUNT(*) baseline. The table printed at the end gives both.
#include "data/fbclient.h"
#include "data/schemainstaller.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace kx;

namespace {

const QString kUser = QStringLiteral("SYSDBA");
const QString kPassword = QStringLiteral("gatelocks");

struct Summary
{
    const char *name;
    const char *statement;
    const char *baseline; // COUNT(*) over the same tables
};

const char *const kInvoiceCount
    = "SELECT (SELECT COUNT(*) FROM INVOICEHDR) + (SELECT COUNT(*) FROM INVOICEDET) "
      "FROM RDB$DATABASE";
const char *const kPaymentCount
    = "SELECT (SELECT COUNT(*) FROM PAYHDR) + (SELECT COUNT(*) FROM PAYDET) FROM RDB$DATABASE";
const char *const kWorkOrderCount
    = "SELECT (SELECT COUNT(*) FROM WORKORDERHDR) + (SELECT COUNT(*) FROM WORKORDERDET) "
      "+ (SELECT COUNT(*) FROM WORKORDERDETOUT) + (SELECT COUNT(*) FROM WORKORDERPROCESSFLOW) "
      "+ (SELECT COUNT(*) FROM WORKORDERPROCMAT) FROM RDB$DATABASE";

const Summary kSummaries[] = {
    {"INVOICESUMMARY invoices", "SELECT COUNT(*) FROM INVOICESUMMARY(1,1,200)", kInvoiceCount},
    {"INVOICESUMMARY cash bills", "SELECT COUNT(*) FROM INVOICESUMMARY(1,1,100)", kInvoiceCount},
    {"printinvoice", "SELECT COUNT(*) FROM PRINTINVOICE(1,1,200)", kInvoiceCount},
    {"salessummary", "SELECT COUNT(*) FROM SALESSUMMARY(1,1)", kInvoiceCount},
    {"finalsummary", "SELECT COUNT(*) FROM FINALSUMMARY(1,1)",
     "SELECT (SELECT COUNT(*) FROM INVOICEHDR) + (SELECT COUNT(*) FROM INVOICEDET) "
     "+ (SELECT COUNT(*) FROM PAYHDR) + (SELECT COUNT(*) FROM PAYDET) FROM RDB$DATABASE"},
    {"PAYMENTSUMMARY", "SELECT COUNT(*) FROM PAYMENTSUMMARY(1,1)", kPaymentCount},
    {"printpayment", "SELECT COUNT(*) FROM PRINTPAYMENT(1,1)", kPaymentCount},
    {"ITEMINSUMMARY", "SELECT COUNT(*) FROM ITEMINSUMMARY(1,1)", "SELECT COUNT(*) FROM ITEMIN"},
    {"ITEMOUTSUMMARY", "SELECT COUNT(*) FROM ITEMOUTSUMMARY(1,1)",
     "SELECT (SELECT COUNT(*) FROM ITEMIN) + (SELECT COUNT(*) FROM ITEMOUT) FROM RDB$DATABASE"},
    {"WOHDRSUMMARY", "SELECT COUNT(*) FROM WOHDRSUMMARY(1,1)", kWorkOrderCount},
    {"WOHDRTRANSUMMARY", "SELECT COUNT(*) FROM WOHDRTRANSUMMARY(1,1)", kWorkOrderCount},
    {"WOCOSTSUMMARY", "SELECT COUNT(*) FROM WOCOSTSUMMARY", kWorkOrderCount},
};
constexpr int kSummaryCount = int(sizeof kSummaries / sizeof kSummaries[0]);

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

struct BenchDatabase
{
    QString path;
    int scale = 0;
};

QTemporaryDir *g_dir = nullptr;
BenchDatabase g_db[2]; // a tenth of the size, the full size

BenchDatabase makeDatabase(int scale)
{
    BenchDatabase b;
    b.scale = scale;
    b.path = QDir(g_dir->path()).filePath(QStringLiteral("bench%1.fdb").arg(scale));
    SchemaInstaller installer;
    installer.forcedWrites = false;
    installer.createDatabase(b.path, kUser, kPassword);
    Database db;
    db.attach(b.path, kUser, kPassword);
    QElapsedTimer timer;
    timer.start();
    for (const char *sql : kFill) {
        Transaction tr(db, Transaction::Mode::ReadWrite);
        tr.start();
        Statement st(db);
        st.prepare(tr, QString::fromLatin1(sql));
        if (!st.params().isEmpty())
            st.setParam(0, scale);
        st.execute();
        tr.commit();
    }
    db.detach();
    std::fprintf(stderr, "filled the database of scale %d in %.1f s\n", scale,
                 double(timer.elapsed()) / 1000.0);
    return b;
}

struct Timing
{
    double seconds = 0; // wall-clock time of one run
    double cpu = 0; // processor time of one run (the engine runs in this process)
    qlonglong rows = 0;
};

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
QMap<QString, Timing> g_timings; // "<name>|<scale>" for procedures, "count:<sql>|<scale>"

// Runs a one-row COUNT statement repeatedly; returns the mean time and the count.
void measure(benchmark::State &state,
             const BenchDatabase &b,
             const QString &sql,
             const QString &key)
{
    Database db;
    db.attach(b.path, kUser, kPassword);
    Transaction tr(db, Transaction::Mode::ReadOnly);
    tr.start();
    Statement st(db);
    st.prepare(tr, sql);
    st.open(); // warm the page cache once
    st.fetch();
    st.close();
    qlonglong rows = 0;
    double total = 0;
    double cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double c0 = processCpuSeconds();
        st.open();
        st.fetch();
        rows = st.value(0).toLongLong();
        st.close();
        cpu += processCpuSeconds() - c0;
        total += double(t.nsecsElapsed()) / 1e9;
        ++runs;
    }
    tr.commit();
    db.detach();
    state.counters["rows"] = double(rows);
    g_timings[key] = {runs ? total / runs : 0, runs ? cpu / runs : 0, rows};
}

void BM_Summary(benchmark::State &state)
{
    const Summary &s = kSummaries[state.range(0)];
    const BenchDatabase &b = g_db[state.range(1)];
    state.SetLabel(
        QStringLiteral("%1, scale %2").arg(QLatin1String(s.name)).arg(b.scale).toStdString());
    measure(state, b, QString::fromLatin1(s.statement),
            QStringLiteral("%1|%2").arg(QLatin1String(s.name)).arg(b.scale));
}

void BM_Count(benchmark::State &state)
{
    const Summary &s = kSummaries[state.range(0)];
    const BenchDatabase &b = g_db[state.range(1)];
    state.SetLabel(QStringLiteral("COUNT(*) for %1, scale %2")
                       .arg(QLatin1String(s.name))
                       .arg(b.scale)
                       .toStdString());
    measure(state, b, QString::fromLatin1(s.baseline),
            QStringLiteral("count:%1|%2").arg(QLatin1String(s.name)).arg(b.scale));
}

void registerAll()
{
    for (int i = 0; i < kSummaryCount; ++i) {
        for (int size = 0; size < 2; ++size) {
            benchmark::RegisterBenchmark("BM_Count", BM_Count)
                ->Args({i, size})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(size == 0 ? 10 : 3);
            benchmark::RegisterBenchmark("BM_Summary", BM_Summary)
                ->Args({i, size})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(size == 0 ? 10 : 3);
        }
    }
}

// Growth: full size against a tenth of it (linear is about 10). xCOUNT: the procedure against
// COUNT(*) over its tables on the same database. Wall-clock and processor time each.
void printTable()
{
    std::printf("\n%-26s %8s %8s | %9s %9s %6s %6s %6s | %9s %9s %6s %6s %6s\n", "procedure",
                "rows/10", "rows", "wall/10", "wall", "growth", "xCNT10", "xCNT", "cpu/10", "cpu",
                "growth", "xCNT10", "xCNT");
    std::printf("%-26s %8s %8s | %9s %9s %6s %6s %6s | %9s %9s %6s %6s %6s\n", "", "", "", "ms",
                "ms", "", "", "", "ms", "ms", "", "", "");
    auto ratio = [](double a, double b) {
        return b > 0 ? a / b : 0.0;
    };
    for (const Summary &s : kSummaries) {
        const QString n = QLatin1String(s.name);
        const Timing small = g_timings.value(n + "|1"), full = g_timings.value(n + "|10");
        const Timing cSmall = g_timings.value("count:" + n + "|1");
        const Timing cFull = g_timings.value("count:" + n + "|10");
        if (small.seconds <= 0 || full.seconds <= 0)
            continue;
        std::printf("%-26s %8lld %8lld | %9.1f %9.1f %6.1f %6.1f %6.1f | %9.1f %9.1f %6.1f %6.1f "
                    "%6.1f\n",
                    s.name, small.rows, full.rows, small.seconds * 1e3, full.seconds * 1e3,
                    ratio(full.seconds, small.seconds), ratio(small.seconds, cSmall.seconds),
                    ratio(full.seconds, cFull.seconds), small.cpu * 1e3, full.cpu * 1e3,
                    ratio(full.cpu, small.cpu), ratio(small.cpu, cSmall.cpu),
                    ratio(full.cpu, cFull.cpu));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    try {
        g_db[0] = makeDatabase(1);
        g_db[1] = makeDatabase(10);
    } catch (const std::exception &e) {
        const auto *db = dynamic_cast<const DbError *>(&e);
        std::fprintf(stderr, "cannot build the benchmark databases: %s\n",
                     db ? qPrintable(db->message()) : e.what());
        return 1;
    }
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
