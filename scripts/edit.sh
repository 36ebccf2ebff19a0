#!/usr/bin/env bash
# The main job: builds the layout editor and opens the bundled sample page.
# The page is copied to out/ first, so saving never touches the bundled one.
# On a machine without a display it replays the sample script headless and
# prints where the saved page and the snapshot are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build-essential cmake pkg-config libpng-dev libpugixml-dev libleptonica-dev \
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
# Its own build folder without the tests, so this needs no test framework.
cmake -S . -B build-app -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKELLAYOUT_E2E=OFF >/dev/null
cmake --build build-app -j"$(nproc 2>/dev/null || echo 2)" --target kellayout-edit >/dev/null
editor=build-app/apps/kellayout-edit/kellayout-edit

mkdir -p out
[ -f out/sample-page.xml ] || cp samples/sample-page.xml samples/sample-page.png out/

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${KELLAYOUT_HEADLESS:-0}" != 1 ]; then
  exec "$editor" "$@" out/sample-page.xml
fi

echo "No display: replaying samples/demo.kls without a window."
"$editor" --script samples/demo.kls --out out/demo-page.xml --snapshot out/demo-page.png \
  out/sample-page.xml
echo "saved page: $(pwd)/out/demo-page.xml"
echo "snapshot:   $(pwd)/out/demo-page.png"
