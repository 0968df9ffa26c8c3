#!/usr/bin/env bash
# The whole-catalog views on the browser benchmark's catalog (200 disks, 400,000 files): the
# disks overview, the CSV export of every file and the duplicates; medians of N runs.
# The catalog is the one benchmarks/browser makes (generated on first use and reused).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bash "$here/scripts/build.sh" >/dev/null
build=${ZARN_BUILD_DIR:-$here/build}
catalog=${1:-$build/bench_browser.gdb}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ ! -f "$catalog" ]; then
  "$build/benchmarks/browser/bench_browser" "$catalog" 1 >/dev/null
fi
"$build/benchmarks/overview/bench_overview" "$catalog" "${2:-5}"
