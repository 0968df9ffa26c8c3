#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks it as a user of an installed
# copy would meet it: the files where the desktop looks for them, the program starting (offscreen)
# and finding its English language file under the prefix, --version, the desktop entry and the
# AppStream data accepted by their validators, the manual page, and the Debian package's
# declared dependencies. Run by scripts/test.sh after the tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZARN_BUILD_DIR:-$here/build}
work=$(mktemp -d)
pid=""
cleanup() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check_install: FAILED: $*" >&2
  exit 1
}

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
bin=$prefix/bin
share=$prefix/share
for f in bin/zarn bin/zarn-player bin/zarn-info share/zarn/Lang/english.lng \
  share/applications/zarn.desktop share/metainfo/org.example.zarn.metainfo.xml \
  share/icons/hicolor/scalable/apps/zarn.svg share/icons/hicolor/48x48/apps/zarn.png \
  share/man/man1/zarn.1.gz share/man/man1/zarn-player.1.gz share/man/man1/zarn-info.1.gz; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done

# A new user's home: the program folder is the user's own, chosen as for any installed copy.
unset ZARN_APPDIR ZARN_RUNTIME_DIR XDG_DATA_HOME FIREBIRD_LOCK
export HOME=$work/home XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=dummy
appdir=$HOME/.local/share/zarn
mkdir -p "$appdir" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The version is the project's (what the package carries), as the about box shows it.
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/zarn" --version)
[[ $version =~ ^Zarn\ ${project_version//./\\.}\ \(build\ [0-9]+,\ [0-9]{4}-[0-9]{2}-[0-9]{2}\)$ ]] ||
  fail "zarn --version printed '$version' (project version $project_version)"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/zarn" --help)
grep -q -- '--catalog FILE' <<<"$help" || fail "zarn --help does not show the batch mode"
grep -qxF "  $appdir/" <<<"$help" || fail "the program folder is not $appdir/; --help says: $help"
grep -qF "english   $share/zarn/Lang/english.lng" <<<"$help" ||
  fail "the installed zarn does not find $share/zarn/Lang/english.lng; --help says: $help"

# The window, in English, offscreen: up once it has made its default catalog; SIGTERM ends it
# through the normal exit, which writes the settings.
printf '[Setup]\nLangFileName=english\n' >"$appdir/Zarn.ini"
QT_QPA_PLATFORM=offscreen "$bin/zarn" >"$work/zarn.out" 2>&1 &
pid=$!
for _ in $(seq 300); do
  compgen -G "$appdir/Catalogs/*" >/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the installed zarn did not stay up: $(cat "$work/zarn.out")"
compgen -G "$appdir/Catalogs/*" >/dev/null || fail "the installed zarn made no default catalog"
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
pid=""
[ "$rc" -eq 0 ] || fail "the installed zarn ended with $rc after SIGTERM: $(cat "$work/zarn.out")"
grep -qi '^RecentCatalog=.\+' "$appdir/Zarn.ini" || fail "the installed zarn wrote no settings at exit"

# The desktop's own validators; --no-net: nothing is fetched to check the web address.
desktop-file-validate "$share/applications/zarn.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/org.example.zarn.metainfo.xml" >"$work/as.out" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/as.out")"
exec_line=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$share/applications/zarn.desktop")
[ -x "$bin/$exec_line" ] || fail "the desktop entry starts '$exec_line', which was not installed"

# The manual page reads without a warning of the formatter.
man_warnings=$(gzip -dc "$share/man/man1/zarn.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
[ -z "$man_warnings" ] || fail "zarn.1: $man_warnings"

# The package declares what no tool can see.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.out" 2>&1) || fail "cpack -G DEB: $(cat "$work/cpack.out")"
deb=$(ls "$work"/package/zarn_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for p in firebird3.0-server-core qt6-qpa-plugins qt6-translations-l10n libqt6svg6 libfbclient2 libqt6widgets6; do
  grep -q "\b$p\b" <<<"$depends" || fail "the package does not depend on $p: $depends"
done
dpkg-deb -c "$deb" | grep ' ./usr/bin/zarn$' >/dev/null || fail "the package holds no /usr/bin/zarn"

echo "check_install: the installed copy starts, finds its English language file, reports $version; desktop entry, AppStream data, manual page and package are good"
