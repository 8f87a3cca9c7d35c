#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer (or
# the sanitizers named in MELONTA_SANITIZE, e.g. thread) in its own build
# folder and runs the test suite there (without the style check). Qt itself is
# not instrumented; leak reports are off because Qt keeps process-wide caches.
set -euo pipefail
cd "$(dirname "$0")/.."
# scripts/test.sh has run the setup already.
if [ "${MELONTA_SKIP_SETUP:-0}" != 1 ]; then
  bash scripts/setup.sh
fi
SANITIZE=${MELONTA_SANITIZE:-address,undefined}
BUILD_DIR=${BUILD_DIR:-build-${SANITIZE//,/-}}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython3_EXECUTABLE=/usr/bin/python3 \
  -DMELONTA_SANITIZE="$SANITIZE" -DMELONTA_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# Qt, FluidSynth's OpenMP runtime and GLib are not built with ThreadSanitizer:
# it cannot see their locks, so their own copies (seen through memcpy and
# malloc) would look like races. Races in Melonta's code are still reported.
export TSAN_OPTIONS=${TSAN_OPTIONS:-ignore_noninstrumented_modules=1}
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" -E "^style\." "$@"
