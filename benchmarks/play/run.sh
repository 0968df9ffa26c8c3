#!/usr/bin/env bash
# Playing from the browser benchmark's catalog of 400,000 files: collecting a disk for play,
# FindFileInCatalog, and the playlist tab filling 2,000 entries; medians of N runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bash "$here/scripts/build.sh" >/dev/null
build=${ZARN_BUILD_DIR:-$here/build}
catalog=${1:-$build/bench_browser.gdb}
# The browser benchmark makes the catalog when it is missing.
[ -f "$catalog" ] || QT_QPA_PLATFORM=offscreen "$build/benchmarks/browser/bench_browser" "$catalog" 1 >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/benchmarks/play/bench_play" "$catalog" \
    "$here/tests/data/cbr128.mp3" "${2:-5}"
