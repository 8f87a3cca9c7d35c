#!/usr/bin/env bash
# The Debian package as a user gets it: builds it with `cmake --build BUILD --target package` (or
# takes the file MELONTA_DEB names), installs it with apt-get, which fetches what it depends on, and
# runs the installed program: --help, --dump and --export of a shipped example score, the editor for
# a few seconds on the offscreen platform; every library it links must be found, and afterwards the
# installed files must be unchanged (the shared database is never written, each user gets a copy).
#
# It installs system-wide, so it runs only as root and with MELONTA_TEST_PACKAGE=1; otherwise it
# exits 77 (skipped). The package is removed again at the end unless it was installed before or
# MELONTA_KEEP_PACKAGE=1.
#
#   MELONTA_TEST_PACKAGE=1 bash tests/package/check_deb.sh [BUILD_DIR]      (default: build-package)
#   MELONTA_TEST_PACKAGE=1 MELONTA_DEB=./melonta_0.1.0_amd64.deb bash tests/package/check_deb.sh
set -euo pipefail

if [ "${MELONTA_TEST_PACKAGE:-}" != 1 ]; then
  echo "check_deb: skipped (installs a package system-wide; set MELONTA_TEST_PACKAGE=1 to run it)"
  exit 77
fi
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "check_deb: skipped (needs root and apt-get)"
  exit 77
fi

src=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "check_deb: FAILED: $*" >&2; exit 1; }
step() { echo "check_deb: $*"; }

deb=${MELONTA_DEB:-}
if [ -z "$deb" ]; then
  build=${1:-$src/build-package}
  step "building the package in $build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython3_EXECUTABLE=/usr/bin/python3 \
    -DMELONTA_BUILD_TESTS=OFF -DMELONTA_BUILD_BENCH=OFF >/dev/null
  rm -f "$build"/melonta_*.deb
  cmake --build "$build" --target package
  deb=$(ls "$build"/melonta_*_*.deb | head -n 1)
fi
[ -f "$deb" ] || fail "no package file ($deb)"
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
case $(basename "$deb") in melonta_*_*.deb) ;; *) fail "unexpected file name $(basename "$deb")" ;; esac
dpkg-deb -f "$deb" Package Version Architecture Depends

installed_before=no
dpkg-query -W -f='${Status}' melonta 2>/dev/null | grep -q "install ok installed" && installed_before=yes
work=$(mktemp -d)
cleanup() {
  [ -n "${editor_pid:-}" ] && kill "$editor_pid" 2>/dev/null || true
  rm -rf "$work"
  if [ "$installed_before" = no ] && [ "${MELONTA_KEEP_PACKAGE:-}" != 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq melonta >/dev/null 2>&1 || true
  fi
}
trap cleanup EXIT

step "installing $(basename "$deb") with apt-get"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
command -v melonta >/dev/null || fail "melonta is not on PATH after installing"
[ "$(command -v melonta)" = /usr/bin/melonta ] || fail "melonta is $(command -v melonta), not /usr/bin/melonta"

step "shared libraries"
if ldd /usr/bin/melonta | grep "not found"; then fail "libraries missing: the package's Depends is incomplete"; fi

for f in /usr/share/melonta/melonta.db /usr/share/melonta/unicode.ini /usr/share/melonta/Melonta.ttf \
         /usr/share/melonta/docs/manual.md /usr/share/applications/melonta.desktop \
         /usr/share/mime/packages/melonta.xml /usr/share/icons/hicolor/scalable/apps/melonta.svg; do
  [ -f "$f" ] || fail "$f is not installed"
done
example=$(ls /usr/share/melonta/examples/*.mlo | head -n 1)
[ -n "$example" ] || fail "no example scores installed"

# A private user, as a new user would start.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME MELONTA_DATA_DIR DISPLAY WAYLAND_DISPLAY

step "melonta --help"
melonta --help | grep -q "^usage:" || fail "--help printed no usage"

step "melonta --dump $example"
melonta --dump "$example" >"$work/dump.json" 2>"$work/dump.err" || { cat "$work/dump.err"; fail "--dump failed"; }
grep -q '"version": 20160601' "$work/dump.json" || fail "the dump has no version stamp"
[ ! -s "$work/dump.err" ] || { cat "$work/dump.err"; fail "--dump printed warnings (fonts or data not found?)"; }

step "melonta --export score.png $example"
melonta --export "$work/score.png" "$example" || fail "--export failed"
[ "$(head -c 8 "$work/score.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the export is no PNG"

step "the editor starts and keeps running"
melonta --no-splash "$example" >"$work/editor.log" 2>&1 &
editor_pid=$!
sleep 4
kill -0 "$editor_pid" 2>/dev/null || { cat "$work/editor.log"; fail "the editor ended at start"; }
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=

step "installed files unchanged"
dpkg --verify melonta || fail "installed files were changed by running the program"

echo "check_deb: OK ($(basename "$deb"))"
