#!/bin/bash
# The same game on Windows and on Linux: seeded key scripts played headless by the Linux program
# and by the Windows program under wine, in each display set-up, leave the same files to the
# byte: the final screenshot, the sound log, the record, the table, the settings and every shot
# of the way. Their exit codes and lines (with Windows' line ends as Linux's) are the same too.
# The scripts: the tour of every screen (tests/golden/tour.keys) and a long game generated
# here, with every key of play. The screenshot's name has an umlaut and a space, as the
# player's names may: it must come out the same name, in UTF-8.
#
# usage: identity.sh LINUX_PALVEK WINDOWS_PALVEK DATA_DIR TOUR_KEYS
# Under wine in WINEPREFIX when it is set (the test command's prefix), else in one of its own.
set -u
linux=$(realpath "$1")
windows=$(realpath "$2")
data=$(realpath "$3")
tour=$(realpath "$4")
top=$(cd "$(dirname "$0")/../.." && pwd)

scratch=$(mktemp -d /tmp/palvek-identity-XXXXXX)
source "$top/tools/windows_wine.sh"
own_prefix=false
if [ -z "${WINEPREFIX:-}" ]; then
    own_prefix=true
    wine_start "$scratch/prefix"
fi
trap '$own_prefix && wine_end; rm -rf "$scratch"' EXIT
fail() {
    echo "windows identity: $*" >&2
    exit 1
}

# Play keys: every key of the playing screen, the stack's among them, in an order that a
# seed of bash's random numbers fixes.
readonly keys=(LEFT RIGHT SPACE SPACE SPACE x 1 2 3 ENTER INS DEL R S h UP p DOWN s)
write_game() {
    RANDOM=26
    echo "seed 2026"
    echo "wait 500 F2"
    for ((i = 0; i < 400; i++)); do
        echo "wait $((120 + RANDOM % 900)) ${keys[RANDOM % ${#keys[@]}]}"
    done
    echo "wait 1500 ESC wait 800 \"Jürgen\" wait 300 ENTER wait 800 SPACE wait 800 y"
}
write_game >"$scratch/game.keys"
cp "$tour" "$scratch/tour.keys"

# play SYSTEM SCRIPT LETTER: one headless run in a directory of its own with the data files.
play() {
    local dir="$scratch/$2-$3-$1"
    mkdir "$dir"
    cp "$data"/PALVE?.* "$dir/"
    cp "$scratch/$2.keys" "$dir/keys.txt"
    local run=("$linux")
    [ "$1" = windows ] && run=(wine "$windows")
    (cd "$dir" && "${run[@]}" --headless --keys keys.txt --screenshot "Jürgen ö.png" \
        --sound-log sound.log --record record.keys "$3" >stdout 2>stderr </dev/null
        echo $? >exit-code)
    sed -i 's/\r$//' "$dir/stdout" "$dir/stderr"
    # The Windows program's lock file, which the Linux one, locking the directory, needs not.
    rm -f "$dir/PALVEK.LCK"
}

for script in tour game; do
    for letter in V C E; do
        play linux "$script" "$letter"
        play windows "$script" "$letter"
        left="$scratch/$script-$letter-linux"
        right="$scratch/$script-$letter-windows"
        [ -s "$left/Jürgen ö.png" ] && [ -s "$left/sound.log" ] && [ -s "$left/PALVEK.TOP" ] ||
            fail "$script in $letter: the Linux run left no screenshot, sound log or table"
        differ=$(diff -rq "$left" "$right") ||
            fail "$script in $letter: the Windows run differs: $differ"
        echo "$script in $letter: $(ls "$left" | wc -l) files the same, exit code $(cat "$left/exit-code")"
    done
done
