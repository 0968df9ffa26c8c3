#!/usr/bin/env bash
# Finding songs on the browser benchmark's 400,000 files: the word table's first build, the first
# rows and whole answers of searches with it and without it, beside a plain CONTAINING scan;
# medians of N runs. Make the catalog first with benchmarks/browser/run.sh; the benchmark works on
# a copy beside it (CATALOG.find.gdb), kept between runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bash "$here/scripts/build.sh" >/dev/null
build=${ZARN_BUILD_DIR:-$here/build}
catalog=${1:-$build/bench_browser.gdb}
[ -f "$catalog" ] || { echo "no catalog at $catalog: run benchmarks/browser/run.sh first" >&2; exit 1; }
"$build/benchmarks/find/bench_find" "$catalog" "${2:-5}"
