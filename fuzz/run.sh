#!/usr/bin/env bash
# Builds the libFuzzer harness with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, LeakSanitizer), runs the committed seed corpus once, then fuzzes
# for a bounded time. Exits non-zero on any crash, failed check, sanitizer
# report or leak.
#
#   KELLAYOUT_FUZZ_SECONDS  length of the fuzzing run, at most 60 (default 60)
#   KELLAYOUT_FUZZ_BUILD    build directory (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${KELLAYOUT_FUZZ_BUILD:-$root/build-fuzz}
seconds=${KELLAYOUT_FUZZ_SECONDS:-60}
if [ "$seconds" -gt 60 ]; then seconds=60; fi
jobs=$(nproc 2>/dev/null || echo 2)

echo "== fuzz: build (clang, -fsanitize=fuzzer,address,undefined)"
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target kellayout_fuzzer >/dev/null
fuzzer="$build/kellayout_fuzzer"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

mkdir -p "$build/corpus" "$build/artifacts"
log="$build/fuzz.log"

# The figures of a run: executions, time, corpus, memory.
stats() { grep -E '^stat::|^Done [0-9]+ runs' "$log" || true; }

fail() {
  echo "fuzz: $1; the end of $log:" >&2
  tail -n 60 "$log" >&2
  exit 1
}

echo "== fuzz: seed corpus ($(ls fuzz/corpus | wc -l) inputs)"
if ! "$fuzzer" -runs=0 -print_final_stats=1 -artifact_prefix="$build/artifacts/" fuzz/corpus >"$log" 2>&1; then
  fail "an input of the seed corpus failed"
fi
stats

echo "== fuzz: ${seconds} s of fuzzing"
# New inputs go to the build directory's corpus; the committed one is only read.
if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" "$build/corpus" fuzz/corpus >"$log" 2>&1; then
  fail "the fuzzer found a failing input (kept in $build/artifacts/)"
fi
stats
echo "fuzz: no crash, no failed check, no sanitizer report, no leak."
