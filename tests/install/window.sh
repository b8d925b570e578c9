#!/bin/bash
# The window of the program in the build tree and of the installed one: on a virtual X server
# of its own, each shows a window named PALVEK carrying the painted icon (64 x 64, clear
# corners, opaque middle), and F4 on the title ends it with exit code 0. The installed one is
# started from elsewhere, finds its window and its icon from where it was installed, and
# makes the player's directory.
# usage: window.sh BUILD_DIR
set -u
source "$(dirname "$0")/common.sh"
build=$(realpath "$1")
need Xvfb xdotool xprop

source "$(dirname "$0")/../support/virtual_display.sh"
start_virtual_display || fail "Xvfb did not start"
export SDL_AUDIODRIVER=dummy
# The window's place and size are remembered here, not in the tester's own configuration.
export XDG_CONFIG_HOME="$scratch/config"
# Under AddressSanitizer, the leak checker would report the allocations SDL's X11 libraries
# keep for themselves; every other check of the sanitizer stays on.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Starts the program in the current directory, checks its window's icon, quits with F4.
play_title() {
    local name=$1
    shift
    ready_log=$PWD/ready.log
    "$@" --ready-log "$ready_log" V >out.txt 2>err.txt &
    game_pid=$!
    local window
    await_window --onlyvisible || fail "$name: no window named PALVEK: $(cat err.txt)"
    # SDL makes the X window anew when it sets up the renderer: the one to look at is the one
    # there once the title waits for a key.
    await_ready 0
    await_window --onlyvisible || fail "$name: the window named PALVEK went away: $(cat err.txt)"
    # _NET_WM_ICON: width, height, then one 0xAARRGGBB number a pixel.
    local answer
    await 'answer=$(xprop -id "$window" -notype 32c _NET_WM_ICON); [[ "$answer" == *=* ]]' ||
        fail "$name: the window has no icon: $answer"
    local property
    read -r -a property <<<"$(cut -d= -f2 <<<"$answer" | tr -d ',')"
    [ "${property[0]} ${property[1]}" = "64 64" ] ||
        fail "$name: the window's icon is ${property[0]} x ${property[1]}, not 64 x 64"
    local corner=${property[2]}
    local middle=${property[$((2 + 32 * 64 + 32))]}
    [ $((corner >> 24)) = 0 ] || fail "$name: the icon's corner is not clear: $corner"
    [ $((middle >> 24)) = 255 ] || fail "$name: the icon's middle is not opaque: $middle"
    xdotool key F4
    wait_for_game
    [ "$game_code" = 0 ] ||
        fail "$name: F4 on the title ended the program with $game_code: $(cat err.txt)"
}

mkdir "$scratch/tree"
cp "$build"/data/* "$scratch/tree/"
cd "$scratch/tree" || fail "no scratch directory"
play_title "the build tree's program" "$build/palvek"

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -3 "$scratch/install.log")"
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere" || fail "no scratch directory"
play_title "the installed program" env HOME="$scratch/home" XDG_DATA_HOME= \
    "$scratch/root/usr/games/palvek"
[ -s "$scratch/home/.local/share/palvek/PALVEK.TOP" ] ||
    fail "the installed program made no table in ~/.local/share/palvek"
exit 0
