#!/usr/bin/env bash
# Add/update benchmark of the batch mode, rerunnable.
#   benchmarks/scan/run_add.sh [runs]     (default 5; one warm-up run of each kind not counted)
# Tree, generated once under $BENCH_DIR (default /tmp/zarn-bench-add) and reused:
#   5,000 real MP3 files in 50 artists x 10 albums x 10 tracks. Four short lame encodes (CBR 128,
#   CBR 192, VBR with Xing header, MPEG 2 mono) give the audio; every file gets its own ID3v2.3
#   tag (title, artist, album, track, year, genre, comment) and half of them an ID3v1 tag too.
# Each run: a fresh catalog, `zarn --catalog C --create --add TREE` under /usr/bin/time -v
# (warm file cache), then `zarn --catalog C --update TREE` on the unchanged tree. Printed are
# the medians of the whole process (start, catalog open, tree load included) and of the run
# itself (the summary line's seconds), files per second, CPU seconds and the peak resident memory.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=${1:-5}
base=${BENCH_DIR:-/tmp/zarn-bench-add}
tree=$base/tree
work=$base/work

for tool in lame sox python3; do
  command -v $tool >/dev/null || { echo "needs $tool (apt-get install lame sox)" >&2; exit 1; }
done
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j2 --target zarn >/dev/null
zarn=$build/app/zarn
unset ZARN_DRIVES DISPLAY

if [ ! -f "$tree/.complete" ]; then
  echo "generating $tree ..."
  rm -rf "$tree" && mkdir -p "$tree" "$base/src"
  sox -n -r 44100 -c 2 -b 16 "$base/src/s.wav" synth 3 sine 440 sine 554 vol 0.5
  sox -n -r 22050 -c 1 -b 16 "$base/src/m.wav" synth 3 sine 330 vol 0.5
  lame --quiet -b 128 "$base/src/s.wav" "$base/src/cbr128.mp3"
  lame --quiet -b 192 "$base/src/s.wav" "$base/src/cbr192.mp3"
  lame --quiet -V 4 "$base/src/s.wav" "$base/src/vbr.mp3"
  lame --quiet -m m -b 64 "$base/src/m.wav" "$base/src/mono.mp3"
  python3 - "$base/src" "$tree" <<'PY'
import os, struct, sys
src, root = sys.argv[1], sys.argv[2]
audio = [open(os.path.join(src, n), "rb").read() for n in ("cbr128.mp3", "cbr192.mp3", "vbr.mp3", "mono.mp3")]

def frame(fid, text):
    data = b"\x00" + text.encode("latin-1")
    return fid.encode() + struct.pack(">I", len(data)) + b"\x00\x00" + data

def comm(text):
    data = b"\x00eng\x00" + text.encode("latin-1")
    return b"COMM" + struct.pack(">I", len(data)) + b"\x00\x00" + data

def id3v2(frames, padding=256):
    body = b"".join(frames) + b"\x00" * padding
    n = len(body)
    size = bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
    return b"ID3\x03\x00\x00" + size + body

def id3v1(title, artist, album, year, track, genre):
    f = lambda s, w: s.encode("latin-1")[:w].ljust(w, b"\x00")
    return b"TAG" + f(title, 30) + f(artist, 30) + f(album, 30) + f(year, 4) + f("", 28) + b"\x00" + bytes([track, genre])

n = 0
for a in range(50):
    for b in range(10):
        d = os.path.join(root, f"Artist {a:02d}", f"Album {b} ({1990 + b})")
        os.makedirs(d, exist_ok=True)
        for t in range(1, 11):
            title, artist, album, year = f"Song {t} of album {b}", f"Artist {a:02d}", f"Album {b}", str(1990 + b)
            tag = id3v2([frame("TIT2", title), frame("TPE1", artist), frame("TALB", album),
                         frame("TRCK", f"{t}/10"), frame("TYER", year), frame("TCON", "(17)"),
                         comm(f"Generated file {n}")])
            data = tag + audio[n % 4]
            if n % 2:
                data += id3v1(title, artist, album, year, t, 17)
            with open(os.path.join(d, f"{t:02d} {title}.mp3"), "wb") as f:
                f.write(data)
            n += 1
print(n, "files")
PY
  touch "$tree/.complete"
fi
files=$(find "$tree" -name '*.mp3' | wc -l)
cat "$(find "$tree" -name '*.mp3')" >/dev/null 2>&1 || find "$tree" -name '*.mp3' -exec cat {} + >/dev/null

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# Seconds from "... 1.23 s" of the summary line.
run_seconds() { sed -n 's/.*, \([0-9.]*\) s.*/\1/p' | head -1; }

add_wall="" add_run="" add_rss="" upd_wall="" upd_run="" upd_rss="" add_cpu="" upd_cpu=""
for ((i = 0; i <= runs; i++)); do
  rm -rf "$work" && mkdir -p "$work/app"
  export ZARN_APPDIR=$work/app/
  /usr/bin/time -v -o "$work/time_add" "$zarn" --catalog "$work/bench.gdb" --create --add "$tree" \
    >"$work/out_add" 2>"$work/err_add"
  /usr/bin/time -v -o "$work/time_upd" "$zarn" --catalog "$work/bench.gdb" --update "$tree" \
    >"$work/out_upd" 2>"$work/err_upd"
  [ "$i" -eq 0 ] && { echo "add:    $(cat "$work/out_add")"; echo "update: $(cat "$work/out_upd")"; continue; }
  wall() { awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,p,":"); s=0; for(k=1;k<=n;k++) s=s*60+p[k]; print s}' "$1"; }
  rss() { awk -F': ' '/Maximum resident/ {print $2}' "$1"; }
  # CPU seconds of the whole process: steadier than wall time on a busy machine.
  cpu() { awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$1"; }
  add_cpu+="$(cpu "$work/time_add")"$'\n'; upd_cpu+="$(cpu "$work/time_upd")"$'\n'
  add_wall+="$(wall "$work/time_add")"$'\n'; add_rss+="$(rss "$work/time_add")"$'\n'
  upd_wall+="$(wall "$work/time_upd")"$'\n'; upd_rss+="$(rss "$work/time_upd")"$'\n'
  add_run+="$(run_seconds <"$work/out_add")"$'\n'; upd_run+="$(run_seconds <"$work/out_upd")"$'\n'
done

aw=$(printf '%s' "$add_wall" | median); ar=$(printf '%s' "$add_run" | median)
uw=$(printf '%s' "$upd_wall" | median); ur=$(printf '%s' "$upd_run" | median)
printf 'files %d, %d runs (medians)\n' "$files" "$runs"
printf 'add     process %.2f s (%5.0f files/s)   run %.2f s (%5.0f files/s)   peak RSS %d kB\n' \
  "$aw" "$(awk -v f="$files" -v s="$aw" 'BEGIN {print f / s}')" "$ar" \
  "$(awk -v f="$files" -v s="$ar" 'BEGIN {print f / s}')" "$(printf '%s' "$add_rss" | median)"
printf 'update  process %.2f s                      run %.2f s                      peak RSS %d kB\n' \
  "$uw" "$ur" "$(printf '%s' "$upd_rss" | median)"
printf 'cpu     add %.2f s, update %.2f s (process, user + system)\n' \
  "$(printf '%s' "$add_cpu" | median)" "$(printf '%s' "$upd_cpu" | median)"
printf 'update is %.1f times faster than add (process), %.1f times (run)\n' \
  "$(awk -v a="$aw" -v u="$uw" 'BEGIN {print a / u}')" "$(awk -v a="$ar" -v u="$ur" 'BEGIN {print a / u}')"
