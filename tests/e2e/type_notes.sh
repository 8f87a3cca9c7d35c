#!/usr/bin/env bash
# Starts the real editor on a virtual X display, types a few notes with
# xdotool and checks on a screenshot that they were drawn on the page; then
# checks that a second start is refused while the first keeps running.
#   type_notes.sh MELONTA_BINARY DATA_DIR [SCREENSHOT_OUT] [KEYS]
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick are missing.
set -euo pipefail

binary=$1
data=$2
screenshot=${3:-}
keys=${4:-"1 2 3 5 | 6 5 3 -"}

for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A private copy of the shipped data, settings and runtime folder: the run
# touches neither the build's database nor the user's settings and lock.
mkdir -p "$work/data" "$work/config" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
for f in melonta.db unicode.ini Melonta.ttf Melonta1.ttf Melonta2.ttf manual.md keyboard.md; do
  [ -e "$data/$f" ] && cp "$data/$f" "$work/data/"
done
# A new score would first open the wizard, which would take the typed keys.
if command -v sqlite3 >/dev/null 2>&1; then
  sqlite3 "$work/data/melonta.db" "insert into tb_config values('Melonta','ShowGuide','',0)"
fi

# A free display number.
display=""
for n in $(seq 150 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }

Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done

export DISPLAY=$display
export MELONTA_DATA_DIR="$work/data"
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
export HOME="$work/home"
unset QT_QPA_PLATFORM

"$binary" >"$work/melonta.log" 2>&1 &
app_pid=$!

# Wait for the main window, then for the splash to close by itself.
if ! timeout 30 xdotool search --sync --onlyvisible --name '^Melonta' >/dev/null 2>&1; then
  echo "the main window did not appear"; cat "$work/melonta.log"; exit 1
fi
sleep 2.5
xdotool mousemove 640 450

# Dark pixels in the upper part of the page, below toolbars and rulers.
region=900x260+240+150
dark_pixels() {
  convert "$1" -crop "$region" +repage -colorspace Gray -threshold 50% -format '%[fx:round(w*h*(1-mean))]' info:
}
import -window root "$work/before.png"
xdotool type --delay 120 "$keys"
sleep 1
import -window root "$work/after.png"

if ! kill -0 "$app_pid" 2>/dev/null; then
  echo "the editor ended while typing"; cat "$work/melonta.log"; exit 1
fi
before=$(dark_pixels "$work/before.png")
after=$(dark_pixels "$work/after.png")
echo "dark pixels in the text area: before $before, after $after"
[ -n "$screenshot" ] && cp "$work/after.png" "$screenshot"
if [ $((after - before)) -lt 250 ]; then
  echo "the typed notes were not drawn"
  exit 1
fi
echo "notes drawn"

# A second start shows the single-instance message and ends; the first
# instance keeps running.
"$binary" >"$work/second.log" 2>&1 &
second_pid=$!
message=$(timeout 20 xdotool search --sync --onlyvisible --name '^Melonta$' 2>/dev/null | head -n1 || true)
if [ -z "$message" ]; then
  echo "the second start showed no message"; kill "$second_pid" 2>/dev/null; exit 1
fi
xdotool windowfocus --sync "$message" key Return 2>/dev/null || xdotool key Return
second_rc=0
for _ in $(seq 50); do
  kill -0 "$second_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$second_pid" 2>/dev/null; then
  echo "the second instance did not end"; kill "$second_pid"; exit 1
fi
wait "$second_pid" || second_rc=$?
if [ "$second_rc" -eq 0 ] || ! kill -0 "$app_pid" 2>/dev/null; then
  echo "second start: exit code $second_rc, first instance alive: $(kill -0 "$app_pid" 2>/dev/null && echo yes || echo no)"
  exit 1
fi
echo "second start refused"
