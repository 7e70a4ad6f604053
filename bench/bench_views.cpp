// The program's speed against the database's own, on the benchmark databases of a tenth of the
// full size and of the full size (bench/benchdata.h), measured in one run:
//   floors  - a bare fetch loop over the client's interfaces (prepare, open the cursor,
//             fetchNext into the message buffer, no conversion) and isql-fb printing the same
//             rows to /dev/null, for the statement of each view;
//   dataset - the same statement read into a Dataset (every value converted);
//   views   - views 200, 400, 620 and 640 opened in the real main window (statement, fetch,
//             grid with footers, grouping and detail levels): first rows painted, all rows in;
//   start   - the main window built to its log-in page, and logging in to the home page,
//             against attaching the database alone;
//   memory  - resident memory of the program with the full-size invoice view open, against
//             the size of the rows the database handed over (a child process of its own).
// Every figure is the best of several runs, wall-clock and processor time each; the ratios are
// against the bare loop of the same statement, and growth is full size against a tenth.
//
//   bench_views [--runs N] [--scales 1,10] [--only floors|window] [--statements table,200,...]
#include "bench/benchdata.h"
#include "data/appglobals.h"
#include "data/dataset.h"
#include "data/schemainstaller.h"
#include "data/tdm.h"
#include "documents/editoropeners.h"
#include "maintenance/maintenancemodule.h"
#include "production/productionmodules.h"
#include "reports/ui/reporthooks.h"
#include "shell/grid/gridview.h"
#include "shell/tfrmfabrikxmain.h"
#include "shell/tfrmrptfilters.h"
#include "shell/viewcatalogue.h"
#include "shell/viewmodule.h"
#include "tests/support/fakeprompter.h"

#include <firebird/Interface.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace kx;
using namespace kx::bench;

namespace {

QList<int> g_tags = {200, 400, 620, 640};
int g_runs = 3;

struct Figure
{
    Timing best;
    qint64 rows = 0;
};
// "<name>|<scale>"
std::map<std::string, Figure> g_figures;

void keep(const QString &name, int scale, const Timing &t, qint64 rows = 0)
{
    Figure &f = g_figures[QStringLiteral("%1|%2").arg(name).arg(scale).toStdString()];
    f.best.keepBest(t);
    if (rows)
        f.rows = rows;
}

const Figure *figure(const QString &name, int scale)
{
    auto it = g_figures.find(QStringLiteral("%1|%2").arg(name).arg(scale).toStdString());
    return it == g_figures.end() ? nullptr : &it->second;
}

// Tag 0 stands for a plain table read: seven columns of every invoice and cash bill header.
const char *const kTableSql
    = "SELECT KEYID, INVOICENO, INVDATE, CUSTOMERNAME, SALESPERSON, SHIPVIA, "
      "PAIDAMT FROM INVOICEHDR";

QString viewSql(int tag)
{
    return tag ? findView(tag)->selectSql(DefaultFolder) : QString::fromLatin1(kTableSql);
}

QList<int> g_statements = {0, 200, 400, 620, 640};

QString statementName(int tag)
{
    return tag ? QString::number(tag) : QStringLiteral("table");
}

// ------------------------------------------------------------------------------------ floors

struct BareResult
{
    qint64 rows = 0;
    qint64 messageBytes = 0; // rows times the length of the output message
};

// Prepare, open, fetchNext into the message buffer until the end; nothing converted.
BareResult bareFetch(Database &db, const QString &sql)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    BareResult r;
    try {
        ITransaction *tra = db.handle()->startTransaction(&status, 0, nullptr);
        IStatement *stmt = db.handle()->prepare(&status, tra, 0, sql.toUtf8().constData(), 3,
                                                IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *meta = stmt->getOutputMetadata(&status);
        const unsigned length = meta->getMessageLength(&status);
        std::vector<unsigned char> buffer(length);
        IResultSet *rs = stmt->openCursor(&status, tra, nullptr, nullptr, meta, 0);
        while (rs->fetchNext(&status, buffer.data()) == IStatus::RESULT_OK)
            ++r.rows;
        rs->close(&status);
        meta->release();
        stmt->free(&status);
        tra->commit(&status);
        r.messageBytes = r.rows * length;
    } catch (const FbException &) {
        status.dispose();
        throw std::runtime_error("bare fetch failed: " + sql.toStdString());
    }
    status.dispose();
    return r;
}

double childCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// isql-fb runs the statement with its output thrown away; its processor time is the child's.
Timing isqlRun(const QString &path, const QString &sql)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("run.sql"));
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(sql.toUtf8() + ";\n");
    f.close();
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/null"));
    p.setStandardErrorFile(QStringLiteral("/dev/null"));
    const double c0 = childCpuSeconds();
    Stopwatch sw;
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-user"), user(), QStringLiteral("-password"),
             password(), QStringLiteral("-i"), script, path});
    p.waitForFinished(600000);
    Timing t = sw.elapsed();
    t.cpu = childCpuSeconds() - c0;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::fprintf(stderr, "isql-fb failed on %s\n", qPrintable(sql));
    return t;
}

