#!/usr/bin/env bash
# The Windows program's figures under wine, beside a hello world built by the same compiler:
# the zip's size, and the start-up (--version) and a scripted headless game of the zip's own
# palvek.exe, in a wine prefix of its own. The programs take turns run by run, so that a change
# in the machine's load falls on each alike; each figure is the median of RUNS runs. Measured
# twice: with the prefix's wineserver kept running (as the tests keep it, and as a desktop
# keeps its session), and without (each start starts the server and the prefix's services,
# as the first program of a wine session does).
#
#   tools/windows_measure.sh [BUILD_DIR]    (default build-windows, made by tools/windows_build.sh)
#
# Environment: RUNS (default 21; the runs without a server take RUNS / 3, each waits some
# seconds for the server to end).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$top/build-windows}")"
runs="${RUNS:-21}"
zip="$(ls -t "$build"/palvek-*-windows-x64.zip | head -n 1)"

scratch="$(mktemp -d /tmp/palvek-windows-measure-XXXXXX)"
source "$top/tools/windows_wine.sh"
trap 'wine_end; rm -rf "$scratch"' EXIT
wine_start "$scratch/prefix"

printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' >"$scratch/hello.c"
x86_64-w64-mingw32-gcc-posix -O2 -s -o "$scratch/hello.exe" "$scratch/hello.c"
# The same as a program of the desktop that asks the window system one thing, as palvek.exe
# is: wine then loads its user32 and gdi32 at the start.
printf '#include <stdio.h>\n#include <windows.h>\nint main(void) { printf("hello %%d\\n", GetSystemMetrics(SM_CXSCREEN)); return 0; }\n' >"$scratch/hello_desktop.c"
x86_64-w64-mingw32-gcc-posix -O2 -s -mwindows -o "$scratch/hello_desktop.exe" "$scratch/hello_desktop.c"
(cd "$scratch" && unzip -q "$zip")
cp "$top/platform/web/demo.txt" "$scratch/PALVEK/demo.txt"
cd "$scratch/PALVEK"

# micros COMMAND...: the wall time of one run, in microseconds.
micros() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 </dev/null || true
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
median() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.1f ms", v[int((NR + 1) / 2)] / 1000 }'
}

linux="$top/build-ci/palvek"
run() {
    case $1 in
        hello) wine ../hello.exe ;;
        desktop) wine ../hello_desktop.exe ;;
        version) wine palvek.exe --version ;;
        game) wine palvek.exe --headless --keys demo.txt V ;;
        linux) "$linux" --headless --keys demo.txt V ;;
    esac
}
declare -A label=([hello]="hello world" [desktop]="hello world of the desktop (user32)" [version]="palvek.exe --version"
    [game]="the demo game, headless" [linux]="the same game on Linux (build-ci)")

# measure COUNT BEFORE KIND...: the kinds by turns, COUNT times, BEFORE run before each; the
# median of each.
measure() {
    local count=$1 before=$2 i kind
    shift 2
    for ((i = 0; i < count; i++)); do
        for kind in "$@"; do
            $before
            micros run "$kind" >>"$scratch/times-$kind"
        done
    done
    for kind in "$@"; do
        printf '  %-36s %s\n' "${label[$kind]}:" "$(median <"$scratch/times-$kind")"
        rm "$scratch/times-$kind"
    done
}
# Waits for the server a start started to end by itself (a few seconds after its last program).
server_gone() { wineserver -w </dev/null >/dev/null 2>&1 || true; }

echo "zip: $(basename "$zip"), $(stat -c %s "$zip") bytes; palvek.exe $(stat -c %s palvek.exe) bytes, SDL2.dll $(stat -c %s SDL2.dll) bytes unpacked"
echo "under wine with the prefix's wineserver running, median of $runs:"
kinds=(hello desktop version game)
[ -x "$linux" ] && kinds+=(linux)
measure "$runs" : "${kinds[@]}"
wine_end
echo "under wine, each start without a server, median of $((runs / 3)):"
measure $((runs / 3)) server_gone hello desktop version
