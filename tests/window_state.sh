#!/bin/bash
# The window remembered between runs, under a window manager on a virtual X server: a run that
# is moved, resized and put in full screen, and a second run that comes back so; --scale
# capped to the desktop, the smallest window size, F12's file name in the title, a remembered
# size beyond the desktop forgotten, and a missing sound device in one line on stderr.
# usage: window_state.sh PALVEK DATA_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")

scratch=$(mktemp -d /tmp/palvek-state-XXXXXX)
source "$(dirname "$0")/support/virtual_display.sh"
wm_pid=
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; end_own_processes' EXIT
fail() {
    echo "window_state: $*" >&2
    exit 1
}

start_virtual_display 1024x768x24 || fail "Xvfb did not start"
# The game's window state and whatever the window manager keeps go to the scratch directory,
# not to the tester's own.
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" SDL_AUDIODRIVER=dummy
HOME="$scratch" openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"
cp "$data"/* "$scratch/"
cd "$scratch"

ready_log=$scratch/ready.log
# Starts the game with the given options and waits for its window; its id in $window.
start_game() {
    "$palvek" --ready-log "$ready_log" "$@" V >out.txt 2>err.txt &
    game_pid=$!
    await_window || fail "no window named PALVEK"
    # SDL makes the X window anew when it sets up the renderer: the one to hold is the one
    # still there once the title waits for a key.
    await_ready 0
    await_window --onlyvisible ||
        fail "the window named PALVEK went away: $(cat err.txt)"
}
# F4 on the title ends the run.
end_game() {
    xdotool key F4
    wait_for_game
    [ "$game_code" -eq 0 ] || fail "exit code $game_code: $(cat err.txt)"
}
# The window manager is ready once it names itself on the root window; a window mapped before
# that stays unmanaged.
await 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
title() {
    xdotool getwindowname "$window"
}
geometry() {
    xdotool getwindowgeometry "$window" | awk '/Position/ { p = $2 } /Geometry/ { g = $2 }
        END { print p, g }'
}

start_game
# The window manager moves and resizes the window in steps of its own: the place to come back to
# is the one it has once it has done both.
started_at=$(geometry | cut -d' ' -f1)
xdotool windowsize "$window" 800 600 windowmove "$window" 100 80
await '[ "$(geometry | cut -d" " -f2)" = 800x600 ] && [ "$(geometry | cut -d" " -f1)" != "$started_at" ]' ||
    fail "the window did not move and take 800x600: $(geometry)"
placed=$(geometry)
xdotool key F11
await '[ "$(geometry)" = "0,0 1024x768" ]' || fail "F11 did not fill the screen: $(geometry)"
end_game
[ -s config/palvek/window ] || fail "no window state under \$XDG_CONFIG_HOME/palvek"
[ -z "$(grep -l "PALVEK window" PALVE* 2>/dev/null)" ] || fail "the window state is in a game file"

start_game
await '[ "$(geometry)" = "0,0 1024x768" ]' || fail "the second run is not in full screen: $(geometry)"
xdotool key F11
await '[ "$(geometry)" = "$placed" ]' || fail "out of full screen at $(geometry), not at $placed"
end_game

rm -rf config
# 1024 x 768 holds the 4:3 picture twice (640 x 480) with room for the title bar, not three times.
start_game --scale 9
await '[ "$(geometry | cut -d" " -f2)" = 640x480 ]' || fail "--scale 9 gave $(geometry)"
xdotool windowsize "$window" 100 100
await '[ "$(geometry | cut -d" " -f2)" = 320x240 ]' ||
    fail "the window shrank to $(geometry | cut -d' ' -f2), not to 320x240"
# The file name stays in the title for two seconds from the key: seen from before the key, it
# leaves no sooner, however late the test looks.
pressed_us=${EPOCHREALTIME/./}
xdotool key F12
await '[ "$(title)" = "PALVEK - palvek-001.png" ]' || fail "F12 shows '$(title)' in the title"
await '[ -s palvek-001.png ]' || fail "F12 wrote no palvek-001.png"
await '[ "$(title)" = PALVEK ]' 10 || fail "long after F12 the title is still '$(title)'"
shown_ms=$(((${EPOCHREALTIME/./} - pressed_us) / 1000))
[ "$shown_ms" -ge 2000 ] || fail "F12's file name left the title after $shown_ms ms, before two seconds"
end_game

# A remembered size larger than the desktop (here, far larger than SDL can make a window) is
# forgotten: the window opens at the size it has with nothing remembered.
mkdir -p config/palvek
printf '# PALVEK window: x y width height fullscreen\n0 0 20000 20000 0\n' >config/palvek/window
start_game
[ "$(geometry | cut -d' ' -f2)" = "640x480" ] ||
    fail "a remembered 20000x20000 gave $(geometry | cut -d' ' -f2), not 640x480"
end_game

# ALSA without a sound card fills the terminal unless it is kept quiet.
SDL_AUDIODRIVER=alsa start_game
end_game
[ "$(wc -l <err.txt)" -le 1 ] || fail "without a sound device stderr holds: $(cat err.txt)"
echo "window_state: passed (full screen and $placed remembered, scale capped, F12 noted)"
