#!/usr/bin/env bash
# From a fresh Debian or Ubuntu machine to every test run: installs what is missing, builds
# with warnings as errors, runs the test suite, then runs it again under AddressSanitizer and
# UndefinedBehaviorSanitizer, builds the Windows program and runs its tests under wine, makes
# a release twice from a clean clone and compares it byte for byte (tools/reproducible.sh), and
# gives each fuzz target a short run.
#
#   tools/test.sh            everything, as CI runs it
#   tools/test.sh --quick    the format check, the ci build and its suite; installs nothing
#
# Each step says how long it took, and the times are listed again at the end.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
quick=false
case "${1:-}" in
    --quick) quick=true ;;
    "") ;;
    *)
        echo "usage: tools/test.sh [--quick]" >&2
        exit 64
        ;;
esac
if ! $quick; then
    source "$top/tools/packages.sh"
    install_missing_packages "${PALVEK_BUILD_PACKAGES[@]}" "${PALVEK_TEST_PACKAGES[@]}" \
        "${PALVEK_WEB_PACKAGES[@]}" "${PALVEK_WINDOWS_PACKAGES[@]}"
fi
jobs="$(nproc)"

# step NAME COMMAND...: runs the command and notes how long it took. The times are listed
# when the script ends, a failed step's last.
times=()
current=""
step() {
    current=$1
    step_start=$SECONDS
    shift
    "$@"
    times+=("$(printf '%-18s %5d s' "$current" $((SECONDS - step_start)))")
    echo "-- $current: $((SECONDS - step_start)) s"
    current=""
}
list_times() {
    echo "== time taken"
    [ ${#times[@]} -eq 0 ] || printf '%s\n' "${times[@]}"
    [ -z "$current" ] || printf '%-18s %5d s  failed\n' "$current" $((SECONDS - step_start))
    printf '%-18s %5d s\n' "whole" "$SECONDS"
}
trap list_times EXIT

check_format() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z '*.c' '*.cpp' '*.h'
    else
        find base display files screens game platform tools tests bench fuzz \
            \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0
    fi | xargs -0 clang-format --dry-run -Werror
}

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j"$jobs"
}

cd "$top"
echo "== every source formatted as .clang-format says"
step "format check" check_format

echo "== build with warnings as errors, and test"
step "ci build" build ci
step "ci tests" ctest --preset ci -j"$jobs"

# SDL's X11, D-Bus and audio libraries keep allocations of their own until the process ends,
# which LeakSanitizer would report as ours: the tests of a real window (named window or
# wayland) run with every other check of the sanitizers but the leak check. The browser test
# is left out: the sanitizer build makes no page (emscripten builds it the same in both).
if ! $quick; then
    echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
    step "asan build" build asan
    step "asan tests" ctest --preset asan -j"$jobs" -E 'window|wayland|web_e2e'
    step "asan window tests" ctest --preset asan-window -j"$jobs"

    echo "== the Windows program: cross-built with mingw-w64, tested under wine"
    step "windows" env JOBS="$jobs" tools/windows_test.sh "$top/build-ci/palvek"

    echo "== a release made twice from a clean clone: the same bytes, its artefacts and packages"
    step "release check" ctest --preset release

    echo "== fuzz targets, 30 s each"
    step "fuzz targets" tools/run_fuzzers.sh 30
fi
