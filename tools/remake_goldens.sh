#!/bin/sh
# Makes the golden screens in tests/golden/ again from the tour's key script, for a change of
# the picture that is meant; then checks them with the screen reader, which must still find
# every text at its place. Look at the new pictures (git diff shows which changed) before
# committing them.
#   tools/remake_goldens.sh [BUILD_DIR]     (default build-ci, configured with the ci preset)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-ci}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset ci -B "$build" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" >/dev/null
PALVEK_REMAKE_GOLDENS=1 "$build/tests/palvek_tests" \
    --gtest_filter='Setups/Screens.EveryScreenIsItsGoldenPicturePixelForPixel/*' --gtest_brief=1
"$build/tests/palvek_tests" --gtest_filter='Setups/Screens.*' --gtest_brief=1
git status --short tests/golden
