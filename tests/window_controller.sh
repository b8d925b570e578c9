#!/bin/bash
# Game controllers in the window, on a virtual X server of their own: SDL's virtual joysticks,
# attached and pressed by a small library preloaded into the game (support/virtual_pad.c),
# play a whole run by buttons alone (title, options, help, a game with the stack used, the
# pause, a name typed with the letter picker, the top ten, the question, another game with an
# empty name), with controllers attached after the start, two at once and one pulled out
# mid-game. The keystrokes are read back from the --record file and checked against the
# default table, the name and the speed in the game's files. Then the player's files: a
# changed table takes effect; a damaged, huge or non-regular one is ignored with one line; a
# mappings file and SDL_GAMECONTROLLERCONFIG make a joystick SDL knows nothing of a controller.
# usage: window_controller.sh PALVEK DATA_DIR VIRTUAL_PAD_LIBRARY
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")
pad_library=$(realpath "$3")
pictures="$(dirname "$(realpath "$0")")/support/pictures.py"

scratch=$(mktemp -d /tmp/palvek-controller-XXXXXX)
source "$(dirname "$0")/support/virtual_display.sh"
fail() {
    echo "window_controller: $*" >&2
    exit 1
}

start_virtual_display || fail "Xvfb did not start"
[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"

# The picker's cursor, as the window shows it.
readonly cursor_colour=F0C020

# config NAME: the port's configuration directory of the run NAME, made as the port makes it.
config() {
    mkdir -p "$scratch/$1/config/palvek" && chmod 700 "$scratch/$1/config" "$scratch/$1/config/palvek"
    echo "$scratch/$1/config/palvek"
}

# start_game NAME [VARIABLE=VALUE...]: starts the game in a directory of its own, the port's
# files in its own configuration directory, with the pads' command line open on descriptor 5.
start_game() {
    local dir=$scratch/$1
    shift
    config "$(basename "$dir")" >/dev/null && cp "$data"/* "$dir/"
    cd "$dir" || fail "no $dir"
    mkfifo pads
    ready_log=$PWD/ready.log
    # A sanitizer build of the game takes a preloaded library that is not its runtime. SDL
    # drops a controller's presses while its window lacks the keyboard focus, which an X server
    # without a window manager gives by where the pointer is, a moment after the window shows.
    env "$@" XDG_CONFIG_HOME="$PWD/config" SDL_AUDIODRIVER=dummy LD_PRELOAD="$pad_library" \
        SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        PALVEK_TEST_PAD="$PWD/pads" PALVEK_TEST_PAD_LOG="$PWD/pads.log" \
        "$palvek" --record keys.rec --ready-log "$ready_log" V >out.txt 2>err.txt &
    game_pid=$!
    # Read and write: the open waits for no reader, should the game never get to open it.
    exec 5<>pads
    await_window || fail "no window named PALVEK"
    await_ready 0
}

pad() {
    echo "$*" >&5
}

# pad_says LINE: the pads' library has written LINE to its log.
pad_says() {
    await "grep -qx '$1' pads.log 2>/dev/null" || fail "the pads' library never said: $1"
}

attach() {
    pad attach "$1"
    pad_says "attached $1"
}

# tap PAD BUTTONS KEYS_READ_AFTERWARDS
tap() {
    pad tap "$1" "$2"
    await_ready "$3"
}

end_game() {
    exec 5>&-
    wait_for_game
    [ "$game_code" -eq 0 ] || fail "exit code $game_code: $(cat err.txt)"
}

recorded() {
    awk '$1 == "at" { print $3 }' keys.rec | tr '\n' ' '
}

# The picker's cursor is on the X server's screen, which shows the window (xwd reads it).
cursor_seen() {
    xwd -root -silent >screen.xwd &&
        [ "$("$python3" "$pictures" count screen.xwd 0 0 1023 767 "$cursor_colour")" -gt 0 ]
}

# ---- a whole run by buttons alone, the default table

start_game run
cursor_seen && fail "the picker's colour is in the window before the picker"
attach p1
attach p3
tap p1 leftshoulder+y 1     # F3: options
pad tap p1 leftshoulder+dpright
pad tap p1 leftshoulder+dpright
pad tap p1 leftshoulder+dpleft
tap p1 leftshoulder+y 5     # + + - then F3: saved, the title again
tap p1 leftshoulder+x 6     # F1: help
tap p1 a 7                  # any key: the title again
tap p1 leftshoulder+a 8     # F2: play
tap p1 x 9                  # Insert: the brick parked
tap p1 y 10                 # Delete: fetched again
tap p1 x 11                 # parked again
tap p1 dpleft 12            # 1: slot 1 on the carrier
tap p1 lefttrigger 13       # h: troublemaker on
tap p1 lefttrigger 14       # and off
pad down p1 leftshoulder
tap p3 a 15                 # the second controller's A drops: LB is held on the first only
pad up p1 leftshoulder
tap p1 start 16             # p: pause
tap p1 a 17                 # any key ends the pause
# The first controller pulled out with A held: its press dropped a brick, and nothing of it
# repeats. A third comes and drops one more.
pad down p1 a
pad detach p1
pad_says "detached p1"
await_ready 18
attach p2
tap p2 a 19
tap p2 leftshoulder+b 20    # ESC: the game ends, the name is asked
# The picker is drawn by the window only, never into the game's screen.
pad tap p2 back
await cursor_seen || fail "the window never showed the picker"
xdotool key F12
await "[ -s palvek-001.png ]" || fail "no screenshot with the picker open"
pad tap p2 back
await "! cursor_seen" || fail "the picker stayed in the window after BACK"
xdotool key F12
await "[ -s palvek-002.png ]" || fail "no screenshot with the picker closed"
cmp -s palvek-001.png palvek-002.png || fail "a screenshot holds the picker"
pad tap p2 back
for _ in $(seq 9); do pad tap p2 dpright; done
tap p2 a 21                 # J
for _ in $(seq 4); do pad tap p2 dpdown; done
for _ in $(seq 5); do pad tap p2 dpleft; done
tap p2 a 22                 # ö, the row of umlauts, column 4
pad tap p2 dpup
tap p2 a 23                 # r, above it
tap p2 b 24                 # Backspace
tap p2 start 25             # ENTER ends the name, the top ten
tap p2 a 26                 # any key
tap p2 rightshoulder+b 27   # N: another game
tap p2 leftshoulder+b 28    # ESC at once
pad tap p2 back
tap p2 start 29             # an empty name
tap p2 a 30
pad tap p2 rightshoulder+a  # Y: leave
end_game

want="ext:61 chr:43 chr:43 chr:45 ext:61 ext:59 chr:32 ext:60 ext:82 ext:83 ext:82 chr:49 \
chr:104 chr:104 chr:32 chr:112 chr:32 chr:32 chr:32 chr:27 chr:74 chr:148 chr:114 chr:8 chr:13 \
chr:32 chr:78 chr:27 chr:13 chr:32 chr:89 "
[ "$(recorded)" = "$want" ] || fail "the buttons typed $(recorded), not $want"
# The speed saved on the options screen: 150 + 2 - 1, little-endian.
[ "$(od -An -tx1 -N2 PALVEK.CFG | tr -d ' ')" = 9500 ] || fail "PALVEK.CFG: $(od -An -tx1 PALVEK.CFG)"
# The two names among the first two ranks: "Jö" (2, J, 0x94) and the empty one.
ranks=$(od -An -tx1 -v -N40 PALVEK.TOP | tr -d ' \n')
case "${ranks:0:8} ${ranks:40:8}" in
    "024a9420 00"* | "00"*" 024a9420") ;;
    *) fail "the table does not begin with Jö and the empty name: $ranks" ;;
esac
grep -q "^rumble p1 " pads.log || fail "the landing was not felt: $(cat pads.log)"
grep -q "^error" pads.log && fail "the pads' library: $(grep '^error' pads.log)"
[ -s err.txt ] && fail "the run said: $(cat err.txt)"
echo "window_controller: a whole run played by buttons alone"

# ---- the player's table

# table_run NAME WANT_KEYS: a run with the table file as the caller left it, A pressed, then
# LB+START (F4 by the default table).
table_run() {
    start_game "$1"
    attach p1
    tap p1 a 1
    pad tap p1 leftshoulder+start
    end_game
    [ "$(recorded)" = "$2" ] || fail "$1: the buttons typed $(recorded), not $2"
}

printf 'A = chr:43   # a changed entry\n' >"$(config changed)/controller"
table_run changed "chr:43 ext:62 "
[ -s err.txt ] && fail "a good table made the run say: $(cat err.txt)"

printf 'A = chr:43\nQ = SPACE\n' >"$(config damaged)/controller"
head -c 9000 /dev/zero | tr '\0' '#' >"$(config huge)/controller"
mkfifo "$(config pipe)/controller"
for case in damaged huge pipe; do
    table_run "$case" "chr:32 ext:62 "
    [ "$(wc -l <err.txt)" -eq 1 ] && grep -q "^palvek: ignoring .*/palvek/controller: " err.txt ||
        fail "a $case table was not ignored in one line: $(cat err.txt)"
done
echo "window_controller: the player's table is taken, a bad one ignored in one line"

# ---- a joystick SDL has no mapping for, made a controller by the player's mappings

start_game stick
pad attach-joystick stick
pad_says "attached stick"
guid=$(awk '$1 == "guid" && $2 == "stick" { print $3 }' pads.log)
[ -n "$guid" ] || fail "the joystick has no GUID"
xdotool key F4
end_game
# SDL's mappings name a joystick by its GUID without the CRC of its name (the 3rd and 4th byte).
mapping="${guid:0:4}0000${guid:8},PALVEK test stick,a:b3,start:b4,leftshoulder:b5,platform:Linux,"

# mapped_run NAME [VARIABLE=VALUE...]: buttons 3, 4 and 5 of the joystick are A, START and LB
# by the mapping the run is given; 3, then 5 with 4, type SPACE and F4.
mapped_run() {
    start_game "$@"
    pad attach-joystick stick
    pad_says "attached stick"
    tap stick b3 1
    pad tap stick b5+b4
    end_game
    [ "$(recorded)" = "chr:32 ext:62 " ] || fail "$1: the joystick typed $(recorded)"
}

printf '%s\n' "$mapping" >"$(config mapped)/gamecontrollerdb.txt"
mapped_run mapped
mapped_run environment "SDL_GAMECONTROLLERCONFIG=$mapping"
echo "window_controller: a joystick is a controller by a mappings file and by SDL_GAMECONTROLLERCONFIG"
