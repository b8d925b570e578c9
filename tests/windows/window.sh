#!/bin/bash
# The zip a player downloads, unpacked into a fresh wine prefix, played in its window on a
# virtual X server: the title shows the headless screenshot's pixels (each one twice as wide and
# high), keys typed with xdotool reach the game (the --record file holds them), a name entered
# and the window closed leave the entry in the table in the game's own folder and the window's
# state under %APPDATA%\PALVEK. Logging off (END_SESSION_EXE asks the window as the desktop
# does) ends a game in order. Started the way Explorer starts it, with nowhere for its lines to
# go, a run-time error shows in a message box.
# Every step waits for what the window shows, with a deadline.
#
# usage: window.sh ZIP END_SESSION_EXE
set -u
zip=$(realpath "$1")
end_session=$(realpath "$2")
top=$(cd "$(dirname "$0")/../.." && pwd)
screen="$top/tests/support/x_window.py"

scratch=$(mktemp -d /tmp/palvek-wine-window-XXXXXX)
source "$top/tests/support/virtual_display.sh"
source "$top/tools/windows_wine.sh"
trap 'wine_end; end_own_processes' EXIT
fail() {
    echo "windows window: $*" >&2
    [ -n "${window:-}" ] && "$python3" "$screen" save "$window" "$scratch/window.png" &&
        cp "$scratch/window.png" "${PALVEK_FAILURE_DIR:-/tmp}/palvek-wine-window.png" &&
        echo "windows window: what the window showed: ${PALVEK_FAILURE_DIR:-/tmp}/palvek-wine-window.png" >&2
    exit 1
}

start_virtual_display || fail "Xvfb did not start"
wine_start "$scratch/prefix"
games="$WINEPREFIX/drive_c/Games"
mkdir -p "$games"
(cd "$games" && unzip -q "$zip") || fail "cannot unpack $zip"
[ -e "$games/PALVEK/palvek.exe" ] || fail "no PALVEK\\palvek.exe in the zip"
[ -e "$games/PALVEK/SDL2.dll" ] || fail "no PALVEK\\SDL2.dll in the zip"
program='C:\Games\PALVEK\palvek.exe'

# The screens to look for, from a headless run of the same program: the title, the name
# asked for after a game ended at once, and the top ten with that name.
mkdir "$scratch/expected"
cp "$games"/PALVEK/PALVE?.* "$scratch/expected/"
cat >"$scratch/expected/keys.txt" <<'EOF'
wait 300 shot title.png
F2 wait 300 x wait 300 ESC wait 300 shot name.png
"Jürgen" ENTER wait 300 shot topten.png
SPACE wait 100 Y
EOF
(cd "$scratch/expected" && wine "$program" --headless --keys keys.txt V >out.txt 2>&1) ||
    fail "the headless run failed: $(cat "$scratch/expected/out.txt")"
# The name's question in its box; the top ten's panel, beside the playing screen.
name_part=(100 54 120 22)
topten_part=(112 2 206 176)

# Started from a folder of its own, as a shortcut would: the game works in its own folder,
# which it may write, and the record's name still means the file here.
mkdir "$scratch/started"
cd "$scratch/started"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='Z:'"$scratch/audio.raw" \
    wine "$program" --no-aspect --scale 2 --record keys.rec V >out.txt 2>err.txt &
game_pid=$!
await "window=\$(xdotool search --name '^PALVEK' 2>/dev/null | head -n 1); [ -n \"\$window\" ]" ||
    fail "no window named PALVEK: $(cat err.txt)"
shows() { "$python3" "$screen" same "$window" "$scratch/expected/$1" 2 "${@:2}"; }
await "shows title.png" || fail "the title is not the headless screenshot, scaled"
xdotool mousemove --window "$window" 10 10

xdotool key F2
await "! shows title.png" || fail "F2 did not start a game"
xdotool key x Escape
await "shows name.png ${name_part[*]}" || fail "the game did not ask for a name"
xdotool type --delay 80 "Jürgen"
xdotool key Return
await "shows topten.png ${topten_part[*]}" || fail "the top ten does not show the name"
# Closed while the top ten waits for a key.
xdotool key alt+F4
await "! kill -0 $game_pid 2>/dev/null" || fail "the closed window did not end the game"
wait "$game_pid"
code=$?
game_pid=
[ "$code" -eq 0 ] || fail "exit code $code after the window was closed: $(cat err.txt)"

