// Report engine speed: a list report of 50,000 rows (1,000 A4 pages) read from a Firebird
// database, prepared (two passes, for "Page n of m") and exported to PDF. Every figure is also
// given as a ratio against reading the same rows alone in the same run.
//
//   bench_report [--benchmark_repetitions=3]
#include "data/fbclient.h"
#include "reports/engine/exporters.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/tool/sqldatasource.h"
#include "tests/support/tempdatabase.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace kx;

namespace {

constexpr int kRows = 50000; // 50 rows of 5 mm per page

// Wall-clock and process CPU seconds; on a busy machine the CPU figures are the steadier ones.
struct Clock
{
    QElapsedTimer wall;
    double cpu0 = cpuNow();
    Clock() { wall.start(); }
    static double cpuNow()
    {
        timespec ts {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec / 1e9;
    }
    double wallSeconds() const { return wall.nsecsElapsed() / 1e9; }
    double cpuSeconds() const { return cpuNow() - cpu0; }
};

struct Timing
{
    double wall = 0;
    double cpu = 0;
    Timing &operator+=(const Timing &o)
    {
        wall += o.wall;
        cpu += o.cpu;
        return *this;
    }
};
const QString kSelect = QStringLiteral(
    "select keyid, itemcode, description, qty, price, receivedon from stock order by keyid");

struct Fixture
{
    test::TempDatabase tdb;
    Database db;
    Timing rawRead; // the baseline, measured before any benchmark runs

    Fixture()
    {
        tdb.createEmpty();
        db.attach(tdb.path(), test::TempDatabase::user(), test::TempDatabase::password());
        Transaction tr(db, Transaction::Mode::ReadWrite);
        db.executeImmediate(
            tr,
            QStringLiteral(
                "create table stock (keyid integer not null primary key, itemcode varchar(20), "
                "description varchar(60), qty integer, price numeric(15,2), receivedon date)"));
        tr.commit();
        db.executeImmediate(
            tr,
            QStringLiteral(
                "execute block as declare i integer = 1; begin "
                "while (i <= %1) do begin "
                "insert into stock values (:i, 'ITM-' || lpad(:i, 6, '0'), "
                "'Stock item number ' || :i || ' with a description', mod(:i * 7, 500), "
                "mod(:i * 13, 10000) / 100.0, dateadd(mod(:i, 365) day to date '2024-01-01')); "
                "i = i + 1; end end")
                .arg(kRows));
        tr.commit();
        // The baseline is the best of three warm reads.
        readRowsOnce();
        rawRead = readRowsOnce();
        for (int i = 0; i < 2; ++i) {
            const Timing t = readRowsOnce();
            rawRead.wall = qMin(rawRead.wall, t.wall);
            rawRead.cpu = qMin(rawRead.cpu, t.cpu);
        }
    }

