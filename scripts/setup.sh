#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Zarn needs.
# Idempotent: packages already present are skipped. Works as root or through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config ninja-build
  # libraries
  qt6-base-dev libqt6svg6 qt6-qpa-plugins
  # Qt's own texts (file dialogs, standard buttons) in the program's language
  qt6-translations-l10n
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  libsdl2-mixer-dev libblkid-dev
  # "Otevřít v průzkumníku": the desktop's file manager on a folder
  xdg-utils
  # tests
  libgtest-dev libgmock-dev googletest
  # fixtures, drive images, screenshots, fonts for text measuring offscreen
  lame sox id3v2 eyed3 dosfstools xvfb xauth imagemagick fonts-dejavu-core
  # a locale with a decimal comma, for the number format tests
  locales
  # the installed copy's check: the desktop's validators, the manual page's formatter, and what
  # cpack needs for the Debian package's library dependencies
  desktop-file-utils appstream groff-base dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# cs_CZ.UTF-8 writes numbers with a decimal comma; the tests check that ours keep ".".
if ! locale -a 2>/dev/null | grep -qix 'cs_CZ\.utf-\?8'; then
  grep -qx 'cs_CZ.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'cs_CZ.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
