#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs it, leak detection on. clang at -O0 with line tables: the quickest build that still names
# the line of a finding (the time goes into the database engine and Qt, which are not rebuilt).
# Every program of the build runs with the options of KX_SANITIZER_ENV (CMakeLists.txt): it
# stops at the first finding; leaks inside the Firebird client and system libraries are
# suppressed by tests/sanitize/lsan.supp, our own are findings. The same build holds the fuzz
# targets (scripts/fuzz.sh); their corpora run here once as regression tests.
# Arguments are passed to ctest (for example -R test_grid_view).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
dir=build-asan
# A folder configured with another compiler is made anew.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14' "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O0 -gline-tables-only" \
  -DKX_SANITIZE=ON -DKX_FUZZ=ON -DKX_BUILD_BENCH=OFF
cmake --build "$dir"
export QT_QPA_PLATFORM=offscreen KX_NO_BROWSER=1
# The source layout check is the same in every build; the normal suite runs it.
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j2 -LE style "$@"
