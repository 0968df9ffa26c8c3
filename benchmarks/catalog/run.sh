#!/usr/bin/env bash
# Creating a catalog and 10,000 single-row inserts through ExecSQL; medians of 5 runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bash "$here/scripts/build.sh" >/dev/null
"${ZARN_BUILD_DIR:-$here/build}/benchmarks/catalog/bench_catalog" "${1:-5}" "${2:-10000}"
