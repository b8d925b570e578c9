#!/bin/bash
# A run that needs no window shows none: a letter that names no display and a detected adapter
# the game cannot use print their line and end, and the X server's log of every window made or
# mapped on it stays empty for the whole run. A run that plays is watched the same way, so that
# the watch is known to see a window.
# usage: window_none.sh PALVEK DATA_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")

scratch=$(mktemp -d /tmp/palvek-none-XXXXXX)
source "$(dirname "$0")/support/virtual_display.sh"
xev_pid=
trap '[ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null; end_own_processes' EXIT
fail() {
    echo "window_none: $*" >&2
    exit 1
}

start_virtual_display 640x480x24 || fail "Xvfb did not start"
[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"
cp "$data"/* "$scratch/"
cd "$scratch"
export XDG_CONFIG_HOME="$scratch/config" SDL_AUDIODRIVER=dummy

# Every window created on the screen, and every one mapped, reaches the root window's
# substructure; the marks are properties set on the root, seen in the same stream.
# Line-buffered, so that each event is in the log as soon as xev has it.
stdbuf -oL xev -root -event substructure -event property >events.log 2>&1 &
xev_pid=$!
marks=0
# Sets a property of its own on the root window until the log has seen it (the first mark
# also waits for xev to listen): whatever the server did before is in the log by then.
# A watch that has ended sees nothing more: that fails at once, with what xev said.
mark() {
    marks=$((marks + 1))
    local name="PALVEK_MARK_$marks"
    await "! kill -0 $xev_pid 2>/dev/null ||
        { xprop -root -f $name 8s -set $name $marks && grep -q '($name)' events.log; }" ||
        fail "the event log never saw mark $marks"
    kill -0 "$xev_pid" 2>/dev/null || fail "xev ended before mark $marks: $(tail -3 events.log)"
}
# The windows created or mapped between the last two marks.
windows_between_marks() {
    sed -n "/(PALVEK_MARK_$((marks - 1)))/,/(PALVEK_MARK_$marks)/p" events.log |
        grep -c -E '^(CreateNotify|MapNotify) event'
}
mark

# The run's arguments, and the line it prints.
cases=(
    "X|PALVEK: unknown display 'X'; use V (256 colours), C (CGA) or E (EGA), or no letter to detect."
    "--detect 2|PALVEK: Grafikkarte konnte nicht automatisch ermittelt werden, Code=2"
    "--detect -2|PALVEK: Grafikkarte konnte nicht automatisch ermittelt werden, Code=-2"
)
for case in "${cases[@]}"; do
    arguments=${case%%|*}
    line=${case#*|}
    # shellcheck disable=SC2086 # the arguments are words
    timeout 20 "$palvek" $arguments >out.txt 2>err.txt
    code=$?
    [ "$code" = 0 ] || fail "palvek $arguments ended with $code: $(cat err.txt)"
    [ "$(head -1 out.txt)" = "$line" ] || fail "palvek $arguments printed '$(head -1 out.txt)'"
    mark
    made=$(windows_between_marks)
    [ "$made" = 0 ] || fail "palvek $arguments made or mapped $made windows"
done

# The watch sees the window of a run that plays; F4 once its title waits for a key.
ready_log=$scratch/ready.log
"$palvek" --ready-log "$ready_log" V >out.txt 2>err.txt &
game_pid=$!
await_window --onlyvisible ||
    fail "no window for palvek V: $(cat err.txt)"
await_ready 0
xdotool key F4
wait_for_game
[ "$game_code" = 0 ] || fail "palvek V ended with $game_code: $(cat err.txt)"
mark
made=$(windows_between_marks)
[ "$made" -ge 2 ] || fail "the event log saw $made windows made or mapped for palvek V"
echo "window_none: passed (no window for ${#cases[@]} runs; $made events for palvek V)"
