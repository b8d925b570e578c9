#!/usr/bin/env bash
# From a fresh Debian or Ubuntu machine to a running game: installs what is missing, builds,
# and starts PALVEK in the directory that holds its data files. Arguments go to the game
# (for example: tools/play.sh C, or tools/play.sh --fullscreen E).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
source "$top/tools/packages.sh"
install_missing_packages "${PALVEK_BUILD_PACKAGES[@]}"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DPALVEK_TESTS=OFF -DPALVEK_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)"
cd "$top/build/data"
exec "$top/build/palvek" "$@"
