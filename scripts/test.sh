#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the full
# build (window tests under Xvfb; package_check installs into a scratch
# prefix, builds the Debian package and checks both), then the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then every
# fuzz target for 30 s (scripts/fuzz.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$here/.."
bash "$here/install-deps.sh"
jobs=$(nproc)

cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"

cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCORVANE_SANITIZE=ON -DCORVANE_UNIT_ONLY=ON -DCORVANE_BENCH=OFF >/dev/null
ninja -C "$top/build-asan"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs" -L unit

bash "$here/fuzz.sh" --seconds 30
