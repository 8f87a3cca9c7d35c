#!/usr/bin/env bash
# Sets up, builds and runs every test, then runs them again under the
# sanitizers. The README's test command and CI both run exactly this script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build "$BUILD_DIR" -j "$(nproc)"
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$(nproc)")
# Then the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own build folder (MELONTA_SKIP_SANITIZERS=1 leaves this out locally).
if [ "${MELONTA_SKIP_SANITIZERS:-0}" != 1 ]; then
  BUILD_DIR= MELONTA_SKIP_SETUP=1 bash scripts/sanitize.sh
fi
