#!/bin/bash
# The speaker in a real window, heard through SDL's disk audio driver: the carrier's sweep
# clicks 100 Hz for 5 ms at every step, and the clicks must reach the file the driver writes
# as 5 ms of sound each. On a busy machine a late sound card stretches a few of them, as it
# does a change placed at the wrong sample of the timeline: the timeline's own tests place
# every change exactly; this one hears the whole way from the game to the sound card.
# usage: window_speaker.sh PALVEK DATA_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")

scratch=$(mktemp -d /tmp/palvek-speaker-XXXXXX)
source "$(dirname "$0")/support/virtual_display.sh"
fail() {
    echo "window_speaker: $*" >&2
    exit 1
}
[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"
export XDG_CONFIG_HOME="$scratch/config"

start_virtual_display || fail "Xvfb did not start"
cp "$data"/* "$scratch/" && cd "$scratch" || fail "no scratch directory"
# Ten steps of the sweep or so, then the shot that says they are over.
printf 'F2 wait 1500 shot ready.png\n' >sweep.keys
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/audio.raw" \
    "$palvek" --keys sweep.keys V >out.txt 2>err.txt &
game_pid=$!
await "[ -s ready.png ] || ! kill -0 $game_pid 2>/dev/null" || fail "the sweep never ran"
[ -s ready.png ] || fail "the game ended early: $(cat err.txt)"
kill -TERM "$game_pid"
wait_for_game
[ "$game_code" -eq 143 ] || fail "exit code $game_code after SIGTERM: $(cat err.txt)"

# The driver writes signed 16-bit mono samples at 48 kHz. A sound is a run of samples above a
# tenth of the click's level, ending where 1 ms passes below it; a click is one of 5 ms.
result=$("$python3" - audio.raw <<'PY'
import array, sys
samples = array.array("h")
samples.frombytes(open(sys.argv[1], "rb").read())
rate, level, quiet = 48000, 400, 48
runs, start, last = [], None, None
for i, s in enumerate(samples):
    if abs(s) > level:
        start = i if start is None else start
        last = i
    elif start is not None and i - last > quiet:
        runs.append((last - start + 1) * 1000 / rate)
        start = None
clicks = [ms for ms in runs if 4.5 <= ms <= 6.0]
print(len(clicks), len(runs), " ".join("%.2f" % ms for ms in runs))
PY
)
read -r clicks sounds lengths <<<"$result"
# All but the game's first sounds are clicks, of which a few may share a buffer with the next
# sound, and a busy machine stretches a few more: half of the sweep's ten are enough.
[ "${clicks:-0}" -ge 5 ] ||
    fail "only ${clicks:-0} of ${sounds:-0} sounds are 5 ms clicks (lengths in ms: $lengths)"
echo "window_speaker: passed ($clicks clicks of 5 ms among $sounds sounds)"