    // The baseline: every row and every column fetched and converted, nothing else.
    Timing readRowsOnce()
    {
        Clock t;
        Transaction tr(db, Transaction::Mode::ReadOnly);
        tr.start();
        Statement st(db);
        st.prepare(tr, kSelect);
        st.open();
        qint64 n = 0;
        while (st.fetch()) {
            const QVariantList row = st.row();
            benchmark::DoNotOptimize(row);
            ++n;
        }
        tr.commit();
        if (n != kRows)
            throw std::runtime_error("unexpected row count");
        return Timing {t.wallSeconds(), t.cpuSeconds()};
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

QByteArray listLayout()
{
    ReportDocument doc;
    doc.title = QStringLiteral("Stock list");
    ReportPage *page = doc.addPage();
    auto text = [](ReportBand *b, const QString &name, double x, double w, const QString &t,
                   Qt::Alignment align = Qt::AlignLeft, const QString &format = QString()) {
        TextObject *o = b->add<TextObject>(name, QRectF(x, 0, w, b->height));
        o->text = t;
        o->alignment = align | Qt::AlignVCenter;
        o->displayFormat = format;
        o->font.size = 8;
        o->frame.bottom = true;
        o->frame.width = 0.1;
    };
    ReportBand *header = page->addBand(BandType::PageHeader, QStringLiteral("Header"), 10);
    text(header, QStringLiteral("Title"), 0, 120, QStringLiteral("Stock list"));
    text(header, QStringLiteral("PageNo"), 120, 70, QStringLiteral("Page [Page#] of [TotalPages#]"),
         Qt::AlignRight);
    ReportBand *cols = page->addBand(BandType::ColumnHeader, QStringLiteral("Columns"), 6);
    const QStringList captions
        = {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Received"),
           QStringLiteral("Qty"),  QStringLiteral("Price"),       QStringLiteral("Amount")};
    const double xs[] = {0, 25, 95, 120, 140, 160};
    const double ws[] = {25, 70, 25, 20, 20, 30};
    for (int i = 0; i < 6; ++i)
        text(cols, QStringLiteral("C%1").arg(i), xs[i], ws[i], captions.at(i));
    ReportBand *row = page->addBand(BandType::MasterData, QStringLiteral("Row"), 5);
    row->dataSet = QStringLiteral("Stock");
    text(row, QStringLiteral("Code"), xs[0], ws[0], QStringLiteral("[Stock.\"ITEMCODE\"]"));
    text(row, QStringLiteral("Desc"), xs[1], ws[1], QStringLiteral("[Stock.\"DESCRIPTION\"]"));
    text(row, QStringLiteral("Date"), xs[2], ws[2],
         QStringLiteral("[FormatDateTime('dd/MM/yyyy', Stock.\"RECEIVEDON\")]"));
    text(row, QStringLiteral("Qty"), xs[3], ws[3], QStringLiteral("[Stock.\"QTY\"]"),
         Qt::AlignRight, QStringLiteral("#,##0"));
    text(row, QStringLiteral("Price"), xs[4], ws[4], QStringLiteral("[Stock.\"PRICE\"]"),
         Qt::AlignRight, QStringLiteral("#,##0.00"));
    text(row, QStringLiteral("Amount"), xs[5], ws[5],
         QStringLiteral("[Stock.\"QTY\" * Stock.\"PRICE\"]"), Qt::AlignRight,
         QStringLiteral("#,##0.00"));
    ReportBand *footer = page->addBand(BandType::PageFooter, QStringLiteral("Footer"), 8);
    text(footer, QStringLiteral("PageTotal"), 100, 90,
         QStringLiteral("Page total [SUM(Stock.\"QTY\" * Stock.\"PRICE\")]"), Qt::AlignRight,
         QStringLiteral("#,##0.00"));
    return doc.saveToBytes();
}

void report(benchmark::State &state, const Timing &total, int pages)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["pages"] = pages;
    state.counters["ms_per_page"] = total.wall / n * 1000 / pages;
    state.counters["cpu_ms_per_page"] = total.cpu / n * 1000 / pages;
    state.counters["x_raw_read"] = total.wall / n / fixture().rawRead.wall;
    state.counters["x_raw_read_cpu"] = total.cpu / n / fixture().rawRead.cpu;
}

} // namespace

static void BM_ReadRowsAlone(benchmark::State &state)
{
    Timing total;
    for (auto _ : state)
        total += fixture().readRowsOnce();
    report(state, total, 1000);
}
BENCHMARK(BM_ReadRowsAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_PrepareListReport(benchmark::State &state)
{
    const QByteArray layout = listLayout();
    Timing total;
    int pages = 0;
    for (auto _ : state) {
        SqlDataSource stock(fixture().db, QStringLiteral("Stock"), kSelect);
        ReportPlayer player;
        player.loadFromBytes(layout);
        player.addDataSource(&stock);
        Clock t;
        player.prepare();
        total += Timing {t.wallSeconds(), t.cpuSeconds()};
        pages = player.pages().pageCount();
    }
    report(state, total, pages);
}
BENCHMARK(BM_PrepareListReport)->Unit(benchmark::kMillisecond)->Iterations(2);

static void BM_PrepareAndExportPdf(benchmark::State &state)
{
    const QByteArray layout = listLayout();
    QTemporaryDir dir;
    Timing total;
    Timing exportOnly;
    int pages = 0;
    for (auto _ : state) {
        SqlDataSource stock(fixture().db, QStringLiteral("Stock"), kSelect);
        ReportPlayer player;
        player.loadFromBytes(layout);
        player.addDataSource(&stock);
        Clock t;
        player.prepare();
        const Timing prepared {t.wallSeconds(), t.cpuSeconds()};
        player.exportTo(QStringLiteral("pdf"), dir.filePath(QStringLiteral("list.pdf")));
        const Timing all {t.wallSeconds(), t.cpuSeconds()};
        total += all;
        exportOnly += Timing {all.wall - prepared.wall, all.cpu - prepared.cpu};
        pages = player.pages().pageCount();
    }
    report(state, total, pages);
    state.counters["pdf_cpu_ms_per_page"] = exportOnly.cpu / state.iterations() * 1000 / pages;
}
BENCHMARK(BM_PrepareAndExportPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture(); // build the database before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