void measureFloors(int scale)
{
    const QString path = cachedDatabase(scale);
    // isql-fb opens the file embedded as well, so it runs while this process holds no
    // attachment to it.
    for (int run = 0; run < g_runs; ++run) {
        keep(QStringLiteral("isql start"), scale,
             isqlRun(path, QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
        for (int tag : std::as_const(g_statements))
            keep(statementName(tag) + QStringLiteral(" isql"), scale, isqlRun(path, viewSql(tag)));
    }
    for (int run = 0; run < g_runs; ++run) {
        Stopwatch sw;
        Database db;
        db.attach(path, user(), password());
        db.detach();
        keep(QStringLiteral("attach"), scale, sw.elapsed());
    }
    Database db;
    db.attach(path, user(), password());
    Transaction readTr(db, Transaction::Mode::ReadOnly);
    Transaction writeTr(db, Transaction::Mode::ReadWrite);
    for (int tag : std::as_const(g_statements))
        bareFetch(db, viewSql(tag)); // warm the page cache
    for (int run = 0; run < g_runs; ++run) {
        for (int tag : std::as_const(g_statements)) {
            Stopwatch sw;
            const BareResult r = bareFetch(db, viewSql(tag));
            keep(statementName(tag) + QStringLiteral(" bare"), scale, sw.elapsed(), r.rows);
            Dataset ds(QStringLiteral("dtBench"), db, readTr, writeTr);
            ds.setSelectSql(viewSql(tag));
            Stopwatch sd;
            ds.open();
            keep(statementName(tag) + QStringLiteral(" dataset"), scale, sd.elapsed(),
                 ds.recordCount());
            ds.close();
            readTr.commit();
        }
    }
    db.detach();
}

// ------------------------------------------------------------------------------- main window

void putPictures(const QString &folder)
{
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(QColor(0x1d, 0x4f, 0x8f));
    for (const char *n : {"main.jpg", "wostep3.jpg", "wostep4.jpg"}) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(n));
        if (!QFile::exists(file))
            img.save(file, "JPG");
    }
}

void paint(QWidget &w)
{
    QApplication::processEvents();
    w.repaint();
}

// The program as its entry point makes it (app/main.cpp, runApplication): every view module,
// the data module, the main window with its filter form.
struct Program
{
    test::FakePrompter prompter;
    std::unique_ptr<Tdm> dm;
    ViewModuleRegistry modules;
    std::unique_ptr<Tfrmfabrikxmain> w;
    std::unique_ptr<Tfrmrptfilters> popupForm;

