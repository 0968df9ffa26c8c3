#!/usr/bin/env bash
# Adding a disk of 20,000 folders (100 artists of 199 albums, one file each) through the main
# window's add command, with the browser benchmark's big catalog open (its 40,000 folders
# loaded, sorted and shown) and with an empty one; medians of N runs, each on a fresh copy of
# the catalog (the copy and the opening are not timed). The add must not slow down with the
# size of the tree: the two medians should be close. Make the big catalog first with run.sh.
# Usage: adddisk.sh [CATALOG] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZARN_BUILD_DIR:-$here/build}
catalog=$(realpath "${1:-$build/bench_browser.gdb}")
runs=${2:-5}
bench=$build/benchmarks/browser/bench_adddisk
[ -f "$catalog" ] || { echo "no catalog at $catalog: run benchmarks/browser/run.sh first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/medium" "$work/app" "$work/nothing"
for a in $(seq 100); do
    for b in $(seq 199); do
        mkdir -p "$work/medium/Umělec $a/Album $b"
        ln "$here/tests/data/cbr128.mp3" "$work/medium/Umělec $a/Album $b/01 Píseň.mp3" 2>/dev/null ||
            cp "$here/tests/data/cbr128.mp3" "$work/medium/Umělec $a/Album $b/01 Píseň.mp3"
    done
done
printf '[C]\nRoot=/\n[D]\nRoot=%s\nType=2\nSerial=5C5C5C5C\nLabel=VELKY\n[E]\nRoot=%s\nType=2\nSerial=5B5B5B5B\n' \
    "$work/medium" "$work/nothing" > "$work/drives.ini"
export ZARN_DRIVES=$work/drives.ini ZARN_APPDIR=$work/app/ QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/app/zarn" --catalog "$work/empty.gdb" --create --add 'E:\' > /dev/null 2>&1 || true
[ -f "$work/empty.gdb" ] || { echo "could not make an empty catalog" >&2; exit 1; }

# One timed add into a copy of the catalog $1; prints "wall cpu folders files nodes".
add_once() {
    cp "$1" "$work/target.gdb"
    "$bench" "$work/target.gdb" 'D:\' 2> "$work/err" || { cat "$work/err" >&2; return 1; }
}
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

add_once "$work/empty.gdb" > /dev/null # warms the caches
for kind in empty big; do
    src=$work/empty.gdb
    [ "$kind" = big ] && src=$catalog
    : > "$work/$kind"
    for i in $(seq "$runs"); do add_once "$src" >> "$work/$kind"; done
    read -r _ _ folders files nodes < "$work/$kind"
    printf '%-5s catalog (%6d nodes): add of %d folders, %d files: wall median %6.0f ms, cpu median %6.0f ms\n' \
        "$kind" "$nodes" "$folders" "$files" "$(cut -d' ' -f1 "$work/$kind" | median)" \
        "$(cut -d' ' -f2 "$work/$kind" | median)"
done
e=$(cut -d' ' -f1 "$work/empty" | median); b=$(cut -d' ' -f1 "$work/big" | median)
echo "big against empty: $(awk "BEGIN { printf \"%+.0f\", ($b - $e) * 100 / $e }")% (wall)"
