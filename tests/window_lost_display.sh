#!/bin/bash
# The display lost while the game waits for a key, at each screen that waits: the title, the
# name entry, the top ten, the options and the question. The run must end at once with exit
# code 0 and one line saying why, the table as after its last completed entry, as a closed
# window ends it. The window is killed (xdotool windowkill, as a crashed X server would cut
# it off), and once the X server itself goes away.
# usage: window_lost_display.sh PALVEK DATA_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")

scratch=$(mktemp -d /tmp/palvek-lost-XXXXXX)
source "$(dirname "$0")/support/virtual_display.sh"
fail() {
    echo "window_lost_display: $*" >&2
    exit 1
}
[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"
export XDG_CONFIG_HOME="$scratch/config" SDL_AUDIODRIVER=dummy

# The keys that bring the game to each waiting screen, as a key script played in the window
# on the game clock; its shot says the screen is up. A name still being typed is no entry.
to_name="F2 wait 500 ESC wait 800 \"AB\" wait 300"
to_top_ten="$to_name ENTER wait 800"
to_question="$to_top_ten x wait 800"
stages=(
    "title|wait 300|"
    "name entry|$to_name|"
    "top ten|$to_top_ten|AB"
    "options|F3 wait 500|"
    "question|$to_question|AB"
)

# The name at rank 1 of the table: the length byte, then the name.
rank_one() {
    local length
    length=$(od -An -tu1 -N1 "$1" | tr -d ' ')
    [ "${length:-0}" -le 15 ] && dd if="$1" bs=1 skip=1 count="$length" 2>/dev/null | tr -d ' '
}

# Plays the stage's keys in a fresh directory until its shot is written; the game's id in
# $game_pid.
start_at() {
    local name=$1 keys=$2
    dir="$scratch/${name// /-}"
    mkdir -p "$dir" && cp "$data"/* "$dir/" && cd "$dir" || fail "no directory for $name"
    printf '%s shot ready.png\n' "$keys" >stage.keys
    "$palvek" --keys stage.keys V >out.txt 2>err.txt &
    game_pid=$!
    await "[ -s ready.png ] || ! kill -0 $game_pid 2>/dev/null" || fail "$name: the screen never came up"
    [ -s ready.png ] || fail "$name: the game ended before its screen: $(cat err.txt)"
}

# The run has ended by itself within five seconds, with 0, saying why, the table as expected.
check_end() {
    local name=$1 first=$2 how=$3
    for _ in $(seq 100); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$game_pid" 2>/dev/null; then
        kill -KILL "$game_pid"
        fail "$name, $how: still running five seconds after the display went"
    fi
    wait_for_game
    [ "$game_code" -eq 0 ] || fail "$name, $how: exit code $game_code: $(cat err.txt)"
    grep -q "connection to the display was lost" err.txt || fail "$name, $how: no word of it"
    [ -s PALVEK.TOP ] || fail "$name, $how: no table"
    [ "$(rank_one PALVEK.TOP)" = "$first" ] ||
        fail "$name, $how: rank 1 holds '$(rank_one PALVEK.TOP)', not '$first'"
}

start_virtual_display || fail "Xvfb did not start"
for stage in "${stages[@]}"; do
    IFS='|' read -r name keys first <<<"$stage"
    start_at "$name" "$keys"
    await_window || fail "$name: no window named PALVEK"
    xdotool windowkill "$window"
    check_end "$name" "$first" "window killed"
done

# The X server itself goes away while the game waits at the question.
exec 4<> <(:)
Xvfb -displayfd 4 -screen 0 640x480x24 -nolisten tcp -noreset >"$scratch/xvfb2.log" 2>&1 &
lost_xvfb_pid=$!
trap 'kill "$lost_xvfb_pid" 2>/dev/null; end_own_processes' EXIT
read -r -t 10 lost_display <&4 || fail "the second Xvfb did not start"
exec 4>&-
DISPLAY=:$lost_display start_at "question, server gone" "$to_question"
kill "$lost_xvfb_pid"
check_end "question" AB "X server gone"

echo "window_lost_display: passed (exit 0 and the table kept at the title, name entry, top ten," \
    "options and question)"