    Program()
    {
        registerEditorOpeners(modules);
        registerReportHooks(modules);
        registerMaintenanceModule(modules);
        registerProductionModules(modules);
    }
    // The data module and the window built, and the window painted on its log-in page.
    void start()
    {
        dm = std::make_unique<Tdm>();
        w = std::make_unique<Tfrmfabrikxmain>(modules);
        popupForm = std::make_unique<Tfrmrptfilters>();
        w->setPopupForm(popupForm.get());
        w->resize(1280, 800);
        w->show();
        paint(*w);
        if (!w->connected())
            throw std::runtime_error("the main window did not connect: "
                                     + prompter.shown.join(QLatin1Char('|')).toStdString());
    }
    void logIn()
    {
        w->edUserId->setText(SchemaInstaller::adminUserId());
        w->edPassword->setText(SchemaInstaller::adminPassword());
        if (!w->edPasswordButtonClick())
            throw std::runtime_error("log-in failed");
        paint(*w);
    }
    void stop()
    {
        popupForm.reset();
        w.reset();
        dm.reset();
        session() = Session();
    }
    // Shows a view; returns the time to its first painted rows and to all rows in.
    std::pair<Timing, Timing> show(int tag, qint64 &rows)
    {
        Stopwatch sw;
        if (!w->ShowView(tag))
            throw std::runtime_error("ShowView failed");
        paint(*w);
        const Timing first = sw.elapsed();
        Dataset *ds = w->datasetOfLevel(tag);
        GridView *view = w->levelView(tag);
        while ((ds && ds->canFetchMore()) || (view && view->isFetching()))
            QApplication::processEvents();
        paint(*w);
        rows = ds ? ds->recordCount() : 0;
        return {first, sw.elapsed()};
    }
};

void measureWindow(int scale)
{
    const QString folder = cachedDatabaseFolder(scale);
    putPictures(folder);
    setApplicationFolder(folder);
    Program program;
    for (int run = 0; run < g_runs; ++run) {
        Stopwatch sw;
        program.start();
        keep(QStringLiteral("start-up to log-in"), scale, sw.elapsed());
        Stopwatch sl;
        program.logIn();
        keep(QStringLiteral("log-in to home"), scale, sl.elapsed());
        for (int tag : std::as_const(g_tags)) {
            qint64 rows = 0;
            const auto [first, all] = program.show(tag, rows);
            keep(QStringLiteral("%1 window first").arg(tag), scale, first, rows);
            keep(QStringLiteral("%1 window all").arg(tag), scale, all, rows);
        }
        program.stop();
    }
}

// ------------------------------------------------------------------------------------ memory

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// In a child process: the window logged in at home, then the invoice view with every row.
// Prints "<rss at home kB> <rss with the view kB> <peak kB> <rows> <message bytes>".
int memoryChild(int scale)
{
    const QString folder = cachedDatabaseFolder(scale);
    putPictures(folder);
    setApplicationFolder(folder);
    BareResult bare;
    {
        Database db;
        db.attach(cachedDatabase(scale), user(), password());
        bare = bareFetch(db, viewSql(200));
        db.detach();
    }
    Program program;
    program.start();
    program.logIn();
    const qint64 home = statusKb("VmRSS:");
    qint64 rows = 0;
    program.show(200, rows);
    std::printf("%lld %lld %lld %lld %lld\n", home, statusKb("VmRSS:"), statusKb("VmHWM:"), rows,
                bare.messageBytes);
    std::fflush(stdout);
    program.stop();
    return 0;
}

struct Memory
{
    double homeMb = 0, viewMb = 0, peakMb = 0, dataMb = 0;
    qint64 rows = 0;
};
std::map<int, Memory> g_memory;

void measureMemory(int scale)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--memory-child"), QString::number(scale)});
    p.waitForFinished(600000);
    const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
    if (v.size() != 5) {
        std::fprintf(stderr, "memory run failed: %s\n", p.readAllStandardError().constData());
        return;
    }
    Memory m;
    m.homeMb = v[0].toDouble() / 1024;
    m.viewMb = v[1].toDouble() / 1024;
    m.peakMb = v[2].toDouble() / 1024;
    m.rows = v[3].toLongLong();
    m.dataMb = v[4].toDouble() / 1024 / 1024;
    g_memory[scale] = m;
}

// ------------------------------------------------------------------------------------- table

