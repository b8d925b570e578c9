# Sourced by the window tests: waiting on what can be seen, polled with a deadline, never a
# fixed pause, so that a test is as quick as the machine allows and never early on a slow one.

# await CONDITION [SECONDS]: true as soon as the shell condition holds; false when it has not
# held within SECONDS (default 30: a loaded machine takes its time).
await() {
    local deadline=$((SECONDS + ${2:-30}))
    until eval "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# await_window [OPTION...]: waits for a window named PALVEK (xdotool search with the OPTIONs,
# such as --onlyvisible) and puts the last one found in $window. xdotool ends with an X error
# when a window it looks at goes meanwhile, as the first one SDL makes may: it is asked again.
await_window() {
    await_window_named PALVEK "$@"
}

# await_window_named PATTERN [OPTION...]: the same for a window whose name matches PATTERN
# (a regular expression, as xdotool takes it).
await_window_named() {
    local pattern=$1
    shift
    await "window=\$(xdotool search $* --name '$pattern' 2>/dev/null | tail -1); [ -n \"\$window\" ]"
}

# ready_after N: the game, started with --ready-log "$ready_log", has read N keystrokes and
# waits for the next one.
ready_after() {
    grep -q " $1\$" "$ready_log" 2>/dev/null
}

# await_ready N: waits until the game waits having read N keystrokes: the keys typed so far
# have all reached it, and the next screen's may be typed. Fails the test when the game ends
# first or never gets there (a key lost on its way).
await_ready() {
    await "ready_after $1 || ! kill -0 $game_pid 2>/dev/null" ||
        fail "the game has not waited having read $1 keystrokes; it last waited at:" \
            "$(tail -1 "$ready_log" 2>/dev/null) (game clock, keystrokes)"
    ready_after "$1" || fail "the game ended before it had read $1 keystrokes: $(cat err.txt)"
}
