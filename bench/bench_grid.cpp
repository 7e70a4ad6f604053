// A grid view of 100,000 rows against reading the same rows into the dataset alone, measured in
// the same run. The baseline opens the select and fetches every row into the dataset. The grid
// runs are timed to the moment the window has painted its final state:
//   show   - open the dataset under a shown view until every row is fetched and painted
//            (the view fetches in slices from the event loop);
//   sort   - a header click on a number column, on the shown view;
//   group  - grouping by a column of 25 values, on the shown view;
//   filter - a filter-row text on the shown view;
//   scroll - ten pages down and a jump to the last row.
// Each run also reports the longest single pass of the event loop ("longest pass"): the
// longest time the window could not react to the user while the work went on.
// Rows: KX_BENCH_ROWS (default 100000).
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/tdm.h"
#include "shell/grid/gridview.h"
#include "tests/support/tempdatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTreeView>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

using namespace kx;

namespace {

struct Env
{
    kx::test::TempDatabase db;
    std::unique_ptr<Tdm> dm;
    int rows = 100000;
    double fetchMs = 0;
};
Env *g_env = nullptr;

// Processor time of the whole process: on a shared machine it shows the work done, where the
// wall clock also shows the waiting for a processor.
double cpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Result
{
    double totalMs = 0;
    double bestMs = 1e18;
    double bestCpuMs = 1e18;
    int runs = 0;
    double longestPassMs = 0;
};
std::map<std::string, Result> g_results;

Dataset *rowsDataset()
{
    return g_env->dm->dtMainHdr;
}

void openRows()
{
    Dataset *ds = rowsDataset();
    ds->close();
    ds->setSelectSql(QStringLiteral("SELECT * FROM BIGLIST ORDER BY KEYID"));
    ds->open();
}

double fetchOnce()
{
    QElapsedTimer t;
    t.start();
    openRows();
    rowsDataset()->fetchAll();
    const double ms = t.nsecsElapsed() / 1e6;
    if (rowsDataset()->recordCount() != g_env->rows)
        std::fprintf(stderr, "fetched %d rows, expected %d\n", rowsDataset()->recordCount(),
                     g_env->rows);
    rowsDataset()->close();
    return ms;
}

GridViewDecl viewDecl()
{
    GridViewDecl v;
    v.name = QStringLiteral("tvBench");
    GridColumnDecl amount = shownColumn(QStringLiteral("AMOUNT"), QStringLiteral("Amount"));
    amount.displayFormat = QStringLiteral("###,###,##0.00");
    v.columns = {shownColumn(QStringLiteral("CUSTOMERNAME"), QStringLiteral("Customer Name")),
                 shownColumn(QStringLiteral("GROUPING"), QStringLiteral("Grouping")),
                 shownColumn(QStringLiteral("INVDATE"), QStringLiteral("Date")),
                 amount,
                 shownColumn(QStringLiteral("QTY"), QStringLiteral("Qty")),
                 hiddenColumn(QStringLiteral("REMARK")),
                 neverColumn(QStringLiteral("KEYID"))};
    v.footer = {countOf(QStringLiteral("CUSTOMERNAME"), QStringLiteral("Line(s): 0")),
                sumOf(QStringLiteral("AMOUNT"), QStringLiteral("Total Amt: ###,###,##0.00"))};
    v.groupFooter = v.footer;
    v.model = rowsDataset()->model();
    return v;
}

// Runs the event loop until done() holds, then paints; returns the longest single pass.
double pumpUntil(GridView &view, const std::function<bool()> &done)
{
    double longest = 0;
    QElapsedTimer pass;
    do {
        pass.start();
        QApplication::processEvents();
        longest = std::max(longest, pass.nsecsElapsed() / 1e6);
    } while (!done());
    pass.start();
    view.treeView()->viewport()->repaint();
    view.repaint();
    return std::max(longest, pass.nsecsElapsed() / 1e6);
}

std::unique_ptr<GridView> shownView()
{
    rowsDataset()->close();
    auto view = std::make_unique<GridView>(viewDecl());
    view->resize(1000, 700);
    view->show();
    QApplication::processEvents();
    return view;
}

void record(benchmark::State &state, const std::string &name, double ms, double longest, double cpu)
{
    state.SetIterationTime(ms / 1000.0);
    Result &r = g_results[name];
    r.bestCpuMs = std::min(r.bestCpuMs, cpu);
    r.totalMs += ms;
    r.bestMs = std::min(r.bestMs, ms);
    ++r.runs;
    r.longestPassMs = std::max(r.longestPassMs, longest);
    state.counters["x_fetch"] = r.totalMs / r.runs / g_env->fetchMs;
    state.counters["longest_pass_ms"] = r.longestPassMs;
}

void BM_FetchOnly(benchmark::State &state)
{
    for (auto _ : state) {
        const double cpu = cpuMs();
        const double ms = fetchOnce();
        record(state, "fetch only", ms, 0, cpuMs() - cpu);
    }
}

void BM_Show(benchmark::State &state)
{
    for (auto _ : state) {
        auto view = shownView();
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        double longest = 0;
        {
            QElapsedTimer open;
            open.start();
            openRows();
            longest = open.nsecsElapsed() / 1e6;
        }
        longest = std::max(longest, pumpUntil(*view, [&] { return !view->isFetching(); }));
        QApplication::processEvents(); // the sort or regrouping queued after the last fetch
        const double ms = t.nsecsElapsed() / 1e6;
        if (view->rowCount() != g_env->rows)
            state.SkipWithError("not every row arrived");
        record(state, "show", ms, longest, cpuMs() - cpu);
    }
}

// Times one action on a shown view holding every row.
void timeAction(benchmark::State &state,
                const std::string &name,
                const std::function<void(GridView &)> &action)
{
    for (auto _ : state) {
        auto view = shownView();
        openRows();
        view->fetchAllRows();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        QElapsedTimer pass;
        pass.start();
        action(*view);
        double longest = pass.nsecsElapsed() / 1e6;
        longest = std::max(longest, pumpUntil(*view, [] { return true; }));
        record(state, name, t.nsecsElapsed() / 1e6, longest, cpuMs() - cpu);
    }
}

void BM_Sort(benchmark::State &state)
{
    timeAction(state, "sort", [](GridView &v) {
        v.headerClicked(v.column(QStringLiteral("AMOUNT"))->index(), Qt::NoModifier);
    });
}

void BM_Group(benchmark::State &state)
{
    timeAction(state, "group", [](GridView &v) { v.groupBy(QStringLiteral("GROUPING")); });
}

void BM_GroupExpandAll(benchmark::State &state)
{
    timeAction(state, "group, all expanded", [](GridView &v) {
        v.groupBy(QStringLiteral("GROUPING"));
        v.expandAll();
    });
}

void BM_Filter(benchmark::State &state)
{
    timeAction(state, "filter", [](GridView &v) {
        v.setFilterText(QStringLiteral("CUSTOMERNAME"), QStringLiteral("99"));
    });
}

void BM_Scroll(benchmark::State &state)
{
    timeAction(state, "scroll", [](GridView &v) {
        QTreeView *tree = v.treeView();
        for (int i = 0; i < 10; ++i) {
            QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(tree, &pageDown);
            tree->viewport()->repaint();
        }
        tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum());
    });
}

