// Report engine speed against reading the report's rows alone, in one run:
//   - a list report (6 columns, 50 rows of 5 mm per A4 page, "Page n of m" in the header) over
//     10,000, 50,000 (the 1,000-page report) and 100,000 rows of a table;
//   - the delivered invoice layout over 550 invoices of the benchmark database of scale 1 (about
//     500 pages) and 5,500 of scale 10 (one page each, 5 lines), read through the program's report
//     data sets;
// each prepared, prepared and written to PDF, and shown in the preview (the command to the first
// painted page). Growth: the 10x figure against the 1x one (linear is about 10).
//
//   bench_report [--runs N] [--only list|invoice] [--scales 1,10] [--no-pdf]
//   bench_report --write-layout FILE      (the list layout, for kxreport under a profiler)
#include "bench/benchdata.h"
#include "data/fbclient.h"
#include "data/tdm.h"
#include "reports/engine/exporters.h"
#include "reports/engine/reportplayer.h"
#include "reports/engine/scriptfunctions.h"
#include "reports/engine/tool/sqldatasource.h"
#include "reports/engine/ui/pageview.h"
#include "reports/engine/ui/reportpreview.h"
#include "reports/reportdatasources.h"
#include "reports/reportprinting.h"
#include "tests/support/fakeprompter.h"
#include "tests/support/tempdatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

using namespace kx;
using bench::Stopwatch;
using bench::Timing;

namespace {

// Timed runs per figure; best() keeps the best of them. --runs sets it, never below 1.
int g_runs = 3;
// Cleared by --no-pdf, which skips every "prepared + PDF" figure.
bool g_pdf = true;

// ------------------------------------------------------------------ results table

struct Figure
{
    // Key for findFigure and for the growth pairs built in main.
    QString name;
    int rows = 0;
    int pages = 0;
    Timing t;
    // Empty for a read-rows figure itself, which has no floor of its own.
    QString floor; // the figure this one is divided by
};

// Figures in the order they were added; printTable prints them in that order.
QList<Figure> g_figures;

// Linear search returning the first match, or null. The pointer stays valid only while nothing is
// appended; printTable only reads.
const Figure *findFigure(const QString &name)
{
    for (const Figure &f : g_figures)
        if (f.name == name)
            return &f;
    return nullptr;
}

// Calls once g_runs times; Timing::keepBest decides which result counts as best.
Timing best(const std::function<Timing()> &once)
{
    Timing b;
    for (int i = 0; i < g_runs; ++i)
        b.keepBest(once());
    return b;
}

void add(const QString &name, int rows, int pages, const Timing &t, const QString &floor)
{
    g_figures.append(Figure {name, rows, pages, t, floor});
    // Prints each figure to standard error as soon as it exists. The wall and cpu values are
    // multiplied by 1000 to show milliseconds.
    std::fprintf(stderr, "  %-34s %8d rows %6d pages  wall %9.1f ms  cpu %9.1f ms\n",
                 qPrintable(name), rows, pages, t.wall * 1000, t.cpu * 1000);
}

// ------------------------------------------------------------------ the preview's first page

// Runs the program's preview on the player (ReportPlayer::showReport with the installed preview)
// and answers the time from the command to the end of the first paint that shows a page.
Timing firstPageInPreview(ReportPlayer &player, const Stopwatch &clock)
{
    // The event filter that detects the first painted page and stops the clock.
    struct Watch : QObject
    {
        explicit Watch(const Stopwatch &c)
            : clock(c)
        { }
        const Stopwatch &clock;
        Timing shown;
        bool done = false;
        // Sees events for every object in the application. It acts only on the first Paint of a
        // widget whose parent is named PageView, inside a ReportPreview that already holds a page.
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (done || e->type() != QEvent::Paint || !o->parent()
                || o->parent()->objectName() != QLatin1String("PageView"))
                return false;
            // Paint events go only to widgets, so the cast holds. window() climbs to the preview
            // dialog.
            auto *preview = qobject_cast<ReportPreview *>(static_cast<QWidget *>(o)->window());
            if (!preview || preview->pageCount() < 1)
                return false;
            // Set before the deferred call, so later paints are ignored and only one timer is
            // queued.
            done = true;
            // After this paint has been done: the page is on the screen.
            QTimer::singleShot(0, preview, [this, preview] {
                shown = clock.elapsed();
                preview->reject();
            });
            // Always false, so the paint itself goes ahead.
            return false;
        }
    } watch(clock);
    // The filter lives on this stack frame, so it is installed only around showReport.
    qApp->installEventFilter(&watch);
    player.showReport();
    qApp->removeEventFilter(&watch);
    // Without a painted page there is no figure to report, so the whole run aborts.
    if (!watch.done)
        throw std::runtime_error("the preview showed no page");
    return watch.shown;
}

