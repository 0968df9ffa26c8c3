#!/usr/bin/env bash
# Installs what is needed, builds Zarn and starts it. Extra arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"
build=${ZARN_BUILD_DIR:-$here/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "zarn: no display found; start it under a virtual one: xvfb-run -a $build/app/zarn $*" >&2
  exit 1
fi
exec "$build/app/zarn" "$@"
