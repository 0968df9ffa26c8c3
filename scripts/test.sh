#!/usr/bin/env bash
# Installs what is needed, builds everything, runs every test, then checks an installed copy.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/build.sh"
build=${ZARN_BUILD_DIR:-$here/build}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
bash "$here/scripts/check_install.sh"
