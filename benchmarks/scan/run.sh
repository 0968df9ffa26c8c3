#!/usr/bin/env bash
# Walk benchmark of the file search, rerunnable.
#   benchmarks/scan/run.sh [runs]     (default 7; one extra warm-up run of each kind is not counted)
# Trees, generated once under $BENCH_DIR (default /tmp/zarn-bench-scan) and reused:
#   tree  50,000 files in 100 x 10 folders, 45,000 of them *.mp3 / *.MP3
#   flat  one folder of 100,000 *.mp3 files
# For each tree it prints the medians of
#   find  `find DIR -iname '*.mp3' | wc -l`
#   walk  the walker alone on one thread, no hand-over
#   scan  TmFileScan: worker thread, one blocking hand-over to the main thread per hit;
#         "ui gap" is the longest pause of a 5 ms main-thread timer during the search
# and the cost of one blocking hand-over, (scan - walk) / hits.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=${1:-7}
base=${BENCH_DIR:-/tmp/zarn-bench-scan}

cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target bench_scan >/dev/null
bench=$build/benchmarks/scan/bench_scan
unset ZARN_DRIVES

generate() { # name
  local dir=$base/$1
  [ -f "$dir/.complete" ] && return
  echo "generating $dir ..."
  rm -rf "$dir"
  python3 - "$dir" "$1" <<'PY'
import os, sys
root, kind = sys.argv[1], sys.argv[2]
if kind == "tree":
    for a in range(100):
        for b in range(10):
            d = os.path.join(root, f"Artist {a:03d}", f"Album {b}")
            os.makedirs(d, exist_ok=True)
            for t in range(50):
                ext = (".mp3" if t % 3 else ".MP3") if t < 45 else (".jpg" if t % 2 else ".txt")
                open(os.path.join(d, f"{t:02d} Track {t}{ext}"), "wb").close()
else:
    os.makedirs(root, exist_ok=True)
    for t in range(100000):
        open(os.path.join(root, f"{t:06d} Track.mp3"), "wb").close()
PY
  touch "$dir/.complete"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

for name in tree flat; do
  generate "$name"
  dir=$base/$name
  echo "== $name: $dir"
  declare -A med=()
  for kind in find walk scan; do
    times="" gaps=""
    for ((i = 0; i <= runs; i++)); do
      if [ "$kind" = find ]; then
        start=$(date +%s.%N)
        hits=$(find "$dir" -iname '*.mp3' | wc -l)
        end=$(date +%s.%N)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}')
        gap=0
      else
        read -r _ hits t gap < <("$bench" "$kind" "$dir")
      fi
      [ "$i" -eq 0 ] && continue
      times+="$t"$'\n'
      gaps+="$gap"$'\n'
    done
    m=$(printf '%s' "$times" | median)
    med[$kind]=$m
    extra=""
    [ "$kind" = scan ] && extra=$(printf '  ui gap median %.1f ms' "$(printf '%s' "$gaps" | median)")
    printf '%-5s hits %6d  median %.3f s  %9.0f hits/s%s\n' "$kind" "$hits" "$m" \
      "$(awk -v h="$hits" -v s="$m" 'BEGIN {print h / s}')" "$extra"
  done
  awk -v s="${med[scan]}" -v w="${med[walk]}" -v h="$hits" \
    'BEGIN {printf "one blocking hand-over: %.1f us\n", (s - w) / h * 1e6}'
done