void printTable(const QList<int> &scales)
{
    const int small = scales.first(), full = scales.last();
    std::printf("\nBest of %d runs; ratios against the bare fetch loop of the same statement "
                "(start-up figures against attaching the database alone); growth = scale %d "
                "against scale %d.\n",
                g_runs, full, small);
    std::printf("%-26s %8s %8s | %9s %9s %6s %6s %6s | %9s %9s %6s %6s %6s\n", "figure", "rows",
                "rows", "wall ms", "wall ms", "growth", "xbare", "xbare", "cpu ms", "cpu ms",
                "growth", "xbare", "xbare");
    std::printf("%-26s %8d %8d | %9d %9d %6s %6d %6d | %9d %9d %6s %6d %6d\n", "scale", small, full,
                small, full, "", small, full, small, full, "", small, full);
    auto ratio = [](double a, double b) {
        return b > 0 ? a / b : 0.0;
    };
    auto line = [&](const QString &name, const QString &base) {
        const Figure *a = figure(name, small), *b = figure(name, full);
        const Figure *ba = figure(base, small), *bb = figure(base, full);
        if (!a || !b || !ba || !bb)
            return;
        std::printf("%-26s %8lld %8lld | %9.1f %9.1f %6.1f %6.2f %6.2f | %9.1f %9.1f %6.1f %6.2f "
                    "%6.2f\n",
                    qPrintable(name), a->rows, b->rows, a->best.wall * 1e3, b->best.wall * 1e3,
                    ratio(b->best.wall, a->best.wall), ratio(a->best.wall, ba->best.wall),
                    ratio(b->best.wall, bb->best.wall), a->best.cpu * 1e3, b->best.cpu * 1e3,
                    ratio(b->best.cpu, a->best.cpu), ratio(a->best.cpu, ba->best.cpu),
                    ratio(b->best.cpu, bb->best.cpu));
    };
    for (int tag : std::as_const(g_statements)) {
        const QString bare = statementName(tag) + QStringLiteral(" bare");
        for (const char *kind : {"bare", "isql", "dataset", "window first", "window all"})
            line(statementName(tag) + QLatin1Char(' ') + QLatin1String(kind), bare);
    }
    line(QStringLiteral("isql start"), QStringLiteral("attach"));
    line(QStringLiteral("attach"), QStringLiteral("attach"));
    line(QStringLiteral("start-up to log-in"), QStringLiteral("attach"));
    line(QStringLiteral("log-in to home"), QStringLiteral("attach"));
    std::printf("(isql figures include starting isql-fb and attaching: see \"isql start\".)\n");

    if (!g_memory.empty()) {
        std::printf("\n%-8s %8s %12s %12s %12s %12s %10s\n", "scale", "rows", "fetched MB",
                    "home RSS MB", "view RSS MB", "peak RSS MB", "growth/MB");
        for (const auto &[scale, m] : g_memory)
            std::printf("%-8d %8lld %12.1f %12.1f %12.1f %12.1f %10.2f\n", scale, m.rows, m.dataMb,
                        m.homeMb, m.viewMb, m.peakMb, ratio(m.viewMb - m.homeMb, m.dataMb));
        std::printf("(growth/MB: resident memory the open view added, per MB of rows fetched.)\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == QLatin1String("--memory-child"))
            return memoryChild(args[2].toInt());
        QList<int> scales = {1, 10};
        QString only; // floors, window: that part alone (for profiling)
        for (int i = 1; i + 1 < args.size(); ++i) {
            if (args[i] == QLatin1String("--runs"))
                g_runs = std::max(1, args[i + 1].toInt());
            if (args[i] == QLatin1String("--only"))
                only = args[i + 1];
            if (args[i] == QLatin1String("--statements")) {
                // "table" is the plain table read; a number a view (also shown in the window).
                g_statements.clear();
                g_tags.clear();
                for (const QString &s : args[i + 1].split(QLatin1Char(','))) {
                    const int tag = s == QLatin1String("table") ? 0 : s.toInt();
                    g_statements << tag;
                    if (tag)
                        g_tags << tag;
                }
            }
            if (args[i] == QLatin1String("--scales")) {
                scales.clear();
                for (const QString &s : args[i + 1].split(QLatin1Char(',')))
                    scales << s.toInt();
            }
        }
        for (int scale : scales) {
            std::fprintf(stderr, "scale %d: floors and datasets\n", scale);
            if (only.isEmpty() || only == QLatin1String("floors"))
                measureFloors(scale);
            std::fprintf(stderr, "scale %d: main window\n", scale);
            if (only.isEmpty() || only == QLatin1String("window"))
                measureWindow(scale);
            if (!only.isEmpty())
                continue;
            std::fprintf(stderr, "scale %d: memory\n", scale);
            measureMemory(scale);
        }
        printTable(scales);
    } catch (const DbError &e) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