void setUp(Env &env)
{
    env.rows = qEnvironmentVariableIntValue("KX_BENCH_ROWS");
    if (env.rows <= 0)
        env.rows = 100000;
    env.db.createEmpty(QStringLiteral("bench.fdb"));
    env.dm = std::make_unique<Tdm>();
    if (!env.dm->ConnectDatabase(env.db.path(), kx::test::TempDatabase::user(),
                                 kx::test::TempDatabase::password()))
        throw std::runtime_error("cannot open the benchmark database");
    Database &db = env.dm->MainDB;
    Transaction &tr = env.dm->trWrite;
    db.executeImmediate(
        tr,
        QStringLiteral(
            "CREATE TABLE BIGLIST (KEYID INTEGER NOT NULL PRIMARY KEY, CUSTOMERNAME VARCHAR(40), "
            "GROUPING VARCHAR(20), INVDATE DATE, AMOUNT NUMERIC(18,2), QTY INTEGER, "
            "REMARK VARCHAR(60))"));
    tr.commit();
    db.executeImmediate(
        tr,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO BIGLIST VALUES (:I, 'Customer ' || :I, 'Group ' || MOD(:I * 7, 25), "
            "DATEADD(MOD(:I, 365) DAY TO DATE '2024-01-01'), MOD(:I * 37, 100000) / 3.0, "
            "MOD(:I, 50), 'Remark ' || :I); I = I + 1; END END")
            .arg(env.rows));
    tr.commit();
    fetchOnce(); // warm the page cache
    double best = 1e18;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, fetchOnce());
    env.fetchMs = best;
}

} // namespace

BENCHMARK(BM_FetchOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Show)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Sort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Group)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupExpandAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Filter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Env env;
    g_env = &env;
    setUp(env);
    std::printf("%d rows; baseline fetch into the dataset: %.1f ms (best of 3)\n", env.rows,
                env.fetchMs);
    benchmark::RunSpecifiedBenchmarks();
    // Ratios of the best runs: the machine may be shared, and the best run of each is the one
    // least disturbed. The fetch baseline is the best of its own runs in this table.
    const Result &fetch = g_results["fetch only"];
    const double base = std::min(fetch.bestMs, env.fetchMs);
    std::printf("\n%-22s %9s %9s %11s %9s %10s %16s\n", "run", "best ms", "mean ms", "best/fetch",
                "cpu ms", "cpu/fetch", "longest pass ms");
    for (const auto &[name, r] : g_results)
        std::printf("%-22s %9.1f %9.1f %11.2f %9.1f %10.2f %16.1f\n", name.c_str(), r.bestMs,
                    r.totalMs / r.runs, r.bestMs / base, r.bestCpuMs, r.bestCpuMs / fetch.bestCpuMs,
                    r.longestPassMs);
    benchmark::Shutdown();
    env.dm.reset();
    return 0;
}
