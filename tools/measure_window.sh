#!/bin/bash
# The window's figures on a virtual X server of its own, beside the floor of a minimal SDL2
# program (bench/window_floor.c) running at the same time: key press to changed picture
# (median and worst), processor time while playing and while the title waits, and key press to
# sound with SDL's disk audio driver. The two programs take turns, a round of presses each, so
# that a shared machine's load falls on both alike. Keys are pressed through the X test
# extension; a changed picture is seen in the X server's copy of the window, a sound by its
# first sample, timed by the audio callback that renders it (bench/audio_tap.c, preloaded into
# both). First the accuracy of the game clock's waits, measured from inside the program, with
# the sound device resting and waking during one run of them.
# usage: tools/measure_window.sh [BUILD_DIR] [SECONDS] [PRESSES] [ROUNDS]
#        (a build with SDL2, default build; 30 s for each processor figure; 120 presses for
#        each program and figure, in 6 rounds)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
seconds=${2:-30}
presses=${3:-120}
rounds=${4:-6}
per_round=$(((presses + rounds - 1) / rounds))
scratch=$(mktemp -d /tmp/palvek-measure-XXXXXX)
source "$root/tests/support/virtual_display.sh"
floor_pid=
# Under set -e a kill of a process already gone would end the trap before the X server's.
trap 'set +e; [ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null; end_own_processes' EXIT
# The game's remembered window and files stay in the scratch directory.
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"

cmake --build "$build" --target palvek palvek_data palvek_sdl palvek_realtime \
    palvek_window_state palvek_platform >/dev/null
cc -O2 -Wall -Wextra "$root/bench/window_probe.c" -o "$scratch/window_probe" -lX11 -lXtst
cc -O2 -Wall -Wextra -fPIC -shared $(sdl2-config --cflags) "$root/bench/audio_tap.c" \
    -o "$scratch/audio_tap.so" -ldl -lm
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

load() { echo "load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)"
echo "$(load), $(basename "$build")"

# Room for both windows side by side.
start_virtual_display 2048x800x24
# How precisely DelayMs keeps time, and a drawing's way to the window, from inside.
SDL_AUDIODRIVER=dummy "$scratch/window_timing"
export SDL_AUDIODRIVER=disk

# Processor time of every thread of a process, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { print sum }'; }
# The share of one core each process uses while the command after "--" runs for $seconds.
cpu_shares() {
    local pids=() starts=() pid
    while [ "$1" != -- ]; do
        pids+=("$1")
        starts+=("$(cpu_ns "$1")")
        shift
    done
    shift
    "$@"
    for i in "${!pids[@]}"; do
        awk -v a="${starts[i]}" -v b="$(cpu_ns "${pids[i]}")" -v s="$seconds" \
            'BEGIN { printf "%.2f %% of a core\n", (b - a) / (s * 1e7) }'
    done
}
# The window named NAME, awaited as the window tests await it (tests/support/await.sh, sourced
# with the virtual display's helpers).
window_of() { await_window_named "^$1\$" && echo "$window"; }
focus() { xdotool windowfocus --sync "$(window_of "$1")"; }
press_keys_for() {
    local until=$((SECONDS + $1)) keys=(space Left 1 Right space Return 2 space)
    local i=0
    while [ $SECONDS -lt "$until" ]; do
        xdotool key "${keys[i++ % ${#keys[@]}]}"
        sleep 0.25
    done
}
# Rounds of presses, the floor's and the game's in turn; each program's times in a file.
take_turns() {
    local kind=$1 floor_key=$2 game_key=$3
    : >"$scratch/floor.$kind" >"$scratch/game.$kind"
    for ((round = 0; round < rounds; round++)); do
        "$probe" "$kind" FLOOR "$floor_key" "$per_round" ${floor_audio:+"$floor_audio"} \
            >>"$scratch/floor.$kind"
        "$probe" "$kind" PALVEK "$game_key" "$per_round" ${game_audio:+"$game_audio"} \
            >>"$scratch/game.$kind"
    done
}
summary() {
    sort -n "$1" | awk '$1 == "-" { missed++; next } { t[n++] = $1 }
        END { printf "median %.2f ms, worst %.2f ms over %d presses (%d without a change)",
              t[int(n / 2)], t[n - 1], n, missed }'
}

cp "$build"/data/* "$scratch/"
cd "$scratch"
: >floor.tap >game.tap
SDL_DISKAUDIOFILE=/dev/null LD_PRELOAD="$scratch/audio_tap.so" PALVEK_AUDIO_TAP=floor.tap \
    "$scratch/window_floor" 2>/dev/null &
floor_pid=$!
SDL_DISKAUDIOFILE=/dev/null LD_PRELOAD="$scratch/audio_tap.so" PALVEK_AUDIO_TAP=game.tap \
    "$build/palvek" V >out.txt 2>err.txt &
game_pid=$!
xdotool windowmove "$(window_of PALVEK)" 0 0 windowmove "$(window_of FLOOR)" 1100 0
sleep 1
{ read -r title_idle; read -r floor_idle; } < <(cpu_shares "$game_pid" "$floor_pid" -- sleep "$seconds")
# F1 shows the help, any key the title again: every press changes the picture.
floor_audio= game_audio= take_turns picture space F1
focus PALVEK
xdotool key F2
sleep 1
playing=$(cpu_shares "$game_pid" -- press_keys_for "$seconds")
# Out of the game and into the name entry, where a key that is not a name's beeps.
xdotool key Escape
sleep 1
floor_audio="$scratch/floor.tap" game_audio="$scratch/game.tap" take_turns sound space Tab
focus PALVEK
xdotool key Return
sleep 0.5
xdotool key space
sleep 0.5
xdotool type y
wait_for_game

cat <<REPORT
figure                              PALVEK / minimal SDL2 program, in turns
key press to changed picture        $(summary game.picture)
                                    $(summary floor.picture)
CPU while playing                   $playing
CPU while the title waits           $title_idle / $floor_idle (waiting, audio open)
key press to sound (first sample)   $(summary game.sound)
                                    $(summary floor.sound)
$(load) after
REPORT
