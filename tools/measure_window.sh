#!/bin/bash
# The window's four figures on a virtual X server of its own, beside the floor of a minimal
# SDL2 program measured in the same run: key press to changed picture (median and worst),
# processor time while playing and while the title waits, and key press to sound with SDL's
# disk audio driver. Keys are pressed through the X test extension; a changed picture is seen
# in the X server's copy of the window, a sound as it reaches the audio file. First the
# accuracy of the game clock's waits, measured from inside the program.
# usage: tools/measure_window.sh [BUILD_DIR] [SECONDS] [PRESSES]
#        (a build with SDL2, default build; 30 s for each processor figure; 120 presses)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
seconds=${2:-30}
presses=${3:-120}
scratch=$(mktemp -d /tmp/palvek-measure-XXXXXX)
source "$root/tests/support/virtual_display.sh"
floor_pid=
trap '[ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null; end_own_processes' EXIT

cmake --build "$build" --target palvek palvek_data >/dev/null
cc -O2 -Wall -Wextra "$root/bench/window_probe.c" -o "$scratch/window_probe" -lX11 -lXtst
cc -O2 -Wall -Wextra "$root/bench/window_floor.c" -o "$scratch/window_floor" \
    $(sdl2-config --cflags --libs)
g++ -std=c++20 -O2 -Wall -Wextra -I"$root" $(sdl2-config --cflags) \
    "$root/bench/window_timing.cpp" "$root/platform/window/sdl_backend.cpp" \
    -o "$scratch/window_timing" \
    -Wl,--start-group "$build/libpalvek_sdl.a" "$build/libpalvek_realtime.a" \
    "$build/libpalvek_window_state.a" \
    "$build/libpalvek_platform.a" -Wl,--end-group \
    $(sdl2-config --libs) -lpng
probe="$scratch/window_probe"

start_virtual_display
# How precisely DelayMs keeps time, and a drawing's way to the window, from inside.
SDL_AUDIODRIVER=dummy "$scratch/window_timing"
export SDL_AUDIODRIVER=disk

# Processor time of every thread of a process, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { print sum }'; }
# The share of one core a process uses over the next SECONDS, while the command in $2.. runs.
cpu_share() {
    local pid=$1 start end
    shift
    start=$(cpu_ns "$pid")
    "$@"
    end=$(cpu_ns "$pid")
    awk "BEGIN { printf \"%.2f %% of a core\", ($end - $start) / ($seconds * 1e7) }"
}
wait_for_window() {
    timeout 20 xdotool search --sync --name "$1" >/dev/null
    sleep 1
}
press_keys_for() {
    local until=$((SECONDS + $1)) keys=(space Left 1 Right space Return 2 space)
    local i=0
    while [ $SECONDS -lt "$until" ]; do
        xdotool key "${keys[i++ % ${#keys[@]}]}"
        sleep 0.25
    done
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

SDL_DISKAUDIOFILE="$scratch/floor.raw" "$scratch/window_floor" &
floor_pid=$!
wait_for_window FLOOR
floor_idle=$(cpu_share "$floor_pid" sleep "$seconds")
floor_picture=$("$probe" picture FLOOR space "$presses")
floor_sound=$("$probe" sound FLOOR space "$presses" "$scratch/floor.raw")
kill "$floor_pid"
wait "$floor_pid" 2>/dev/null || true
floor_pid=

cp "$build"/data/* "$scratch/"
cd "$scratch"
SDL_DISKAUDIOFILE="$scratch/game.raw" "$build/palvek" V >out.txt 2>err.txt &
game_pid=$!
wait_for_window PALVEK
title_idle=$(cpu_share "$game_pid" sleep "$seconds")
# F1 shows the help, any key the title again: every press changes the picture.
game_picture=$("$probe" picture PALVEK F1 "$presses")
xdotool key F2
sleep 1
playing=$(cpu_share "$game_pid" press_keys_for "$seconds")
# Out of the game and into the name entry, where a key that is not a name's beeps.
xdotool key Escape
sleep 1
game_sound=$("$probe" sound PALVEK Tab "$presses" "$scratch/game.raw")
xdotool key Return
sleep 0.5
xdotool key space
sleep 0.5
xdotool type y
wait_for_game

cat <<REPORT
figure                              PALVEK                      minimal SDL2 program
key press to changed picture        $game_picture    $floor_picture
CPU while playing                   $playing
CPU while the title waits           $title_idle          $floor_idle (waiting, audio open)
key press to sound (disk audio)     $game_sound    $floor_sound
load after: $(cut -d' ' -f1-3 /proc/loadavg)
REPORT