// Measured from the stopwatch start, which the callers place before loading the layout or readying
// the player.
Timing prepareOnly(ReportPlayer &player, const Stopwatch &clock)
{
    player.prepare();
    return clock.elapsed();
}

// ------------------------------------------------------------------ list report

constexpr int kListRowsMax = 100000;

// %1 is the key cap. Keys run from 1 up to kListRowsMax, so "keyid <= 50000" returns exactly 50000
// rows.
const QString kStockSelect = QStringLiteral(
    "select keyid, itemcode, description, qty, price, receivedon from stock where keyid <= %1 "
    "order by keyid");

// Builds the list layout in memory and serialises it. Positions are in millimetres: a 10 mm
// header, 6 mm column header, 5 mm rows and an 8 mm footer.
QByteArray listLayout()
{
    ReportDocument doc;
    doc.title = QStringLiteral("Stock list");
    ReportPage *page = doc.addPage();
    // Each text object spans its band's height at x with width w. It is vertically centred in
    // 8-point type with a thin bottom rule.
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
    // Each x is the previous x plus its width (0+25=25, 25+70=95, …, 160+30=190), so the columns
    // abut across 190 mm.
    const double xs[] = {0, 25, 95, 120, 140, 160};
    const double ws[] = {25, 70, 25, 20, 20, 30};
    for (int i = 0; i < 6; ++i)
        text(cols, QStringLiteral("C%1").arg(i), xs[i], ws[i], captions.at(i));
    ReportBand *row = page->addBand(BandType::MasterData, QStringLiteral("Row"), 5);
    // Binds the row band to the data set named Stock, the name SqlDataSource gets in listReport.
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
    // Summed per page, so the footer is evaluated anew on each page.
    text(footer, QStringLiteral("PageTotal"), 100, 90,
         QStringLiteral("Page total [SUM(Stock.\"QTY\" * Stock.\"PRICE\")]"), Qt::AlignRight,
         QStringLiteral("#,##0.00"));
    // Every run reloads these bytes, so each run starts from the same layout.
    return doc.saveToBytes();
}

// Builds one temporary database whose stock table holds kListRowsMax rows. Every list figure reads
// a key-ordered prefix of it.
struct StockDatabase
{
    test::TempDatabase tdb;
    Database db;

    StockDatabase()
    {
        tdb.createEmpty();
        db.attach(tdb.path(), test::TempDatabase::user(), test::TempDatabase::password());
        Transaction tr(db, Transaction::Mode::ReadWrite);
        db.executeImmediate(
            tr,
            QStringLiteral(
                "create table stock (keyid integer not null primary key, itemcode varchar(20), "
                "description varchar(60), qty integer, price numeric(15,2), receivedon date)"));
        // The table must be committed before the insert block can use it. The same Transaction
        // object is reused for the insert.
        tr.commit();
        // One execute block inserts every row on the server. i runs from 1 to kListRowsMax, so
        // each keyid equals its row number.
        db.executeImmediate(
            tr,
            QStringLiteral(
                "execute block as declare i integer = 1; begin "
                "while (i <= %1) do begin "
                "insert into stock values (:i, 'ITM-' || lpad(:i, 6, '0'), "
                "'Stock item number ' || :i || ' with a description', mod(:i * 7, 500), "
                "mod(:i * 13, 10000) / 100.0, dateadd(mod(:i, 365) day to date '2024-01-01')); "
                "i = i + 1; end end")
                .arg(kListRowsMax));
        tr.commit();
    }

