#!/bin/bash
# The window on a Wayland desktop: a headless sway (wlroots drawing with pixman), the game
# through SDL's wayland driver, keys typed with wtype (an umlaut in the name), the picture
# taken with grim, and an orderly end on SIGINT with the high-score table kept. sway refuses
# to run as root, so as root the compositor and the game run as an unprivileged user of their
# own, with a runtime directory of their own. Exit 77 (skipped) only where sway cannot start.
# usage: window_wayland.sh PALVEK DATA_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")
readonly kSkipped=77
readonly kUser=palvek-wayland

scratch=$(mktemp -d /tmp/palvek-wayland-XXXXXX)
chmod 755 "$scratch"
sway_pid=
game_pid=
keyboard_pid=
as_user=()
# The program started as PID, not runuser around it, which answers a signal with two seconds'
# grace of its own.
program_of() {
    if [ ${#as_user[@]} -eq 0 ]; then
        echo "$1"
    else
        pgrep -P "$1" | head -1
    fi
}
# The game first, then what it stands on; each has ended before the scratch directory goes.
cleanup() {
    for pid in "$game_pid" "$keyboard_pid" "$sway_pid"; do
        [ -n "$pid" ] || continue
        kill "$(program_of "$pid")" 2>/dev/null
        wait "$pid"
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "window_wayland: $*" >&2
    exit 1
}
source "$(dirname "$0")/support/await.sh"
source "$(dirname "$0")/support/python.sh"
skip() {
    echo "window_wayland: skipped: $*" >&2
    exit "$kSkipped"
}

# Everything the compositor and the game do runs as this user, in the runtime directory.
if [ "$(id -u)" -eq 0 ]; then
    # A second run beside this one may make the user at the same moment.
    id "$kUser" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin \
        "$kUser" || id "$kUser" >/dev/null 2>&1 || fail "could not create the user $kUser"
    as_user=(runuser -u "$kUser" --)
    # The build's directory may be closed to that user (a clone in root's home, or in a
    # directory made by mktemp): the program and its window module are copied where it can
    # read them.
    mkdir "$scratch/program" &&
        cp "$palvek" "$(dirname "$palvek")/palvek-window.so" "$scratch/program/" ||
        fail "could not copy the program for $kUser"
    palvek=$scratch/program/palvek
fi
runtime="$scratch/runtime"
game="$scratch/game"
mkdir -m 700 "$runtime"
mkdir "$game"
[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"
cp "$data"/* "$game/"
[ ${#as_user[@]} -eq 0 ] || chown -R "$kUser" "$runtime" "$game"

cat >"$scratch/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1024x768
default_border none
CONF
user_env=(env -i PATH="$PATH" HOME="$game" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8)
# The sanitizer build's options go along.
for name in ASAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!name:-}" ] || user_env+=("$name=${!name}")
done
"${as_user[@]}" "${user_env[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 sway -c "$scratch/sway.conf" >"$scratch/sway.log" 2>&1 &
sway_pid=$!
# The desktop's socket, and sway's own, which swaymsg does not look for in a runtime directory
# of its own.
sockets_made() {
    socket=$(cd "$runtime" && ls wayland-* 2>/dev/null | grep -v lock | head -1)
    ipc=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
    [ -n "$socket" ] && [ -n "$ipc" ]
}
await "sockets_made || ! kill -0 $sway_pid 2>/dev/null" && sockets_made ||
    skip "sway did not start: $(tail -3 "$scratch/sway.log")"
on_desktop=("${as_user[@]}" "${user_env[@]}" WAYLAND_DISPLAY="$socket")
on_sway=("${on_desktop[@]}" SWAYSOCK="$ipc" swaymsg)

# One virtual keyboard stays on the seat all along, typing nothing. Each wtype below is a
# keyboard of its own that comes and goes; were it the only one, the window would lose the
# keyboard focus whenever one went, and with SDL 2.26 on sway 1.7 the first key of the next
# now and then goes astray (or SDL falls over the changing keymaps).
"${on_desktop[@]}" wtype -s 600000 -k Shift_L 2>"$scratch/keyboard.log" &
keyboard_pid=$!
await '"${on_sway[@]}" -t get_inputs | grep -q virtual_keyboard' ||
    fail "the virtual keyboard did not reach the seat"
# True when the desktop's focused view is the game's window.
game_focused() {
    "${on_sway[@]}" -t get_tree 2>/dev/null | "$python3" -c '
import json, sys
def views(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)
sys.exit(not any(v.get("name") == "PALVEK" and v.get("focused") for v in views(json.load(sys.stdin))))'
}

cd "$game"
ready_log=$game/ready.log
"${on_desktop[@]}" SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy \
    "$palvek" --record keys.rec --ready-log "$ready_log" V >out.txt 2>err.txt &
game_pid=$!
await "game_focused || ! kill -0 $game_pid 2>/dev/null" && game_focused ||
    fail "the game's window never had the focus: $(cat err.txt)"
await_ready 0
game_process=$(program_of "$game_pid")

# Each wtype is a new virtual keyboard with a keymap of its own, which the compositor hands the
# focused window before the keys; the keys of a screen are typed once the game waits for them.
type_keys() {
    "${on_desktop[@]}" wtype "$@" || fail "wtype $* failed"
}
type_keys -k F2
await_ready 1
type_keys -k space
await_ready 2
type_keys -k Escape
await_ready 3
type_keys "Jürgen"
await_ready 9
type_keys -k Return
await_ready 10
"${on_desktop[@]}" grim -t ppm "$game/desktop.ppm" || fail "grim could not take the picture"

# The top ten is on the screen: an orderly end now keeps the table as it stands.
kill -INT "$game_process"
await "! kill -0 $game_pid 2>/dev/null" || kill "$game_pid"
wait "$game_pid"
code=$?
game_pid=
[ "$code" -eq 0 ] || fail "exit code $code after SIGINT: $(cat err.txt)"

rank1=$(head -c 7 PALVEK.TOP | od -An -tx1 | tr -d ' \n')
[ "$rank1" = "064a817267656e" ] || fail "rank 1 of PALVEK.TOP is $rank1, not Jürgen"
grep -q "chr:129" keys.rec || fail "the umlaut did not reach the game: $(cat keys.rec)"

colours=$("$python3" - desktop.ppm <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pixels = data[pos + 1:]
print(len({pixels[i:i + 3] for i in range(0, len(pixels), 3)}))
PY
)
[ "${colours:-0}" -gt 8 ] || fail "the desktop picture shows ${colours:-0} colours"
echo "window_wayland: passed (Jürgen kept at rank 1, $colours colours on the desktop, exit 0)"
