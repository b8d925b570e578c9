#!/usr/bin/env bash
# Measures PALVEK: the benchmarks' 500-brick game (bench/game500.keys) played headless in each
# display set-up, beside `palvek --version` (the start-up alone) and a C program that prints one
# line (the floor of any start-up), then the drawing and screen benchmarks.
#
#     tools/bench.sh [BUILD_DIR [BENCHMARK OPTIONS]]
#
# BUILD_DIR (default build-bench) is configured with the bench preset when it is new, and
# brought up to date. The game uses the painted data files of BUILD_DIR/data. Every run is
# timed by palvek_run_timer, which forks and waits for the program itself, and the runs of the
# set-ups and of the start-ups take turns. PALVEK_BENCH_RUNS sets the runs of each (default
# 21; the best and the median are reported). Extra arguments go to the benchmark program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "${1:-$top/build-bench}"
build="$(cd "${1:-$top/build-bench}" && pwd)"
shift $(($# > 0 ? 1 : 0))
if [ ! -f "$build/CMakeCache.txt" ]; then
    (cd "$top" && cmake --preset bench -B "$build" >/dev/null)
fi
targets=(palvek palvek_bench palvek_data palvek_run_timer)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
if [ "$build_type" != Release ]; then
    echo "note: $build is a ${build_type:-default} build, not Release; the figures are slower" >&2
fi
runs="${PALVEK_BENCH_RUNS:-21}"
readonly bricks=500
readonly speed_ups=$((bricks / 25))
timer="$build/palvek_run_timer"

work="$(mktemp -d /tmp/palvek-bench-XXXXXX)"
# The same game once more in a directory on tmpfs, where the syncs of the table's saves cost
# nothing: what the game itself takes, without the disk.
memory="$(mktemp -d /dev/shm/palvek-bench-XXXXXX 2>/dev/null || true)"
trap 'rm -rf "$work" ${memory:+"$memory"}' EXIT
cp "$build/data/"* "$top/bench/game500.keys" "$work/"
if [ -n "$memory" ]; then
    cp "$build/data/"* "$top/bench/game500.keys" "$memory/"
else
    echo "note: no /dev/shm; the game is timed on $work's disk only" >&2
    memory="$work"
fi
printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' >"$work/hello.c"
cc -O2 "$work/hello.c" -o "$work/hello"

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)," \
    "load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

# The game's own account of one run: its landings (each a rumble of 30 tones 3 ms apart between
# 50 and 149 Hz), its speed-ups (3000 Hz, which the stack's tones reach only after 2000 Hz) and
# the game-clock time of its last sound.
check_game() {
    local letter=$1 dir=$2
    awk -v bricks="$bricks" -v speed_ups="$speed_ups" -v letter="$letter" '
        $2 == "off" { next }
        {
            rumble = $2 >= 50 && $2 < 150
            run = rumble && last_rumble != "" && $1 - last_rumble == 3 ? run + 1 : rumble
            last_rumble = rumble ? $1 : ""
            landings += run == 30
            ups += $2 == 3000 && last != 2000
            last = $2
        }
        END {
            if (landings != bricks || ups != speed_ups) {
                printf "palvek %s: %d landings and %d speed-ups, not %d and %d\n",
                       letter, landings, ups, bricks, speed_ups > "/dev/stderr"
                exit 1
            }
        }' "$dir/sound.log"
}

# One game, appending "wall processor" (microseconds) to NAME.times.
play() {
    local letter=$1 dir=$2 name=$3
    rm -f "$dir/PALVEK.TOP" "$dir/sound.log"
    "$timer" 1 "$build/palvek" --headless --dir "$dir" --keys game500.keys \
        --sound-log sound.log "$letter" >>"$work/$name.times"
    check_game "$letter" "$dir"
}
# One run of each in turn.
play_round() {
    for letter in V C E; do
        play "$letter" "$work" "$letter"
    done
    play V "$memory" memory
    "$timer" 1 "$build/palvek" --version >>"$work/version.times"
    "$timer" 1 "$work/hello" >>"$work/hello.times"
}
for ((run = 0; run < runs; run++)); do
    play_round
done
clock_ms="$(tail -n 1 "$work/sound.log" | cut -d' ' -f1)"

# best and median wall time, median processor time (ms), median page faults and largest
# resident size (MB)
summary() {
    local walls cpus faults sizes
    mapfile -t walls < <(cut -d' ' -f1 "$work/$1.times" | sort -n)
    mapfile -t cpus < <(cut -d' ' -f2 "$work/$1.times" | sort -n)
    mapfile -t faults < <(cut -d' ' -f3 "$work/$1.times" | sort -n)
    mapfile -t sizes < <(cut -d' ' -f4 "$work/$1.times" | sort -n)
    local middle=$((${#walls[@]} / 2))
    awk -v b="${walls[0]}" -v m="${walls[middle]}" -v c="${cpus[middle]}" \
        -v f="${faults[middle]}" -v s="${sizes[middle]}" \
        'BEGIN { printf "%8.2f %8.2f %8.2f %7d %7.1f", b / 1000, m / 1000, c / 1000, f, s / 1024 }'
}
median_wall_ms() { summary "$1" | awk '{ print $2 }'; }

echo "== $runs runs each, in turns: wall time best and median, processor time (ms), page faults,"
echo "   largest resident size (MB); all but the best are medians"
printf '%-44s %8s %8s %8s %7s %7s\n' "" best median cpu faults MB
printf '%-44s %s\n' "C hello world" "$(summary hello)"
printf '%-44s %s\n' "palvek --version" "$(summary version)"
for letter in V C E; do
    printf '%-44s %s\n' "500-brick game, headless, with sound log, $letter" "$(summary "$letter")"
done
printf '%-44s %s\n' "the same, V, its directory on tmpfs" "$(summary memory)"
awk -v c="$clock_ms" -v v="$(median_wall_ms version)" -v h="$(median_wall_ms hello)" \
    -v g="$(median_wall_ms V)" -v m="$(median_wall_ms memory)" 'BEGIN {
    printf "game clock covered %.1f s: %.0f times faster than real time (V, median)\n",
           c / 1000, c / g
    printf "the game (V) is %.1f times --version, on tmpfs %.1f times; --version is %.1f times" \
           " the hello world (medians)\n", g / v, m / v, v / h }'

echo
echo "== drawing and screen conversion"
"$build/palvek_bench" "$@"
