#!/usr/bin/env bash
# The catalog browser on 200 disks, 40,000 folders and 400,000 files: LoadTree, filling the list
# with a folder of 2,000 files, and the folder statistics of the biggest disk; medians of N runs.
# The catalog is generated once into the build folder (or the path given) and reused.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bash "$here/scripts/build.sh" >/dev/null
build=${ZARN_BUILD_DIR:-$here/build}
catalog=${1:-$build/bench_browser.gdb}
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/benchmarks/browser/bench_browser" "$catalog" "${2:-5}"
