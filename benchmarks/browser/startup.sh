#!/usr/bin/env bash
# Start-up with the browser benchmark's catalog: the real program under a virtual display, from
# its exec to the first paint of the file list showing the remembered folder (the folder with
# the most files); medians of N runs. The program reports that paint on stderr when
# ZARN_PAINT_LOG is set. Make the catalog first with run.sh.
# Usage: startup.sh [CATALOG] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZARN_BUILD_DIR:-$here/build}
catalog=$(realpath "${1:-$build/bench_browser.gdb}")
runs=${2:-5}
[ -f "$catalog" ] || { echo "no catalog at $catalog: run benchmarks/browser/run.sh first" >&2; exit 1; }
folder=$(printf 'set list on;\nselect first 1 IDFOLDER as F from FILES group by IDFOLDER order by count(*) desc;\n' |
         isql-fb -q -user SYSDBA "$catalog" | awk '$1 == "F" { print $2 }')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/run"
printf '[Setup]\nRecentCatalog=%s\nRecentFolderID=%s\n' "$catalog" "$folder" > "$work/app/Zarn.ini"

cat > "$work/once.sh" <<'ONCE'
#!/usr/bin/env bash
# One start: exec time and paint time in milliseconds since the epoch, then the program ends.
set -u
log=$1/log; : > "$log"
start=$(date +%s%3N)
# The dummy sound driver: without a sound card the player's warning would stand before the window.
SDL_AUDIODRIVER=dummy ZARN_PAINT_LOG=1 ZARN_APPDIR=$1/app/ ZARN_RUNTIME_DIR=$1/run "$2" 2> "$log" &
pid=$!
for _ in $(seq 600); do
    grep -q 'list painted at' "$log" && break
    sleep 0.05
done
painted=$(sed -n 's/.*list painted at \([0-9]*\).*/\1/p' "$log" | head -1)
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
[ -n "$painted" ] && echo $((painted - start)) || { echo "no paint:" >&2; cat "$log" >&2; exit 1; }
ONCE
chmod +x "$work/once.sh"

# The first start warms the caches and is not counted.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$0" "$1" "$2" > /dev/null || exit 1
    for i in $(seq '"$runs"'); do "$0" "$1" "$2" || exit 1; done' "$work/once.sh" "$work" "$build/app/zarn" > "$work/times"
echo "start to the first paint of the list, $runs runs (ms): $(tr '\n' ' ' < "$work/times")"
sort -n "$work/times" | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "start to painted list       median %8.1f ms (goal < 500)\n", m }'