    // The floor: every row and every column fetched and converted, nothing else.
    Timing readRows(int rows)
    {
        // Starts before the transaction, so starting and committing it count toward the floor.
        Stopwatch t;
        Transaction tr(db, Transaction::Mode::ReadOnly);
        tr.start();
        Statement st(db);
        st.prepare(tr, kStockSelect.arg(rows));
        st.open();
        int n = 0;
        while (st.fetch()) {
            const QVariantList row = st.row();
            // Counts rows with at least one column, only to check below that every row arrived.
            n += row.size() > 0;
        }
        tr.commit();
        // A short read stops the benchmark. With a row count above kListRowsMax it always does.
        if (n != rows)
            throw std::runtime_error("unexpected row count");
        return t.elapsed();
    }
};

// For each row count: the read floor first, then prepare, prepare plus PDF, and the first preview
// page, each the best of g_runs.
void listReport(const QList<int> &rowCounts)
{
    std::fprintf(stderr, "list report: building the table of %d rows\n", kListRowsMax);
    StockDatabase sdb;
    const QByteArray layout = listLayout();
    QTemporaryDir dir;
    for (const int rows : rowCounts) {
        const QString tag = QStringLiteral("list %1").arg(rows);
        // An untimed read first, so the timed runs do not pay for cold reads.
        sdb.readRows(rows); // warm
        const Timing read = best([&] { return sdb.readRows(rows); });
        add(tag + QStringLiteral(" read rows"), rows, 0, read, QString());
        // Set by the run lambda; the figures record the page count of the last run.
        int pages = 0;
        // The command: from loading the layout to what `what` answers.
        auto run = [&](const std::function<Timing(ReportPlayer &, const Stopwatch &)> &what) {
            // A fresh data source and player on each run, so no run reuses another's prepared
            // pages. The stopwatch starts after they exist, but before the layout loads.
            SqlDataSource stock(sdb.db, QStringLiteral("Stock"), kStockSelect.arg(rows));
            ReportPlayer player;
            Stopwatch t;
            player.loadFromBytes(layout);
            player.addDataSource(&stock);
            const Timing taken = what(player, t);
            // Only a prepared player has pages to count.
            if (player.isPrepared())
                pages = player.pages().pageCount();
            return taken;
        };
        const Timing prepared = best([&] { return run(prepareOnly); });
        // The floor name matches the read-rows figure added above, so printTable can find it.
        add(tag + QStringLiteral(" prepared"), rows, pages, prepared, tag + " read rows");
        if (g_pdf) {
            // Every PDF run overwrites the same file. The temporary folder is removed when
            // listReport returns.
            const QString file = dir.filePath(QStringLiteral("list.pdf"));
            const Timing pdf = best([&] {
                return run([&](ReportPlayer &p, const Stopwatch &t) {
                    p.prepare();
                    p.exportTo(QStringLiteral("pdf"), file);
                    return t.elapsed();
                });
            });
            add(tag + QStringLiteral(" prepared + PDF"), rows, pages, pdf, tag + " read rows");
        }
        const Timing shown = best([&] { return run(firstPageInPreview); });
        add(tag + QStringLiteral(" preview first page"), rows, pages, shown, tag + " read rows");
    }
}

// ------------------------------------------------------------------ invoice run

// The delivered invoice layout (slot 203) printed as a list over the first `invoices` invoices
// of a benchmark database, through the program's report data sets, as Print does.
struct InvoiceRun
{
    test::FakePrompter prompter;
    Tdm dm;
    StoredLayout stored;

    // Opens the cached benchmark database of this scale, loads the report data sets and reads the
    // layout stored in slot 203. Any failure throws, and main then exits with 1.
    explicit InvoiceRun(int scale)
    {
        const QString path = bench::cachedDatabase(scale);
        if (!dm.ConnectDatabase(path, bench::user(), bench::password())
            || !LoadReportDataSources(dm))
            throw std::runtime_error("the benchmark database did not open");
        stored = loadStoredLayout(dm, 203);
        if (stored.content.isEmpty())
            throw std::runtime_error("no invoice layout");
    }
    // Frees the data sets loaded in the constructor.
    ~InvoiceRun() { FreeReportDataSources(dm); }

    // "rows n to n" selects the nth invoice in key order. Its key caps the filter, so exactly the
    // first n invoices print even when keys have gaps.
    qint64 lastKey(int invoices)
    {
        Transaction tr(dm.MainDB, Transaction::Mode::ReadOnly);
        tr.start();
        Statement st(dm.MainDB);
        st.prepare(tr,
                   QStringLiteral("select keyid from invoicehdr order by keyid rows %1 to %1")
                       .arg(invoices));
        st.open();
        // Fewer invoices than asked stops the run.
        if (!st.fetch())
            throw std::runtime_error("not enough invoices");
        const qint64 key = st.row().value(0).toLongLong();
        tr.commit();
        return key;
    }

