#!/usr/bin/env bash
# The main job: paints the bundled sample layout with the library and writes a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build-essential cmake pkg-config libpng-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target kellayout-example >/dev/null
mkdir -p out
build/examples/kellayout-example "$(pwd)/out/sample-layout.png"
