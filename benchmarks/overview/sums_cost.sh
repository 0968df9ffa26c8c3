#!/usr/bin/env bash
# What the per-disk sums trigger costs an add: a disk of 5,000 files (500 folders of 10) added with
# the batch mode into catalogs without and with the sums table, runs interleaved, each into a
# fresh copy; medians of the whole process's wall and CPU time (user + system).
# Usage: sums_cost.sh [CATALOG] [runs]   (CATALOG: the browser benchmark's big one, never written)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZARN_BUILD_DIR:-$here/build}
catalog=$(realpath "${1:-$build/bench_browser.gdb}")
runs=${2:-9}
zarn=$build/app/zarn
[ -f "$catalog" ] || { echo "no catalog at $catalog: run benchmarks/browser/run.sh first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/medium" "$work/app" "$work/nothing"
for a in $(seq 500); do
    mkdir -p "$work/medium/Umělec $((a / 10))/Album $a"
    for t in $(seq 10); do
        ln "$here/tests/data/cbr128.mp3" "$work/medium/Umělec $((a / 10))/Album $a/$t Píseň.mp3" 2>/dev/null ||
            cp "$here/tests/data/cbr128.mp3" "$work/medium/Umělec $((a / 10))/Album $a/$t Píseň.mp3"
    done
done
printf '[C]\nRoot=/\n[D]\nRoot=%s\nType=2\nSerial=5A5A5A5A\nLabel=BENCH\n[E]\nRoot=%s\nType=2\nSerial=5B5B5B5B\n' \
    "$work/medium" "$work/nothing" > "$work/drives.ini"
export ZARN_DRIVES=$work/drives.ini ZARN_APPDIR=$work/app/ QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Four starting catalogs: empty and big, each without and with the table (the overview's first
# call builds it).
"$zarn" --catalog "$work/empty.gdb" --create --add 'E:\' > /dev/null 2>&1 || true
cp --reflink=auto "$catalog" "$work/big.gdb"
for c in empty big; do
    cp --reflink=auto "$work/$c.gdb" "$work/$c+sums.gdb"
    "$build/benchmarks/overview/bench_overview" "$work/$c+sums.gdb" 1 > /dev/null 2>&1
done
kinds=(empty empty+sums big big+sums)
declare -A wall cpu
for ((i = 0; i <= runs; i++)); do
    for c in "${kinds[@]}"; do
        cp --reflink=auto "$work/$c.gdb" "$work/target.gdb"
        /usr/bin/time -f '%e %U %S' -o "$work/time" "$zarn" --catalog "$work/target.gdb" --add 'D:\' > "$work/out" 2>&1 ||
            { cat "$work/out" >&2; exit 1; }
        [ "$i" -eq 0 ] && continue # warms the caches
        read -r e u s < "$work/time"
        wall[$c]+="$e"$'\n'
        cpu[$c]+="$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')"$'\n'
    done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "batch add of 5,000 files, medians of $runs runs (seconds)"
for c in "${kinds[@]}"; do
    printf '%-12s wall %5.2f   cpu %5.2f\n' "$c" "$(printf '%s' "${wall[$c]}" | median)" "$(printf '%s' "${cpu[$c]}" | median)"
done
