#!/usr/bin/env bash
# Builds everything and runs every test: the library, the host, the editor's
# end-to-end test, and the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

scripts/deps.sh build-essential cmake pkg-config g++-multilib googletest libgtest-dev \
  libpng-dev libpugixml-dev libleptonica-dev libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core \
  xvfb xdotool x11-apps imagemagick clang libclang-rt-14-dev

echo "== record layout, 32-bit"
echo '#include "kel/KelRecords.h"' | g++ -m32 -std=c++20 -fsyntax-only -Wall -Wextra -Iinclude -x c++ -

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DKELLAYOUT_E2E=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKELLAYOUT_SANITIZE=ON -DKELLAYOUT_BUILD_HOST=ON -DBUILD_TESTING=ON -DKELLAYOUT_E2E=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j"$jobs")

echo "== fuzz: seed corpus and 60 s of fuzzing (clang; ASan, UBSan, LeakSanitizer)"
fuzz/run.sh

echo "All tests passed."
