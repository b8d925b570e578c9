#!/bin/bash
# The window's volume: the loudest sample SDL's disk audio driver writes at --volume 100, 50
# and 0 and at the default, the volume the last run left used on the next start, and F9 and
# F10 turning it in the title without a keystroke of theirs reaching the game.
# usage: window_volume.sh PALVEK DATA_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")

scratch=$(mktemp -d /tmp/palvek-volume-XXXXXX)
source "$(dirname "$0")/support/virtual_display.sh"
fail() {
    echo "window_volume: $*" >&2
    exit 1
}

start_virtual_display 1024x768x24 || fail "Xvfb did not start"
[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"
cp "$data"/* "$scratch/"
cd "$scratch"
export XDG_CONFIG_HOME="$scratch/config"

# A game with sound that ends by itself: the sweep's clicks, the stack's three tones, a name.
echo 'F2 wait 1200 ESC wait 400 ENTER wait 400 x wait 400 Y' >game.keys
# The largest sample the disk audio driver wrote while the game played, as 16-bit numbers.
peak_of_game() {
    rm -f audio.raw PALVEK.TOP
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw timeout 60 \
        "$palvek" --keys game.keys "$@" V >out.txt 2>err.txt ||
        fail "palvek $* ended with $?: $(cat err.txt)"
    "$python3" -c 'import array, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
print(max((abs(s) for s in samples), default=0))' audio.raw
}
# The loudest sample at a volume: a quarter of full scale (32767) at 100, and the amplitude
# with the square of the volume below it.
expect_peak() {
    local peak=$1 expected=$2 what=$3
    [ "$peak" -ge $((expected * 99 / 100)) ] && [ "$peak" -le $((expected * 101 / 100)) ] ||
        fail "$what: the loudest sample is $peak, not $expected"
}

peak=$(peak_of_game)
expect_peak "$peak" 4014 "the first start (volume 70)"
default_peak=$peak
peak=$(peak_of_game --volume 100)
expect_peak "$peak" 8192 "--volume 100"
full_peak=$peak
peak=$(peak_of_game --volume 0)
[ "$peak" = 0 ] || fail "--volume 0: the loudest sample is $peak, not silence"
peak=$(peak_of_game --volume 50)
expect_peak "$peak" 2048 "--volume 50"
half_peak=$peak
grep -q ' 50$' config/palvek/window || fail "the window file does not keep 50: $(cat config/palvek/window)"
peak=$(peak_of_game)
expect_peak "$peak" 2048 "the next start after --volume 50"

# F10 twice and F9 once at the title: the title shows each volume with the keys that turn it,
# and only F4, which ends the run, reaches the game.
ready_log=$scratch/ready.log
SDL_AUDIODRIVER=dummy "$palvek" --ready-log "$ready_log" --record keys.rec V >out.txt 2>err.txt &
game_pid=$!
await_window --onlyvisible ||
    fail "no window named PALVEK: $(cat err.txt)"
# SDL may make its X window anew as it sets up the renderer: the one to read is the one still
# there once the title waits for a key.
await_ready 0
await_window --onlyvisible || fail "the window named PALVEK went away: $(cat err.txt)"
for step in "F10 60" "F10 70" "F9 60"; do
    xdotool key "${step% *}"
    title="PALVEK - volume ${step#* }% (F9 quieter, F10 louder)"
    await '[ "$(xdotool getwindowname "$window")" = "$title" ]' ||
        fail "the title is '$(xdotool getwindowname "$window")', not '$title'"
done
xdotool key F4
wait_for_game
[ "$game_code" = 0 ] || fail "the run with the keys ended with $game_code: $(cat err.txt)"
keystrokes=$(grep -v -e '^#' -e '^seed ' keys.rec)
# F4 is the extended key of scan code 62.
[ "$(echo "$keystrokes" | sed 's/^at [0-9]* //')" = ext:62 ] ||
    fail "keystrokes besides F4 reached the game: $keystrokes"
peak=$(peak_of_game)
expect_peak "$peak" 2949 "the next start after F10, F10, F9 from 50"

echo "window_volume: passed (loudest samples: $full_peak at 100, $default_peak at the default" \
    "70, $half_peak at 50, 0 at 0; F9 and F10 in the title, never in the record)"