rank1=$(head -c 7 "$games/PALVEK/PALVEK.TOP" | od -An -tx1 | tr -d ' \n')
[ "$rank1" = "064a817267656e" ] || fail "rank 1 of PALVEK\\PALVEK.TOP is $rank1, not Jürgen"
# The window's place, size and volume are the player's, under %APPDATA%\PALVEK: twice the
# game's 320 x 200, not in full screen, at the volume a first run has.
state="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/PALVEK/window"
[ -e "$state" ] || fail "no %APPDATA%\\PALVEK\\window after the window closed"
size=$(sed -n 2p "$state" | tr -d '\r' | cut -d' ' -f3-6)
[ "$size" = "640 400 0 70" ] || fail "%APPDATA%\\PALVEK\\window holds '$size', not '640 400 0 70'"
typed=$(grep -o 'ext:60\|chr:[0-9]*' keys.rec | tr '\n' ' ')
[ "$typed" = "ext:60 chr:120 chr:27 chr:74 chr:129 chr:114 chr:103 chr:101 chr:110 chr:13 " ] ||
    fail "the record holds $typed, not F2, x, ESC, Jürgen and ENTER"
peak=$(od -An -td2 -v "$scratch/audio.raw" | tr -s ' ' '\n' | sed 's/-//' | sort -n | tail -1)
[ "${peak:-0}" -gt 1000 ] || fail "the sound output is silent (peak ${peak:-0})"

# Logging off while a game runs, asked of the window as the desktop asks it: the run ends in
# order as on SIGTERM, 143, and its record is written before the window answers, after which
# Windows may end the program at any moment.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='Z:'"$scratch/audio2.raw" \
    wine "$program" --no-aspect --scale 2 --record logoff.rec V >out.txt 2>err.txt &
game_pid=$!
await "window=\$(xdotool search --onlyvisible --name '^PALVEK' 2>/dev/null | head -n 1); [ -n \"\$window\" ] && shows title.png" ||
    fail "the second run shows no title: $(cat err.txt)"
xdotool mousemove --window "$window" 10 10 key F2
await "! shows title.png" || fail "F2 did not start the second game"
wine "$end_session" PALVEK || fail "the window did not answer the session's end"
grep -q 'ext:60' logoff.rec 2>/dev/null || fail "the record was not written before the window answered"
await "! kill -0 $game_pid 2>/dev/null" || fail "the program did not end with the session"
wait "$game_pid"
code=$?
game_pid=
[ "$code" -eq 143 ] || fail "exit code $code after the session's end, not 143: $(cat err.txt)"

# As from Explorer (start.exe starts it through the shell, as a double click does): no console
# and nowhere for stderr. A missing data file is run-time error 2, in a box; its OK ends the
# program with that code. Headless, so that the only window the run shows is the box.
mv "$games/PALVEK/PALVEC.VGA" "$games/PALVEK/PALVEC.VGA.kept"
echo "wait 100 F2" >"$scratch/started/box.keys"
wine start /wait "$program" --headless --keys 'Z:'"$scratch/started/box.keys" V \
    </dev/null >/dev/null 2>&1 &
game_pid=$!
await "box=\$(xdotool search --onlyvisible --name '^PALVEK\$' 2>/dev/null | head -n 1); [ -n \"\$box\" ]" ||
    fail "no message box for the run-time error"
# A box just shown may not take keys yet (on a loaded machine a Return typed at once was lost):
# Return is pressed again until the program has ended.
xdotool mousemove --window "$box" 10 10
await "! kill -0 $game_pid 2>/dev/null || { xdotool key Return 2>/dev/null; false; }" ||
    fail "the message box did not end the program"
wait "$game_pid"
code=$?
game_pid=
[ "$code" -eq 2 ] || fail "exit code $code after the missing data file, not 2"
# SDL2.dll is loaded only when a window opens: a headless run goes without it, and a run that
# wants a window says which file is missing and goes on as without a display.
cp "$games/PALVEK/PALVEC.VGA.kept" "$games/PALVEK/PALVEC.VGA"
rm "$games/PALVEK/SDL2.dll"
wine "$program" --headless --keys 'Z:'"$scratch/expected/keys.txt" V >out.txt 2>err.txt
code=$?
[ "$code" -eq 0 ] || fail "without SDL2.dll a headless run ends with $code: $(cat err.txt)"
wine "$program" V >out.txt 2>err.txt
code=$?
[ "$code" -eq 0 ] || fail "without SDL2.dll a run that wants a window ends with $code"
grep -q 'no window: .*SDL2.dll' err.txt || fail "no line naming SDL2.dll: $(cat err.txt)"
echo "windows window: title, keys, name and table, the session's end, the message box, and no SDL2.dll"
