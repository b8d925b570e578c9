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
echo "== every source formatted as .clang-format says"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.c' '*.cpp' '*.h'
else
    find base display files screens game platform tools tests bench fuzz \
        \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0
fi | xargs -0 clang-format --dry-run -Werror

echo "== build with warnings as errors, and test"
cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"

# SDL's X11, D-Bus and audio libraries keep allocations of their own until the process ends,
# which LeakSanitizer would report as ours: the tests of a real window (named window or
# wayland) run with every other check of the sanitizers but the leak check. The browser test
# is left out: its page is built by emscripten the same way in both runs.
echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs" -E 'window|wayland|web_e2e'
ctest --preset asan-window -j"$jobs"

echo "== fuzz targets, 30 s each"
tools/run_fuzzers.sh 30
