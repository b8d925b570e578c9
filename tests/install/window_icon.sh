#!/bin/bash
# The window carries the painted icon: on a virtual X server of its own, the game's window
# has a 64 x 64 _NET_WM_ICON with the painted icon's rounded corners.
# usage: window_icon.sh PALVEK DATA_DIR
set -u
source "$(dirname "$0")/common.sh"
palvek=$(realpath "$1")
data=$(realpath "$2")
need Xvfb xdotool xprop

game_pid=
xvfb_pid=
cleanup_steps+=('[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null'
    '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null')
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || fail "Xvfb did not start"
exec 3>&-
export DISPLAY=:$display

cp "$data"/* "$scratch/"
cd "$scratch" || fail "no scratch directory"
SDL_AUDIODRIVER=dummy "$palvek" V >out.txt 2>err.txt &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name PALVEK | head -1)
[ -n "$window" ] || fail "no window named PALVEK"

# _NET_WM_ICON: width, height, then one 0xAARRGGBB number a pixel.
answer=$(xprop -id "$window" -notype 32c _NET_WM_ICON)
[[ "$answer" == *=* ]] || fail "the window has no icon: $answer"
read -r -a property <<<"$(cut -d= -f2 <<<"$answer" | tr -d ',')"
[ "${property[0]} ${property[1]}" = "64 64" ] ||
    fail "the window's icon is ${property[0]} x ${property[1]}, not 64 x 64"
# The painted icon is a rounded square: its corner is clear, its middle opaque.
corner=${property[2]}
middle=${property[$((2 + 32 * 64 + 32))]}
[ $((corner >> 24)) = 0 ] || fail "the icon's corner is not clear: $corner"
[ $((middle >> 24)) = 255 ] || fail "the icon's middle is not opaque: $middle"
exit 0
