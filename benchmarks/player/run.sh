#!/usr/bin/env bash
# Player timings with SDL's dummy audio driver (set SDL_AUDIODRIVER to try a real device):
# starting a file, a position query, and one status poll of each player; medians of N runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bash "$here/scripts/build.sh" >/dev/null
build=${ZARN_BUILD_DIR:-$here/build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$build/benchmarks/player/bench_player" "$here/tests/data/cbr128.mp3" "$build/tools/zarn-player" "${1:-50}" 2>/dev/null
