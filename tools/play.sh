#!/usr/bin/env bash
# From a fresh Debian or Ubuntu machine to a running game: installs what is missing, builds,
# and starts PALVEK in the directory that holds its data files. Arguments go to the game
# (for example: tools/play.sh C, or tools/play.sh --fullscreen E).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
source "$top/tools/packages.sh"
install_missing_packages "${PALVEK_BUILD_PACKAGES[@]}"
# The play preset: a release build of the game alone, in build-play/ (build/ is the developer's).
cd "$top"
cmake --preset play >/dev/null
cmake --build --preset play -j"$(nproc)"
cd "$top/build-play/data"
exec "$top/build-play/palvek" "$@"
