#!/bin/sh
# Builds the benchmark program in Release and runs it; the ratio tables come
# last. Arguments go to the program, e.g.
#   bench/run.sh --kel-groups=Frames,Memset
#   bench/run.sh --benchmark_filter='Frames/page500/.*'
#   bench/run.sh --kel-checks-only
# BENCH_BUILD_DIR chooses the build directory (default build-bench).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELLAYOUT_BUILD_BENCH=ON \
  -DKELLAYOUT_BUILD_HOST=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j4 --target kellayout_bench >/dev/null
# Five repetitions in random order, the median kept: on a shared machine the
# peers and ours then see the same mix of disturbances.
exec "$build/bench/kellayout_bench" --benchmark_min_time=0.1 --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --kel-summary="$build/bench-summary.md" "$@"
