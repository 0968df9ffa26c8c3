#!/usr/bin/env bash
# Adding a disk of 5,000 files (500 folders of 10) with the batch mode: into the browser
# benchmark's big catalog and into an empty one; medians of N runs, each on a fresh copy of
# the catalog (the copy is not timed). Make the big catalog first with run.sh.
# Usage: batch.sh [CATALOG] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZARN_BUILD_DIR:-$here/build}
catalog=$(realpath "${1:-$build/bench_browser.gdb}")
runs=${2:-5}
zarn=$build/app/zarn
[ -f "$catalog" ] || { echo "no catalog at $catalog: run benchmarks/browser/run.sh first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/medium" "$work/app"
for a in $(seq 500); do
    mkdir -p "$work/medium/Umělec $((a / 10))/Album $a"
    for t in $(seq 10); do
        ln "$here/tests/data/cbr128.mp3" "$work/medium/Umělec $((a / 10))/Album $a/$t Píseň.mp3" 2>/dev/null ||
            cp "$here/tests/data/cbr128.mp3" "$work/medium/Umělec $((a / 10))/Album $a/$t Píseň.mp3"
    done
done
mkdir -p "$work/nothing"
printf '[C]\nRoot=/\n[D]\nRoot=%s\nType=2\nSerial=5A5A5A5A\nLabel=BENCH\n[E]\nRoot=%s\nType=2\nSerial=5B5B5B5B\n' \
    "$work/medium" "$work/nothing" > "$work/drives.ini"
export ZARN_DRIVES=$work/drives.ini ZARN_APPDIR=$work/app/
# The empty catalog: made once (a run that finds nothing to add), then copied like the big one.
"$zarn" --catalog "$work/empty.gdb" --create --add 'E:\' > /dev/null 2>&1 || true
[ -f "$work/empty.gdb" ] || { echo "could not make an empty catalog" >&2; exit 1; }

# One timed add into a copy of the catalog $1; prints milliseconds.
add_once() {
    cp "$1" "$work/target.gdb"
    local start end
    start=$(date +%s%N)
    "$zarn" --catalog "$work/target.gdb" --add 'D:\' > "$work/out" 2>&1 ||
        { cat "$work/out" >&2; return 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

add_once "$work/empty.gdb" > /dev/null # warms the caches
empty=$(for i in $(seq "$runs"); do add_once "$work/empty.gdb"; done | median)
tail -1 "$work/out"
big=$(for i in $(seq "$runs"); do add_once "$catalog"; done | median)
tail -1 "$work/out"
echo "batch add of 5,000 files, empty catalog  median $empty ms"
echo "batch add of 5,000 files, big catalog    median $big ms ($(awk "BEGIN { printf \"%+.0f\", ($big - $empty) * 100 / $empty }")%, goal within 20%)"
