#!/usr/bin/env bash
# Measures PALVEK: a scripted 500-brick game played headless in each display set-up (the wall
# time it takes and the game-clock time it covers), then the drawing and screen benchmarks.
#
#     tools/bench.sh [BUILD_DIR [BENCHMARK OPTIONS]]
#
# BUILD_DIR (default build-bench) is configured with the bench preset when it is new, and
# brought up to date. The game uses the painted data files of BUILD_DIR/data.
# PALVEK_BENCH_RUNS sets the runs per set-up (default 5; the best and the median are reported).
# Extra arguments go to the benchmark program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "${1:-$top/build-bench}"
build="$(cd "${1:-$top/build-bench}" && pwd)"
shift $(($# > 0 ? 1 : 0))
if [ ! -f "$build/CMakeCache.txt" ]; then
    (cd "$top" && cmake --preset bench -B "$build" >/dev/null)
fi
targets=(palvek palvek_bench palvek_data)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
if [ "$build_type" != Release ]; then
    echo "note: $build is a ${build_type:-default} build, not Release; the figures are slower" >&2
fi
runs="${PALVEK_BENCH_RUNS:-5}"
readonly seed=20240611
readonly bricks=500
readonly drop_every=4     # every fourth brick is dropped, the others thrown away
readonly step_wait=200    # ms from one key to the next: longer than a sweep step at any speed
readonly drop_wait=2000   # ms after a drop: longer than the longest fall, landing and payout
readonly speed_up_every=25
readonly speed_up_hz=3000

work="$(mktemp -d /tmp/palvek-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT

cp "$build/data/"* "$work/"

# The title menu's F2, the bricks, a name for the top ten, any key, and Y to leave.
write_script() {
    echo "seed $seed"
    echo "wait 500 F2"
    local wait="$step_wait"
    for ((i = 1; i <= bricks; i++)); do
        if ((i % drop_every == 0)); then
            echo "wait $wait SPACE"
            wait="$drop_wait"
        else
            echo "wait $wait x"
            wait="$step_wait"
        fi
    done
    echo "wait 3000 \"BENCH\" ENTER wait 1000 SPACE wait 1000 y"
}
write_script >"$work/game.keys"

now_ns() { date +%s%N; }

# One game; prints its wall time in microseconds and its game-clock span in milliseconds.
play_once() {
    local letter="$1"
    rm -f "$work/PALVEK.TOP" "$work/sound.log"
    local start end code=0
    start="$(now_ns)"
    "$build/palvek" --headless --dir "$work" --keys game.keys --sound-log sound.log \
        "$letter" >/dev/null 2>"$work/stderr" || code=$?
    end="$(now_ns)"
    if [ "$code" -ne 0 ]; then
        echo "palvek $letter ended with exit code $code: $(cat "$work/stderr")" >&2
        exit 1
    fi
    local speedups
    # The stack's three tones also end on 3000 Hz, right after 2000 Hz; a speed-up follows none.
    speedups="$(awk -v hz="$speed_up_hz" '$2 == hz && last != hz - 1000 { n++ } { last = $2 }
        END { print n + 0 }' "$work/sound.log")"
    if [ "$speedups" -ne $((bricks / speed_up_every)) ]; then
        echo "palvek $letter: $speedups speed-ups, not the $((bricks / speed_up_every)) of $bricks bricks" >&2
        exit 1
    fi
    echo "$(((end - start) / 1000)) $(tail -n 1 "$work/sound.log" | cut -d' ' -f1)"
}

echo "== a $bricks-brick game, headless, seed $seed, $runs runs a set-up"
printf '%-5s %12s %12s %14s %12s\n' set-up "best wall" "median wall" "game clock" "faster by"
for letter in V C E; do
    walls=()
    clock=0
    for ((run = 0; run < runs; run++)); do
        read -r wall clock < <(play_once "$letter")
        walls+=("$wall")
    done
    mapfile -t sorted < <(printf '%s\n' "${walls[@]}" | sort -n)
    best="${sorted[0]}"
    median="${sorted[$((runs / 2))]}"
    awk -v l="$letter" -v b="$best" -v m="$median" -v c="$clock" 'BEGIN {
        printf "%-5s %10.1f ms %10.1f ms %12.1f s %11.0fx\n", l, b / 1000, m / 1000, c / 1000,
               c * 1000 / m }'
done

# What of the wall time is only starting the program: loading it and its libraries.
starts=()
for ((run = 0; run < runs; run++)); do
    start="$(now_ns)"
    "$build/palvek" --version >/dev/null
    end="$(now_ns)"
    starts+=("$(((end - start) / 1000))")
done
best_start="$(printf '%s\n' "${starts[@]}" | sort -n | head -n 1)"
awk -v b="$best_start" 'BEGIN { printf "of that, starting and leaving the program (--version): %.1f ms\n", b / 1000 }'

echo
echo "== drawing and screen conversion"
"$build/palvek_bench" "$@"
