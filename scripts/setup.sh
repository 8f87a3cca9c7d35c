#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Melonta needs.
# Idempotent: packages already present are skipped by apt. Run as root (or through sudo).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n
  libsqlite3-dev sqlite3
  python3 python3-fonttools fonts-dejavu-core fonts-noto-cjk
  libfluidsynth-dev timgm6mb-soundfont libasound2-dev libgif-dev libzip-dev zlib1g-dev libxml2-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip imagemagick poppler-utils sox
  python3-pyatspi at-spi2-core dbus-x11
  clang clang-format libclang-rt-14-dev
  cups cups-client cups-bsd printer-driver-cups-pdf
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
