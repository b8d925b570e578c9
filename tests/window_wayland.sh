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
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "window_wayland: $*" >&2
    exit 1
}
skip() {
    echo "window_wayland: skipped: $*" >&2
    exit "$kSkipped"
}

# Everything the compositor and the game do runs as this user, in the runtime directory.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    id "$kUser" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin \
        "$kUser" || fail "could not create the user $kUser"
    as_user=(runuser -u "$kUser" --)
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
socket=
for _ in $(seq 100); do
    socket=$(cd "$runtime" && ls wayland-* 2>/dev/null | grep -v lock | head -1)
    [ -n "$socket" ] && break
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$socket" ] || skip "sway did not start: $(tail -3 "$scratch/sway.log")"
on_desktop=("${as_user[@]}" "${user_env[@]}" WAYLAND_DISPLAY="$socket")

cd "$game"
"${on_desktop[@]}" SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy \
    "$palvek" --record keys.rec V >out.txt 2>err.txt &
game_pid=$!
sleep 2
kill -0 "$game_pid" 2>/dev/null || fail "the game ended at once: $(cat err.txt)"
# The game itself, not runuser, is the one to signal.
game_process=$game_pid
[ ${#as_user[@]} -eq 0 ] || game_process=$(pgrep -P "$game_pid" | head -1)

# Each wtype is a new virtual keyboard with a keymap of its own; a short wait first lets the
# window take the keymap before the first key.
type_keys() {
    sleep "$1"
    shift
    "${on_desktop[@]}" wtype -s 200 "$@" || fail "wtype $* failed"
}
type_keys 0.5 -k F2
type_keys 1.0 -k space
type_keys 1.5 -k Escape
# The game-over box and the name entry come after the brick has landed; on a loaded machine a
# software compositor takes its time, and a name typed before the entry clears its buffer is lost.
type_keys 3.0 -d 60 "Jürgen"
type_keys 0.3 -k Return
sleep 1
"${on_desktop[@]}" grim -t ppm "$game/desktop.ppm" || fail "grim could not take the picture"

# The top ten is on the screen: an orderly end now keeps the table as it stands.
kill -INT "$game_process"
for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
wait "$game_pid"
code=$?
game_pid=
[ "$code" -eq 0 ] || fail "exit code $code after SIGINT: $(cat err.txt)"

rank1=$(head -c 7 PALVEK.TOP | od -An -tx1 | tr -d ' \n')
[ "$rank1" = "064a817267656e" ] || fail "rank 1 of PALVEK.TOP is $rank1, not Jürgen"
grep -q "chr:129" keys.rec || fail "the umlaut did not reach the game: $(cat keys.rec)"

colours=$(python3 - desktop.ppm <<'PY'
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
