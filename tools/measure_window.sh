#!/bin/bash
# Measures the window on a virtual X server of its own: DelayMs accuracy, the time from a
# drawing to its present, and the processor time the title screen takes while it waits.
# usage: tools/measure_window.sh [BUILD_DIR]   (a build with SDL2; default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
work=$(mktemp -d /tmp/palvek-measure-XXXXXX)
xvfb_pid=
game_pid=
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target palvek palvek_data >/dev/null
g++ -std=c++20 -O2 -Wall -Wextra -I"$root" $(sdl2-config --cflags) \
    "$root/bench/window_timing.cpp" "$root/platform/window/sdl_backend.cpp" -o "$work/window_timing" \
    -Wl,--start-group "$build/libpalvek_sdl.a" "$build/libpalvek_platform.a" -Wl,--end-group \
    $(sdl2-config --libs) -lpng

exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3
exec 3>&-
export DISPLAY=:$display SDL_AUDIODRIVER=dummy

"$work/window_timing"

cp "$build"/data/* "$work/"
cd "$work"
"$build/palvek" V >/dev/null 2>&1 &
game_pid=$!
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
# Half a minute, so that the clock ticks of the process count finely enough.
readonly idle_seconds=30
start=$(ticks)
sleep "$idle_seconds"
used=$(($(ticks) - start))
echo "title waiting for a key: $used ticks of $(getconf CLK_TCK) a second over $idle_seconds s" \
    "= $(awk "BEGIN {printf \"%.2f\", $used * 100 / $(getconf CLK_TCK) / $idle_seconds}")% of a core"
xdotool key F4
wait "$game_pid" || true
game_pid=
