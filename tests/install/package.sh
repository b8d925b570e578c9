#!/bin/bash
# cpack builds the Debian package; its dependencies come from dpkg-shlibdeps, lintian finds
# neither error nor warning in it, and the program unpacked from it (dpkg -x) plays a game
# headless. With CI=true, or PALVEK_TEST_SYSTEM_INSTALL=1, and as root, the package is also
# installed with apt-get, played from a home directory and removed again (common.sh); a
# developer's machine is left alone otherwise.
# usage: package.sh BUILD_DIR
set -u
source "$(dirname "$0")/common.sh"
build=$(realpath "$1")
need cpack dpkg-deb dpkg-shlibdeps

cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -5 "$scratch/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$(ls "$scratch"/package/palvek_*_"$arch".deb 2>/dev/null)
[ -n "$deb" ] || fail "no palvek_VERSION_$arch.deb: $(ls "$scratch/package")"
version=$("$build/palvek" --version | cut -d' ' -f2)
[ "$(basename "$deb")" = "palvek_${version}_$arch.deb" ] ||
    fail "the package is $(basename "$deb"), not palvek_${version}_$arch.deb"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libpng16-16 libsdl2-2.0-0; do
    grep -q "\b$library (>=" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in the games section"
if [ -e "$build/palvek-window.so" ]; then
    dpkg-deb -c "$deb" >"$scratch/contents.txt"
    grep -q ' ./usr/lib/games/palvek/palvek-window.so$' "$scratch/contents.txt" ||
        fail "the package holds no window module in usr/lib/games/palvek"
fi

if command -v lintian >/dev/null 2>&1; then
    lintian_clean "$deb"
else
    echo "package: lintian is not installed; its check is left out"
fi

# Unpacked into a scratch root: the program plays and keeps its table in the player's
# directory.
dpkg -x "$deb" "$scratch/root" || fail "dpkg -x failed"
palvek="$scratch/root/usr/games/palvek"
[ -x "$palvek" ] || fail "the package holds no usr/games/palvek"
[ ! -e "$scratch/root/usr/bin" ] || fail "the package has a usr/bin, which a game's has not"
mkdir -p "$scratch/home" "$scratch/run"
cd "$scratch/run" || fail "no scratch directory"
game_keys PKG >game.keys
HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg" "$palvek" --headless --keys game.keys \
    >out.txt 2>err.txt || fail "the unpacked program ended with $?: $(cat err.txt)"
[ "$(name_at_rank "$scratch/xdg/palvek/PALVEK.TOP" 1)" = PKG ] ||
    fail "the unpacked program kept no table in the player's directory"

installs_for_real || exit 0
install_play_purge "$deb"
exit 0
