#!/usr/bin/env bash
# Files per second of zarn-info against a TagLib program reading the same properties and tags,
# over a generated tree of MP3 files, warm cache, median of several runs.
#   benchmarks/audio/run_benchmark.sh [files=2400] [runs=7]
# Installs libtag1-dev if it is missing (only this benchmark needs it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
files=${1:-2400}
runs=${2:-7}
work=${ZARN_BENCH_DIR:-/tmp/zarn-bench}

if ! pkg-config --exists taglib; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends libtag1-dev >/dev/null
fi

mkdir -p "$work"
cmake -S "$root" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" -j2 --target zarn-info >/dev/null
g++ -O2 -std=c++20 "$here/taglib_info.cpp" $(pkg-config --cflags --libs taglib) -o "$work/taglib-info"

rm -rf "$work/tree"
python3 "$here/make_tree.py" "$work/tree" "$files" >/dev/null
n=$(find "$work/tree" -iname '*.mp3' | wc -l)

zarn() { "$work/build/tools/zarn-info" -r "$work/tree"; }
taglib() { "$work/taglib-info" "$work/tree"; }

# Warm the cache and check that both saw every file.
[ "$(zarn | wc -l)" -eq "$n" ] || { echo "zarn-info missed files" >&2; exit 1; }
[ "$(taglib | wc -l)" -eq "$n" ] || { echo "taglib-info missed files" >&2; exit 1; }

measure() {  # prints the median files/s of $runs runs of the function named $1
  local rates=()
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(date +%s%N); "$1" >/dev/null; t1=$(date +%s%N)
    rates+=("$(awk -v n="$n" -v ns=$((t1 - t0)) 'BEGIN { printf "%.0f", n / (ns / 1e9) }')")
  done
  printf '%s\n' "${rates[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}

echo "files: $n, runs: $runs (median files/s, warm cache)"
echo "zarn-info:   $(measure zarn)"
echo "taglib-info: $(measure taglib)"
