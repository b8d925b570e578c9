#!/usr/bin/env bash
# The Windows program's figures under wine, beside a hello world built by the same compiler:
# the zip's size, the start-up (--version) and a scripted headless game, each the best of RUNS
# runs with the prefix's own wineserver already running, in a wine prefix of its own.
#
#   tools/windows_measure.sh [BUILD_DIR]    (default build-windows, made by tools/windows_build.sh)
#
# Environment: RUNS (default 20).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$top/build-windows}")"
runs="${RUNS:-20}"
zip="$(ls -t "$build"/palvek-*-windows-x64.zip | head -n 1)"

scratch="$(mktemp -d /tmp/palvek-windows-measure-XXXXXX)"
source "$top/tools/windows_wine.sh"
trap 'wine_end; rm -rf "$scratch"' EXIT
wine_start "$scratch/prefix"

printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' >"$scratch/hello.c"
x86_64-w64-mingw32-gcc-posix -O2 -s -o "$scratch/hello.exe" "$scratch/hello.c"

cp "$build"/host/data/PALVE?.* "$scratch/"
cp "$top/platform/web/demo.txt" "$scratch/demo.txt"

# best COMMAND...: the shortest wall time of RUNS runs, in milliseconds.
best() {
    local shortest=
    for ((i = 0; i < runs; i++)); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 </dev/null || true
        end=$(date +%s%N)
        local ms=$(((end - start) / 1000))
        [ -z "$shortest" ] || [ "$ms" -lt "$shortest" ] && shortest=$ms
    done
    printf '%d.%03d ms' $((shortest / 1000)) $((shortest % 1000))
}

cd "$scratch"
echo "zip: $(basename "$zip"), $(stat -c %s "$zip") bytes; palvek.exe $(unzip -l "$zip" |
    awk '/palvek.exe/ { print $1 }') bytes, SDL2.dll $(unzip -l "$zip" | awk '/SDL2.dll/ { print $1 }') bytes unpacked"
echo "hello world under wine:          $(best wine hello.exe)"
echo "palvek.exe --version under wine: $(best wine "$build/palvek.exe" --version)"
echo "the demo game, headless, wine:   $(best wine "$build/palvek.exe" --headless --keys demo.txt V)"
if [ -x "$top/build-ci/palvek" ]; then
    echo "the same on Linux (build-ci):    $(best "$top/build-ci/palvek" --headless --keys demo.txt V)"
fi
