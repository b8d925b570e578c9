# Shared by the install tests: a scratch directory that goes away, failing with a message,
# skipping when a tool cannot be had, and reading the top-ten file.
scratch=$(mktemp -d /tmp/palvek-install-XXXXXX)
cleanup_steps=()
cleanup() {
    for step in "${cleanup_steps[@]}"; do
        eval "$step"
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

test_name=$(basename "$0" .sh)
fail() {
    echo "$test_name: $*" >&2
    exit 1
}
# CTest counts exit code 77 as skipped (SKIP_RETURN_CODE).
skip() {
    echo "$test_name: skipped: $*"
    exit 77
}
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            skip "$tool is not installed (tools/packages.sh installs it)"
    done
}

# The name at a rank (1 to 10) of a top-ten file: ten records of 20 bytes, each a length byte
# and 15 characters, then the score.
name_at_rank() {
    local offset=$((($2 - 1) * 20))
    local length
    length=$(od -An -tu1 -j "$offset" -N1 "$1" | tr -d ' ')
    dd if="$1" bs=1 skip=$((offset + 1)) count="$length" 2>/dev/null
}

# A whole game with a name entry: F2 from the title, ESC at once, the name, ENTER, any key at
# the table, Y at the question.
game_keys() {
    printf 'F2 wait 300 ESC wait 300 "%s" ENTER wait 300 x wait 300 Y\n' "$1"
}

# lintian finds neither an error nor a warning in the packages named (a .deb, a .dsc or a
# .changes); its notes (I:, P:) are left to the maintainer's judgement.
lintian_clean() {
    local report
    report=$(lintian --no-tag-display-limit "$@" 2>&1 | grep -v 'root privileges\|tag-display-limit')
    ! grep -q '^[EW]:' <<<"$report" || fail "lintian: $(grep '^[EW]:' <<<"$report")"
}

# Whether to install a package for real: only where CI=true or PALVEK_TEST_SYSTEM_INSTALL=1,
# and as root; a developer's machine is left alone otherwise.
installs_for_real() {
    if [ "${CI:-}" != true ] && [ "${PALVEK_TEST_SYSTEM_INSTALL:-}" != 1 ]; then
        echo "$test_name: the real apt-get install is left out (set CI=true or PALVEK_TEST_SYSTEM_INSTALL=1)"
        return 1
    fi
    [ "$(id -u)" = 0 ] || skip "a real install needs root"
}

# Installs the package with apt-get, plays a game with the installed program, found on a
# player's PATH, from a home directory, and purges it again, leaving nothing behind. Two runs
# at once take turns from the check to the purge (the lock goes with the script's end), so
# that each installs and checks its own package instead of skipping for the other's.
install_play_purge() {
    local deb=$1
    local lock=/run/lock/palvek-package-test.lock
    [ -d /run/lock ] || lock=/var/lock/palvek-package-test.lock
    exec {lock_fd}>"$lock" || fail "cannot open the lock $lock"
    flock --wait 240 "$lock_fd" || fail "another run held $lock for four minutes"
    dpkg-query -W -f='${Status}' palvek 2>/dev/null | grep -q 'install ok installed' &&
        skip "a palvek package is installed already; it is left alone"
    cleanup_steps+=("apt_get purge palvek")
    apt_get install "$deb" || fail "apt-get install failed: $(tail -5 "$scratch/apt.log")"
    # A player's PATH on Debian (login.defs), which holds the games.
    local player_path=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games
    [ "$(PATH=$player_path command -v palvek)" = /usr/games/palvek ] ||
        fail "palvek is not /usr/games/palvek on a player's PATH after apt-get install"
    mkdir -p "$scratch/installed" && cd "$scratch/installed" || fail "no scratch directory"
    game_keys APT >game.keys
    HOME="$scratch/home-installed" XDG_DATA_HOME='' PATH=$player_path \
        palvek --headless --keys game.keys >out.txt 2>err.txt ||
        fail "the installed program ended with $?: $(cat err.txt)"
    [ "$(name_at_rank "$scratch/home-installed/.local/share/palvek/PALVEK.TOP" 1)" = APT ] ||
        fail "the installed program kept no table in ~/.local/share/palvek"
    apt_get purge palvek || fail "apt-get purge failed: $(tail -5 "$scratch/apt.log")"
    local left
    left=$(dpkg -L palvek 2>/dev/null
        ls -d /usr/games/palvek /usr/lib/games/palvek /usr/share/games/palvek \
            /usr/share/doc/palvek 2>/dev/null)
    [ -z "$left" ] || fail "removing the package left files behind: $left"
}
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@" \
        >>"$scratch/apt.log" 2>&1
}
