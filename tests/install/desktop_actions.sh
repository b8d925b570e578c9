#!/bin/bash
# The menu entry's actions, one for each display: every action's Exec line, run as the desktop
# runs it with the installed program on the PATH, opens a window on a virtual X server whose
# first screenshot (F12) is the title of the display the action names: that display's screen
# in its palette, each pixel repeated, against the raw title of a headless run of its letter.
# usage: desktop_actions.sh BUILD_DIR
set -u
source "$(dirname "$0")/common.sh"
build=$(realpath "$1")
pictures="$(dirname "$(realpath "$0")")/../support/pictures.py"
need Xvfb xdotool python3

source "$(dirname "$0")/../support/virtual_display.sh"
start_virtual_display || fail "Xvfb did not start"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

root="$scratch/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -3 "$scratch/install.log")"
desktop="$root/usr/share/applications/palvek.desktop"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
games="$XDG_DATA_HOME/palvek"
mkdir -p "$HOME" "$scratch/elsewhere" "$scratch/bin"
# The palvek the desktop finds on the PATH: the installed one, with a ready log, so that the
# test presses F12 once the title waits for a key.
ready_log=$scratch/ready.log
printf '#!/bin/sh\nexec "%s" --ready-log "%s" "$@"\n' "$root/usr/games/palvek" "$ready_log" \
    >"$scratch/bin/palvek"
chmod +x "$scratch/bin/palvek"
export PATH="$scratch/bin:$PATH"
cd "$scratch/elsewhere" || fail "no scratch directory"

# Each action's Exec line, from its group of the installed entry.
exec_of() {
    awk -v group="[Desktop Action $1]" '/^\[/ { inside = ($0 == group) }
        inside && /^Exec=/ { sub(/^Exec=/, ""); print }' "$desktop"
}
actions=$(sed -n 's/^Actions=//p' "$desktop" | tr ';' ' ')
[ "$actions" = "vga cga ega " ] || fail "the entry's actions are '$actions', not vga, cga and ega"

# The action, the letter of the display it names, and that display's colours and raw size.
cases=(
    "vga V 256 320 200"
    "cga C 4 320 200"
    "ega E 16 640 200"
)
for case in "${cases[@]}"; do
    read -r action letter colours width height <<<"$case"
    line=$(exec_of "$action")
    [ -n "$line" ] || fail "the action $action has no Exec line"
    # The title as the display shows it, from a headless run of the letter.
    echo "wait 500 shot $scratch/title-$letter.png F4" >"$scratch/title.keys"
    "$root/usr/games/palvek" --headless --keys "$scratch/title.keys" "$letter" >out.txt 2>err.txt ||
        fail "the headless title of $letter ended with $?: $(cat err.txt)"
    rm -f "$games"/palvek-*.png "$ready_log"
    # shellcheck disable=SC2086 # the Exec line is words, as the desktop splits it
    $line >out.txt 2>err.txt &
    game_pid=$!
    await_window --onlyvisible ||
        fail "$action ($line): no window named PALVEK: $(cat err.txt)"
    await_ready 0
    await 'window=$(xdotool getwindowfocus) && [ "$(xdotool getwindowname "$window")" = PALVEK ]' ||
        fail "$action: the window has no focus"
    xdotool key F12
    await '[ "$(xdotool getwindowname "$window")" = "PALVEK - palvek-001.png" ]' ||
        fail "$action: F12 wrote no screenshot: $(cat err.txt)"
    xdotool key F4
    wait_for_game
    [ "$game_code" = 0 ] || fail "$action: F4 on the title ended with $game_code: $(cat err.txt)"
    seen=$("$python3" "$pictures" shared "$games/palvek-001.png" "$scratch/title-$letter.png" 2>&1) ||
        fail "$action ($line): the first screenshot is not the title of $letter: $seen"
    [ "$seen" = "1280 960 $colours $width $height" ] ||
        fail "$action ($line): the first screenshot is '$seen', not the title of $letter"
done
exit 0
