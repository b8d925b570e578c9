#!/usr/bin/env bash
# From a fresh Debian or Ubuntu machine to every test run: installs what is missing, builds
# with warnings as errors, runs the test suite, then runs it again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and gives each fuzz target a short run.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
source "$top/tools/packages.sh"
install_missing_packages "${PALVEK_BUILD_PACKAGES[@]}" "${PALVEK_TEST_PACKAGES[@]}"
jobs="$(nproc)"

echo "== build and test"
cmake -S "$top" -B "$top/build-ci" -DPALVEK_WERROR=ON >/dev/null
cmake --build "$top/build-ci" -j"$jobs"
ctest --test-dir "$top/build-ci" --output-on-failure -j"$jobs"

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$top" -B "$top/build-asan" -DPALVEK_SANITIZE=ON -DPALVEK_WERROR=ON -DPALVEK_BENCH=OFF >/dev/null
cmake --build "$top/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs"

if [ -x "$top/tools/run_fuzzers.sh" ]; then
    echo "== fuzz targets, 30 s each"
    "$top/tools/run_fuzzers.sh" 30
fi
