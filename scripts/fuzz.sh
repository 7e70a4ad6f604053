#!/usr/bin/env bash
# Fuzzes the readers of outside text with libFuzzer: filter-and-order texts with the rewriting of
# report statements, number format strings, SQL scripts and report layout files (tests/fuzz).
# Each target runs for FUZZ_SECONDS (25 by default) from its checked-in seed corpus under
# AddressSanitizer and UndefinedBehaviorSanitizer; an input that runs longer than 10 s counts as a
# hang. New inputs go to build-asan/fuzz/<target>, never into the checked-in corpus. A crash, hang,
# leak or broken invariant fails the run and leaves the input in build-asan/fuzz/artifacts/: add
# it to tests/fuzz/corpus/<target>/ with the fix, so the regression test replays it.
# Usage: scripts/fuzz.sh [target...]   (default: all four)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
seconds=${FUZZ_SECONDS:-25}
dir=build-asan
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_filtertext fuzz_formatstring fuzz_sqlscript fuzz_layoutreader)
fi
if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14' "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O0 -gline-tables-only" \
  -DKX_SANITIZE=ON -DKX_FUZZ=ON -DKX_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target "${targets[@]}"

export ASAN_OPTIONS=abort_on_error=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitize/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if command -v llvm-symbolizer-14 >/dev/null; then
  ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer-14)
  export ASAN_SYMBOLIZER_PATH
fi
mkdir -p "$dir/fuzz/artifacts"
total=0
failed=0
for t in "${targets[@]}"; do
  work="$dir/fuzz/$t"
  mkdir -p "$work"
  log="$dir/fuzz/$t.log"
  set +e
  "$dir/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$dir/fuzz/artifacts/$t-" \
    "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ "$rc" -ne 0 ]; then
    failed=$((failed + 1))
    echo "FAILED $t (exit $rc); its log: $log"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|artifact_prefix|Test unit written)' "$log" | head -n 20 || true
  else
    echo "passed $t: ${runs:-0} inputs in ${seconds} s (${rate:-0}/s), corpus $(ls "$work" | wc -l) new"
  fi
  total=$((total + ${runs:-0}))
done
echo "fuzz: $total inputs run over ${#targets[@]} targets"
echo "$(( ${#targets[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
