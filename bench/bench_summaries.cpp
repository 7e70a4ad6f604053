// The summary procedures against a plain COUNT(*) over the tables each one reads, on a database
// of a tenth of the full size and on the full one, measured in the same run:
//   full size: 100,000 invoices and 10,000 cash bills (5 lines each), 10,000 payments (2 lines),
//   20,000 stock receipts with an issue each, 5,000 work orders (2 flow steps, 2 materials,
//   2 shop-floor transactions with 2 outputs and a material receipt each).
// A procedure that stays linear takes about ten times as long on the full database, and keeps
// its ratio to the COUNT(*) baseline. The table printed at the end gives both.
#include "bench/benchdata.h"
#include "data/fbclient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>

#include <cstdio>
#include <ctime>

using namespace kx;

namespace {

const QString kUser = kx::serverLogin().user;
const QString kPassword = kx::serverLogin().password;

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

struct BenchDatabase
{
    QString path;
    int scale = 0;
};

BenchDatabase g_db[2]; // a tenth of the size, the full size

// The databases are built once and kept in the benchmark cache folder (bench/benchdata.h).
BenchDatabase makeDatabase(int scale)
{
    BenchDatabase b;
    b.scale = scale;
    b.path = bench::cachedDatabase(scale);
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
