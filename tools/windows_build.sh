#!/usr/bin/env bash
# The Windows program in one command: installs the cross-compiler and wine where they are
# missing, builds the libraries once into their cache (tools/windows_deps.sh), then cross-builds
# palvek.exe and its tests with mingw-w64 in build-windows/ (the preset windows), its data files
# and icon painted by a native build of the artwork tool in build-windows/host/, and packs the
# zip a player downloads. Prints the zip's path.
#
#   tools/windows_build.sh [CMAKE_OPTION ...]    (the options go to the configure step)
#
# Environment: JOBS (compile jobs, default the number of cores), PALVEK_WINDOWS_DEPS (the
# libraries' cache, see tools/windows_deps.sh).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
source "$top/tools/packages.sh"
install_missing_packages "${PALVEK_BUILD_PACKAGES[@]}" "${PALVEK_WINDOWS_PACKAGES[@]}"

"$top/tools/windows_deps.sh" >/dev/null
cd "$top"
# Its own native build paints the artwork, unless an option names one already made.
cmake --preset windows -DPALVEK_HOST_BUILD= "$@" >/dev/null
cmake --build --preset windows -j"${JOBS:-$(nproc)}"
# The version in its name is the project's (CMakeLists.txt).
ls -t "$top"/build-windows/palvek-*-windows-x64.zip | head -n 1
