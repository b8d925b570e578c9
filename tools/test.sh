#!/usr/bin/env bash
# From a fresh Debian or Ubuntu machine to every test run: installs what is missing, builds
# with warnings as errors, runs the test suite, then runs it again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and gives each fuzz target a short run.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
source "$top/tools/packages.sh"
install_missing_packages "${PALVEK_BUILD_PACKAGES[@]}" "${PALVEK_TEST_PACKAGES[@]}" \
    "${PALVEK_WEB_PACKAGES[@]}"
jobs="$(nproc)"

cd "$top"
echo "== build with warnings as errors, and test"
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"

# The window test is left out here: SDL's X11 and audio libraries keep allocations of their
# own that LeakSanitizer reports; the window itself is tested in the run above. So is the
# browser test, whose page is built by emscripten the same way in both runs.
echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs" -E 'window_e2e|web_e2e'

echo "== fuzz targets, 30 s each"
tools/run_fuzzers.sh 30