    ReportPrintJob job(int invoices)
    {
        ReportPrintJob j;
        j.slot = 203;
        j.givenLayout = true;
        j.content = stored.content;
        // Limits the invoice data set to KEYID at most the key that lastKey finds.
        j.filterText = QStringLiteral("<*DS*>Invoice|rptdsInv\r\nrptdsInv|Key|KEYID|<=|%1|\r\n")
                           .arg(lastKey(invoices));
        j.list = true;
        return j;
    }

    void ready(ReportPlayer &player, const ReportPrintJob &j)
    {
        if (prepareStoredReport(dm, player, j) != PrintStatus::Ready)
            throw std::runtime_error("the invoice report is not ready");
    }

    // The floor: the report data sets the layout uses opened and every row read.
    Timing readRows(const ReportPrintJob &j, int *rows)
    {
        // A fresh player per call; the stopwatch includes ready(), the same set-up the other runs
        // time.
        ReportPlayer player;
        Stopwatch t;
        ready(player, j);
        int n = 0;
        for (ReportDataSource *s : player.dataSources()) {
            // Only these two data sets are walked, and n counts their rows together.
            if (s->userName() != QLatin1String("Invoice")
                && s->userName() != QLatin1String("Company"))
                continue;
            s->open();
            for (s->first(); !s->eof(); s->next())
                ++n;
            s->close();
        }
        const Timing taken = t.elapsed();
        // Only the warm-up call asks for the count.
        if (rows)
            *rows = n;
        return taken;
    }
};

// The same order as listReport, but rows come through the program's report data sets rather than
// one SQL source.
void invoiceRun(int scale, int invoices)
{
    std::fprintf(stderr, "invoice run: %d invoices of scale %d\n", invoices, scale);
    InvoiceRun ir(scale);
    const ReportPrintJob j = ir.job(invoices);
    const QString tag = QStringLiteral("invoices %1").arg(invoices);
    int rows = 0;
    // The untimed warm-up also supplies the row count shown in every figure.
    ir.readRows(j, &rows); // warm
    const Timing read = best([&] { return ir.readRows(j, nullptr); });
    add(tag + QStringLiteral(" read rows"), rows, 0, read, QString());
    QTemporaryDir dir;
    int pages = 0;
    auto run = [&](const std::function<Timing(ReportPlayer &, const Stopwatch &)> &what) {
        ReportPlayer player;
        // Starts before ready(), so opening the report data sets counts in every figure.
        Stopwatch t;
        ir.ready(player, j);
        const Timing taken = what(player, t);
        if (player.isPrepared())
            pages = player.pages().pageCount();
        return taken;
    };
    const Timing prepared = best([&] { return run(prepareOnly); });
    add(tag + QStringLiteral(" prepared"), rows, pages, prepared, tag + " read rows");
    if (g_pdf) {
        const QString file = dir.filePath(QStringLiteral("invoices.pdf"));
        const Timing pdf = best([&] {
            return run([&](ReportPlayer &p, const Stopwatch &t) {
                p.prepare();
                p.exportTo(QStringLiteral("pdf"), file);
                return t.elapsed();
            });
        });
        add(tag + QStringLiteral(" prepared + PDF"), rows, pages, pdf, tag + " read rows");
    }
    const Timing shown = best([&] { return run(firstPageInPreview); });
    add(tag + QStringLiteral(" preview first page"), rows, pages, shown, tag + " read rows");
}

// ------------------------------------------------------------------ the table

