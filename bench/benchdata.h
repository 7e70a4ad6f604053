#pragma once

// Benchmark databases: the delivered schema filled through its own triggers (keys, numbers,
// totals) at a scale, built once and kept in a cache folder so that later runs reuse them, and
// the clocks every benchmark reports (wall-clock and processor time of the process).
#include <QString>

namespace kx::bench {

// Scale 10 is the full size: 100,000 invoices and 10,000 cash bills (5 lines each), 10,000
// payments (2 lines), 20,000 stock receipts with an issue each, 5,000 work orders (2 flow steps,
// 2 materials, 2 shop-floor transactions with 2 outputs and a material receipt each); scale 1 is
// a tenth of it.
void fillDatabase(const QString &path, int scale);

// The folder the databases are kept in: KX_BENCH_DATA, else bench-data beside the build's
// bench folder (build/bench-data).
QString cacheFolder();
// The folder of the database of a scale (its file is kx.fdb in it, the program's default data
// source), created and filled on first use.
QString cachedDatabaseFolder(int scale);
QString cachedDatabase(int scale);

QString user();
QString password();

double cpuSeconds(); // processor time of this process

// Wall-clock and processor time of one run; best() keeps the smaller of each.
struct Timing
{
    double wall = 0;
    double cpu = 0;
    void keepBest(const Timing &t)
    {
        if (wall <= 0 || (t.wall > 0 && t.wall < wall))
            wall = t.wall;
        if (cpu <= 0 || (t.cpu > 0 && t.cpu < cpu))
            cpu = t.cpu;
    }
};

class Stopwatch
{
public:
    Stopwatch();
    Timing elapsed() const;

private:
    qint64 m_wall0;
    double m_cpu0;
};

} // namespace kx::bench
