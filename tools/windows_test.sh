#!/usr/bin/env bash
# Builds the Windows program and its tests (tools/windows_build.sh) and runs them under wine,
# in a wine prefix of this run's own with a wineserver of its own, both ended when it ends:
# the unit and whole-program tests built for Windows, the Windows file layer's own, the same
# game as the Linux program's (given LINUX_PALVEK, default build-ci/palvek, built by the ci
# preset, whose build's painted data files and icon the Windows build takes) and the window of
# the zip under wine on a virtual X server.
#
#   tools/windows_test.sh [LINUX_PALVEK]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
linux="$(realpath -m "${1:-$top/build-ci/palvek}")"
jobs="${JOBS:-$(nproc)}"

"$top/tools/windows_build.sh" -DPALVEK_LINUX_PROGRAM="$linux" \
    -DPALVEK_HOST_BUILD="$(dirname "$linux")"

scratch="$(mktemp -d /tmp/palvek-windows-test-XXXXXX)"
source "$top/tools/windows_wine.sh"
trap 'wine_end; rm -rf "$scratch"' EXIT
wine_start "$scratch/prefix"
cd "$top"
ctest --preset windows -j"$jobs"
