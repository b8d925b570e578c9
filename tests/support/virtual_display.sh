# Sourced by the window tests and measurements: a virtual X server of their own, and the end
# of every process they started (by its id) and of their scratch directory on exit.
# The sourcing script sets $scratch and may set $game_pid; fail NAME MESSAGE... ends it.
source "$(dirname "${BASH_SOURCE[0]}")/await.sh"
source "$(dirname "${BASH_SOURCE[0]}")/python.sh"

xvfb_pid=
game_pid=
end_own_processes() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap end_own_processes EXIT

# Starts Xvfb on a display number it picks itself and exports DISPLAY; false when it cannot.
# Without -noreset the server starts afresh whenever its last client leaves: it forgets the
# keyboard layout that setxkbmap gave it before the game connects, and a client connecting
# while the last one leaves is thrown off by the reset (xev or the game "unable to open
# display").
start_virtual_display() {
    exec 3<> <(:)
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local display
    read -r -t 10 display <&3 || return 1
    exec 3>&-
    export DISPLAY=:$display
}

# Waits for the game to end, ending it once the deadline has passed; its exit code in $game_code.
wait_for_game() {
    await "! kill -0 $game_pid 2>/dev/null" || kill "$game_pid"
    wait "$game_pid"
    game_code=$?
    game_pid=
}
