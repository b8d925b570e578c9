#!/bin/bash
# cpack builds the Debian package; its dependencies come from dpkg-shlibdeps, lintian finds
# no error in it, and the program unpacked from it (dpkg -x) plays a game headless. With
# CI=true, or PALVEK_TEST_SYSTEM_INSTALL=1, and as root, the package is also installed with
# apt-get, played from a home directory and removed again (two runs at once take turns); a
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
    grep -q ' ./usr/lib/palvek/palvek-window.so$' "$scratch/contents.txt" ||
        fail "the package holds no window module in usr/lib/palvek"
fi

if command -v lintian >/dev/null 2>&1; then
    report=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'root privileges')
    grep -q '^E:' <<<"$report" && fail "lintian finds errors: $report"
else
    echo "package: lintian is not installed; its check is left out"
fi

# Unpacked into a scratch root: the program plays and keeps its table in the player's
# directory.
dpkg -x "$deb" "$scratch/root" || fail "dpkg -x failed"
palvek="$scratch/root/usr/games/palvek"
[ -x "$palvek" ] || fail "the package holds no usr/games/palvek"
[ "$(readlink "$scratch/root/usr/bin/palvek")" = ../games/palvek ] ||
    fail "the package has no link usr/bin/palvek to the program"
mkdir -p "$scratch/home" "$scratch/run"
cd "$scratch/run" || fail "no scratch directory"
game_keys PKG >game.keys
HOME="$scratch/home" XDG_DATA_HOME="$scratch/xdg" "$palvek" --headless --keys game.keys \
    >out.txt 2>err.txt || fail "the unpacked program ended with $?: $(cat err.txt)"
[ "$(name_at_rank "$scratch/xdg/palvek/PALVEK.TOP" 1)" = PKG ] ||
    fail "the unpacked program kept no table in the player's directory"

if [ "${CI:-}" != true ] && [ "${PALVEK_TEST_SYSTEM_INSTALL:-}" != 1 ]; then
    echo "package: the real apt-get install is left out (set CI=true or PALVEK_TEST_SYSTEM_INSTALL=1)"
    exit 0
fi
[ "$(id -u)" = 0 ] || skip "a real install needs root"
# Two runs at once take turns from the check to the purge (the lock goes with the script's
# end), so that each installs and checks its own package instead of skipping for the other's.
lock=/run/lock/palvek-package-test.lock
[ -d /run/lock ] || lock=/var/lock/palvek-package-test.lock
exec {lock_fd}>"$lock" || fail "cannot open the lock $lock"
flock --wait 240 "$lock_fd" || fail "another run held $lock for four minutes"
dpkg-query -W -f='${Status}' palvek 2>/dev/null | grep -q 'install ok installed' &&
    skip "a palvek package is installed already; it is left alone"
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@" \
        >>"$scratch/apt.log" 2>&1
}
cleanup_steps+=("apt_get purge palvek")
apt_get install "$deb" || fail "apt-get install failed: $(tail -5 "$scratch/apt.log")"
command -v palvek >/dev/null || fail "palvek is not on the PATH after apt-get install"
game_keys APT >game.keys
HOME="$scratch/home2" XDG_DATA_HOME= palvek --headless --keys game.keys >out.txt 2>err.txt ||
    fail "the installed program ended with $?: $(cat err.txt)"
[ "$(name_at_rank "$scratch/home2/.local/share/palvek/PALVEK.TOP" 1)" = APT ] ||
    fail "the installed program kept no table in ~/.local/share/palvek"
apt_get purge palvek || fail "apt-get purge failed: $(tail -5 "$scratch/apt.log")"
left=$(dpkg -L palvek 2>/dev/null; ls /usr/games/palvek /usr/share/palvek 2>/dev/null)
[ -z "$left" ] || fail "removing the package left files behind: $left"
exit 0
