#!/usr/bin/env bash
# Builds the benchmarks and runs them all, printing every figure of docs/PERFORMANCE.md.
#   bash bench/run_benchmarks.sh [build folder]        (default: build)
# The benchmark databases are built on the first run and kept in <build>/bench-data.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
fi
cmake --build "$build" -j2 --target bench_views bench_report bench_grid bench_summaries
export QT_QPA_PLATFORM=offscreen KX_BENCH_DATA="$build/bench-data"
bin="$build/bin"
echo "== views, fetch floors, start-up and memory (scales 1 and 10)"
"$bin/bench_views" --runs "${KX_BENCH_RUNS:-3}"
echo "== report engine: list report (10,000 to 100,000 rows) and invoice run (scales 1 and 10)"
"$bin/bench_report" --runs "${KX_BENCH_RUNS:-3}"
echo "== grid: 100,000-row view"
"$bin/bench_grid"
echo "== summary procedures (scales 1 and 10)"
"$bin/bench_summaries"
