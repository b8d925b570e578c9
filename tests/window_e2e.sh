#!/bin/bash
# The real window end to end: a virtual X server with a German keyboard, keys typed with
# xdotool, and the high-score file, screenshot and sound checked afterwards. Each screen's keys
# are typed once the game's --ready-log says it waits for them.
# usage: window_e2e.sh PALVEK DATA_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")
tools=$(cd "$(dirname "$0")/../tools" && pwd)

scratch=$(mktemp -d /tmp/palvek-window-XXXXXX)
source "$(dirname "$0")/support/virtual_display.sh"
fail() {
    echo "window_e2e: $*" >&2
    exit 1
}

start_virtual_display || fail "Xvfb did not start"
setxkbmap de || fail "setxkbmap de failed"

[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"
cp "$data"/* "$scratch/"
# The window's place and size are remembered here, not in the tester's own configuration.
export XDG_CONFIG_HOME="$scratch/config"

# Starts the game in the current directory with the options given and waits for its window
# and its title screen.
start_game() {
    ready_log=$PWD/ready.log
    "$palvek" --ready-log "$ready_log" "$@" V >out.txt 2>err.txt &
    game_pid=$!
    await_window || fail "no window named PALVEK"
    await_ready 0
}

cd "$scratch"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/audio.raw" start_game --screenshot shot.png
xdotool key F2
await_ready 1
xdotool key space
await_ready 2
xdotool key Escape
await_ready 3
xdotool type --delay 60 "Jürgen"
await_ready 9
xdotool key Return
await_ready 10
xdotool key space
await_ready 11
xdotool type y

wait_for_game
[ "$game_code" -eq 0 ] || fail "exit code $game_code: $(cat err.txt)"

rank1=$(head -c 7 PALVEK.TOP | od -An -tx1 | tr -d ' \n')
[ "$rank1" = "064a817267656e" ] || fail "rank 1 of PALVEK.TOP is $rank1, not Jürgen"

[ -s shot.png ] || fail "no screenshot"
colours=$("$python3" "$tools/indexed_png.py" shot.png)
[ "$colours" -gt 1 ] || fail "the screenshot is blank"

peak=$(od -An -td2 -v audio.raw | tr -s ' ' '\n' | sed 's/-//' | sort -n | tail -1)
[ "${peak:-0}" -gt 1000 ] || fail "the sound output is silent (peak ${peak:-0})"

# F12 passes over a screenshot name that a link loop holds, and SIGTERM in play ends the run in
# order: exit 143 (128 + 15) and the screenshot written.
mkdir "$scratch/signal" && cp "$data"/* "$scratch/signal/" && cd "$scratch/signal"
ln -s palvek-001.png palvek-001.png
SDL_AUDIODRIVER=dummy start_game --screenshot shot.png
xdotool key F2
await_ready 1
xdotool key F12
await '[ -s palvek-002.png ]' ||
    fail "F12 beside a link loop wrote no palvek-002.png: $(cat err.txt)"
kill -TERM "$game_pid"
wait_for_game
[ "$game_code" -eq 143 ] || fail "exit code $game_code after SIGTERM, not 143: $(cat err.txt)"
[ -s shot.png ] || fail "no screenshot after SIGTERM"

# A display that goes away ends the run as a closed window does: exit 0, the screenshot
# written, one line saying why. It needs an X server of its own to lose.
mkdir "$scratch/lost" && cp "$data"/* "$scratch/lost/" && cd "$scratch/lost"
exec 4<> <(:)
Xvfb -displayfd 4 -screen 0 640x480x24 -nolisten tcp -noreset >xvfb.log 2>&1 &
lost_xvfb_pid=$!
trap 'kill "$lost_xvfb_pid" 2>/dev/null; end_own_processes' EXIT
read -r -t 10 lost_display <&4 || fail "the second Xvfb did not start"
exec 4>&-
DISPLAY=:$lost_display SDL_AUDIODRIVER=dummy start_game --screenshot shot.png
DISPLAY=:$lost_display xdotool key F2
await_ready 1
kill "$lost_xvfb_pid"
wait_for_game
[ "$game_code" -eq 0 ] || fail "exit code $game_code after the display went, not 0: $(cat err.txt)"
[ -s shot.png ] || fail "no screenshot after the display went"
grep -q "connection to the display was lost" err.txt || fail "no word of the lost display"

echo "window_e2e: passed (exit 0, Jürgen at rank 1, $colours colours, sound peak $peak;" \
    "F12 past a link loop, 143 after SIGTERM, 0 after a lost display)"
