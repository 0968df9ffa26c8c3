#!/usr/bin/env bash
# Walk benchmark: hits per second of the file search over a generated tree of 50,000 files
# (45,000 of them *.mp3 in mixed case), beside `find DIR -iname '*.mp3' | wc -l` on the same tree.
# Rerunnable: the tree is generated once under $BENCH_DIR (default /tmp/zarn-bench-scan) and reused.
#   benchmarks/scan/run.sh [runs]      (default 7 runs; the first run of each kind warms the cache
#                                       and is not counted)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=${1:-7}
tree=${BENCH_DIR:-/tmp/zarn-bench-scan}/tree

cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target bench_scan >/dev/null
bench=$build/benchmarks/scan/bench_scan
unset ZARN_DRIVES

if [ ! -f "$tree/.complete" ]; then
  echo "generating $tree ..."
  rm -rf "$tree"
  # 100 artists x 10 albums x 50 files = 50,000 files: 45 tracks (.mp3 / .MP3) and 5 others each.
  python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
for a in range(100):
    for b in range(10):
        d = os.path.join(root, f"Artist {a:03d}", f"Album {b}")
        os.makedirs(d, exist_ok=True)
        for t in range(50):
            ext = (".mp3" if t % 3 else ".MP3") if t < 45 else (".jpg" if t % 2 else ".txt")
            open(os.path.join(d, f"{t:02d} Track {t}{ext}"), "wb").close()
PY
  touch "$tree/.complete"
fi

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

declare -A secs
for kind in find walk scan; do
  secs[$kind]=""
  for ((i = 0; i <= runs; i++)); do
    if [ "$kind" = find ]; then
      start=$(date +%s.%N)
      hits=$(find "$tree" -iname '*.mp3' | wc -l)
      end=$(date +%s.%N)
      t=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}')
    else
      read -r _ hits t < <("$bench" "$kind" "$tree")
    fi
    [ "$i" -eq 0 ] && continue
    secs[$kind]+="$t"$'\n'
  done
  m=$(printf '%s' "${secs[$kind]}" | median)
  printf '%-5s hits %6d  median %.3f s  %9.0f hits/s\n' "$kind" "$hits" "$m" "$(awk -v h="$hits" -v s="$m" 'BEGIN {print h / s}')"
  declare "median_$kind=$m"
done
echo "find : find DIR -iname '*.mp3' | wc -l"
echo "walk : the walker alone, no thread, no hand-over"
echo "scan : TmFileScan, worker thread with one blocking hand-over to the main thread per hit"
awk -v s="$median_scan" -v w="$median_walk" -v h="$hits" \
  'BEGIN {printf "one blocking hand-over: %.1f us (median scan - median walk, per hit)\n", (s - w) / h * 1e6}'