void printTable(const std::map<QString, QString> &growthPairs)
{
    std::printf("Best of %d runs; x read = the figure against reading the same rows alone in "
                "the same run; growth = the 10x figure against the 1x one.\n",
                g_runs);
    std::printf("%-34s %7s %6s | %9s %8s %6s | %9s %8s %6s %6s\n", "figure", "rows", "pages",
                "wall ms", "ms/page", "x read", "cpu ms", "ms/page", "x read", "growth");
    for (const Figure &f : g_figures) {
        // Figures without a floor, or whose floor was not added, leave the ratio columns blank.
        const Figure *floor = f.floor.isEmpty() ? nullptr : findFigure(f.floor);
        // Seconds times 1000 over the page count gives ms per page: 2.5 s over 1000 pages shows
        // 2.50.
        auto perPage = [&](double s) {
            return f.pages > 0 ? QString::number(s * 1000 / f.pages, 'f', 2) : QString();
        };
        // Also blank when the floor time is zero, avoiding a division by zero.
        auto ratio = [&](double s, double fl) {
            return floor && fl > 0 ? QString::number(s / fl, 'f', 1) : QString();
        };
        QString growth;
        // Only figures named as keys in growthPairs get a growth value: processor time over that
        // of the smaller run. For example, 12 s against 1.2 s shows 10.0.
        const auto g = growthPairs.find(f.name);
        if (g != growthPairs.end()) {
            if (const Figure *small = findFigure(g->second))
                growth = QString::number(f.t.cpu / small->t.cpu, 'f', 1);
        }
        std::printf("%-34s %7d %6d | %9.1f %8s %6s | %9.1f %8s %6s %6s\n", qPrintable(f.name),
                    f.rows, f.pages, f.t.wall * 1000, qPrintable(perPage(f.t.wall)),
                    qPrintable(ratio(f.t.wall, floor ? floor->t.wall : 0)), f.t.cpu * 1000,
                    qPrintable(perPage(f.t.cpu)),
                    qPrintable(ratio(f.t.cpu, floor ? floor->t.cpu : 0)), qPrintable(growth));
    }
    std::printf("(growth and ratios from processor time)\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen by default, so the run needs no display. A platform already set in the environment
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString only;
    QList<int> scales {1, 10};
    const QStringList args = app.arguments();
    // Unknown arguments are ignored, as is an option given without its value.
    for (int i = 1; i < args.size(); ++i) {
        // A non-number reads as 0 and is raised to 1.
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            g_runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--only") && i + 1 < args.size())
            only = args.at(++i);
        else if (args.at(i) == QLatin1String("--no-pdf"))
            g_pdf = false;
        else if (args.at(i) == QLatin1String("--write-layout") && i + 1 < args.size()) {
            // The list layout as a file, for kxreport runs under a profiler.
            QFile f(args.at(++i));
            // Ends at once, with 0 when the file was written and 1 otherwise. Later arguments are
            // not read.
            return f.open(QIODevice::WriteOnly) && f.write(listLayout()) >= 0 ? 0 : 1;
        } else if (args.at(i) == QLatin1String("--scales") && i + 1 < args.size()) {
            scales.clear();
            // Each comma-separated piece is one scale; a non-number gives 0.
            for (const QString &s : args.at(++i).split(QLatin1Char(',')))
                scales << s.toInt();
        }
    }
    // Installs the preview whose PageView firstPageInPreview waits for.
    installReportPreview();
    // Lives until main returns, covering every report run.
    NumToLettersFunction numToLetters; // as the program registers it
    std::map<QString, QString> growth;
    try {
        if (only.isEmpty() || only == QLatin1String("list")) {
            QList<int> rows;
            for (int s : scales)
                rows << 10000 * s;
            // Inserted second: the default scales give 10000, 50000, 100000. With one scale, 1
            // gives 10000, 50000; with none, just 50000.
            if (!rows.contains(50000))
                rows.insert(rows.size() > 1 ? 1 : rows.size(), 50000);
            listReport(rows);
            // These pairs only show when a "list 100000" figure exists, that is, when scale 10 was
            // run.
            for (const char *what :
                 {" read rows", " prepared", " prepared + PDF", " preview first page"})
                growth[QStringLiteral("list 100000") + QLatin1String(what)]
                    = QStringLiteral("list 10000") + QLatin1String(what);
        }
        if (only.isEmpty() || only == QLatin1String("invoice")) {
            for (int s : scales)
                invoiceRun(s, 550 * s);
            for (const char *what :
                 {" read rows", " prepared", " prepared + PDF", " preview first page"})
                growth[QStringLiteral("invoices 5500") + QLatin1String(what)]
                    = QStringLiteral("invoices 550") + QLatin1String(what);
        }
    } catch (const std::exception &e) {
        // Any failure ends the run with 1 and no table.
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
    // The table goes to standard output; progress lines went to standard error.
    printTable(growth);
    return 0;
}
