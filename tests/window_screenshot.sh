#!/bin/bash
# F12's screenshot is the picture as the window shows it, to be shared: 1280 x 960 (4:3), or
# 1280 x 800 with square pixels, each pixel of the screen repeated, in the screen's palette,
# compared with the raw --screenshot of the same moment (the title). In full screen, where no
# title bar shows it, the file's name shows over the picture for two seconds, and not in the
# file. Under the openbox window manager on a virtual X server.
# usage: window_screenshot.sh PALVEK DATA_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")
pictures="$(dirname "$(realpath "$0")")/support/pictures.py"

scratch=$(mktemp -d /tmp/palvek-shot-XXXXXX)
source "$(dirname "$0")/support/virtual_display.sh"
wm_pid=
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; end_own_processes' EXIT
fail() {
    echo "window_screenshot: $*" >&2
    exit 1
}

start_virtual_display 1024x768x24 || fail "Xvfb did not start"
# The game's window state and whatever the window manager keeps go to the scratch directory.
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" SDL_AUDIODRIVER=dummy
HOME="$scratch" openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"
cp "$data"/* "$scratch/"
cd "$scratch"
await 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"

# Starts the game with the given arguments and waits until its title waits for a key; the
# window in $window.
ready_log=$scratch/ready.log
start_game() {
    rm -f "$ready_log"
    "$palvek" --ready-log "$ready_log" --screenshot raw.png "$@" >out.txt 2>err.txt &
    game_pid=$!
    await_window --onlyvisible ||
        fail "palvek $*: no window named PALVEK: $(cat err.txt)"
    await_ready 0
    # SDL may make its X window anew as it sets up the renderer, and keys go to the window
    # that has the focus, which the window manager gives it in its time: the one to hold is
    # the one named PALVEK that has it.
    await 'window=$(xdotool getwindowfocus) && [ "$(xdotool getwindowname "$window")" = PALVEK ]' ||
        fail "palvek $*: the window has no focus"
}
# F12, and the name it shows in the title once the file is written.
screenshot() {
    local title="PALVEK - $1"
    xdotool key F12
    await '[ "$(xdotool getwindowname "$window")" = "$title" ]' ||
        fail "F12 shows '$(xdotool getwindowname "$window")' in the title, not $1"
}
# F4 on the title ends the run; the raw screenshot is the title too.
end_game() {
    xdotool key F4
    wait_for_game
    [ "$game_code" = 0 ] || fail "the run ended with $game_code: $(cat err.txt)"
}

# The file's size and palette for each display, and its pixels against the raw screen's.
cases=(
    "V|1280 960 256 320 200"
    "C|1280 960 4 320 200"
    "E|1280 960 16 640 200"
    "--no-aspect V|1280 800 256 320 200"
)
shot=0
for case in "${cases[@]}"; do
    arguments=${case%%|*}
    expected=${case#*|}
    # shellcheck disable=SC2086 # the arguments are words
    start_game $arguments
    shot=$((shot + 1))
    name=$(printf 'palvek-%03d.png' "$shot")
    screenshot "$name"
    end_game
    seen=$("$python3" "$pictures" shared "$name" raw.png 2>&1) ||
        fail "palvek $arguments: $name is not the screen's pixels repeated: $seen"
    [ "$seen" = "$expected" ] ||
        fail "palvek $arguments: $name is '$seen' (size, colours, raw size), not '$expected'"
done

# In full screen the title bar is gone: the note shows over the picture, in the window's own
# colours, for two seconds, and never in the file.
start_game V
xdotool key F11
# Filled once the window manager has placed it too, so that the note is where it is looked for.
filled() {
    xdotool getwindowgeometry "$window" >geometry.txt &&
        grep -q "Position: 0,0 " geometry.txt && grep -q "Geometry: 1024x768" geometry.txt
}
await filled || fail "F11 did not fill the screen: $(cat geometry.txt)"
shot=$((shot + 1))
name=$(printf 'palvek-%03d.png' "$shot")
xdotool key F12
noted() {
    xwd -root -silent >screen.xwd &&
        [ "$("$python3" "$pictures" count screen.xwd 0 0 511 95 102040)" -gt 200 ]
}
await noted || fail "F12 in full screen shows no note over the picture"
await '[ -s "$name" ]' || fail "F12 in full screen wrote no $name"
await '! noted' || fail "the note in full screen stayed longer than it should"
end_game
seen=$("$python3" "$pictures" shared "$name" raw.png 2>&1) ||
    fail "full screen: $name is not the screen's pixels repeated (the note in it?): $seen"
echo "window_screenshot: passed (1280 x 960 in V, C and E, 1280 x 800 with square pixels," \
    "the note over the picture in full screen)"
