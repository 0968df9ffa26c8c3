#!/usr/bin/env bash
# Starts Zarn under a virtual display with a fresh program folder, takes a screenshot of the
# whole screen and ends the program with SIGTERM (which goes through the normal exit).
# Usage: scripts/screenshot.sh [output.png] [extra zarn.ini lines...]
#   e.g. scripts/screenshot.sh shot.png "LangFileName=english"
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZARN_BUILD_DIR:-$here/build}
out=$(realpath -m "${1:-shot.png}")
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/run"
cp -r "$build/app/Lang" "$work/app/" 2>/dev/null || true
if [ $# -gt 0 ]; then
  { echo "[Setup]"; printf '%s\n' "$@"; } > "$work/app/Zarn.ini"
fi
cat > "$work/run.sh" <<INNER
set -e
ZARN_APPDIR="$work/app" ZARN_RUNTIME_DIR="$work/run" "$build/app/zarn" &
pid=\$!
sleep \${ZARN_SHOT_DELAY:-8}
import -window root "$out"
kill -TERM \$pid
wait \$pid
INNER
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh"
echo "screenshot: $out"
