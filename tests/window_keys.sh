#!/bin/bash
# The PC keyboard in the window: every row of the table below is typed with xdotool on a
# virtual X server (modifiers included), and the keystrokes the game's buffer received are
# read back from the --record file.
# usage: window_keys.sh PALVEK DATA_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")

# xdotool keys             the keystrokes the PC's BIOS made of them ("-": none)
read -r -d '' table <<'ROWS'
shift+F1                   ext:84
shift+F2                   ext:85
shift+F3                   ext:86
shift+F4                   ext:87
shift+F5                   ext:88
shift+F6                   ext:89
shift+F7                   ext:90
shift+F8                   ext:91
shift+F9                   ext:92
shift+F10                  ext:93
ctrl+F1                    ext:94
ctrl+F2                    ext:95
ctrl+F3                    ext:96
ctrl+F4                    ext:97
ctrl+F5                    ext:98
ctrl+F6                    ext:99
ctrl+F7                    ext:100
ctrl+F8                    ext:101
ctrl+F9                    ext:102
ctrl+F10                   ext:103
alt+F1                     ext:104
alt+F2                     ext:105
alt+F3                     ext:106
alt+F4                     ext:107
alt+F5                     ext:108
alt+F6                     ext:109
alt+F7                     ext:110
alt+F8                     ext:111
alt+F9                     ext:112
alt+F10                    ext:113
ctrl+a                     chr:1
ctrl+b                     chr:2
ctrl+c                     chr:3
ctrl+d                     chr:4
ctrl+e                     chr:5
ctrl+f                     chr:6
ctrl+g                     chr:7
ctrl+h                     chr:8
ctrl+i                     chr:9
ctrl+j                     chr:10
ctrl+k                     chr:11
ctrl+l                     chr:12
ctrl+m                     chr:13
ctrl+n                     chr:14
ctrl+o                     chr:15
ctrl+p                     chr:16
ctrl+q                     chr:17
ctrl+r                     chr:18
ctrl+s                     chr:19
ctrl+t                     chr:20
ctrl+u                     chr:21
ctrl+v                     chr:22
ctrl+w                     chr:23
ctrl+x                     chr:24
ctrl+y                     chr:25
ctrl+z                     chr:26
ctrl+shift+q               chr:17
alt+q                      ext:16
alt+w                      ext:17
alt+e                      ext:18
alt+r                      ext:19
alt+t                      ext:20
alt+y                      ext:21
alt+u                      ext:22
alt+i                      ext:23
alt+o                      ext:24
alt+p                      ext:25
alt+a                      ext:30
alt+s                      ext:31
alt+d                      ext:32
alt+f                      ext:33
alt+g                      ext:34
alt+h                      ext:35
alt+j                      ext:36
alt+k                      ext:37
alt+l                      ext:38
alt+z                      ext:44
alt+x                      ext:45
alt+c                      ext:46
alt+v                      ext:47
alt+b                      ext:48
alt+n                      ext:49
alt+m                      ext:50
alt+1                      ext:120
alt+2                      ext:121
alt+3                      ext:122
alt+4                      ext:123
alt+5                      ext:124
alt+6                      ext:125
alt+7                      ext:126
alt+8                      ext:127
alt+9                      ext:128
alt+0                      ext:129
shift+Tab                  ext:15
Tab                        chr:9
ctrl+Return                chr:10
ctrl+BackSpace             chr:127
ctrl+Escape                chr:27
ctrl+Left                  ext:115
ctrl+Right                 ext:116
ctrl+Up                    ext:141
ctrl+Down                  ext:145
ctrl+Home                  ext:119
ctrl+End                   ext:117
ctrl+Prior                 ext:132
ctrl+Next                  ext:118
ctrl+Insert                ext:146
ctrl+Delete                ext:147
shift+Left                 ext:75
KP_Home                    ext:71
KP_Up                      ext:72
KP_Prior                   ext:73
KP_Left                    ext:75
KP_Begin                   ext:76
KP_Right                   ext:77
KP_End                     ext:79
KP_Down                    ext:80
KP_Next                    ext:81
KP_Insert                  ext:82
KP_Delete                  ext:83
shift+KP_Home              chr:55
shift+KP_Begin             chr:53
shift+KP_Insert            chr:48
shift+KP_Delete            chr:46
ctrl+KP_Home               ext:119
ctrl+KP_Up                 ext:141
ctrl+KP_Begin              ext:143
ctrl+KP_Next               ext:118
KP_Add                     chr:43
Num_Lock                   -
KP_Home                    chr:55
KP_Up                      chr:56
KP_Prior                   chr:57
KP_Left                    chr:52
KP_Begin                   chr:53
KP_Right                   chr:54
KP_End                     chr:49
KP_Down                    chr:50
KP_Next                    chr:51
KP_Insert                  chr:48
KP_Delete                  chr:46
shift+KP_Home              ext:71
shift+KP_Delete            ext:83
ctrl+KP_Left               ext:115
Num_Lock                   -
ctrl+1                     -
alt+Escape                 -
alt+Tab                    -
ROWS

scratch=$(mktemp -d /tmp/palvek-keys-XXXXXX)
source "$(dirname "$0")/support/virtual_display.sh"
fail() {
    echo "window_keys: $*" >&2
    exit 1
}

start_virtual_display || fail "Xvfb did not start"
setxkbmap us || fail "setxkbmap us failed"

[ -e "$data/PALVEK.VGA" ] || fail "no data files in $data"
cp "$data"/* "$scratch/"
cd "$scratch"
# The window's place and size are remembered here, not in the tester's own configuration.
export XDG_CONFIG_HOME="$scratch/config"

# The title screen reads every key and acts only on F1 to F4, which no row gives.
ready_log=$scratch/ready.log
SDL_AUDIODRIVER=dummy "$palvek" --record keys.rec --ready-log "$ready_log" V >out.txt 2>err.txt &
game_pid=$!
await_window || fail "no window named PALVEK"
await_ready 0

# Typed a bufferful at a time: the game's buffer holds 15 keystrokes, and a game held up by a
# busy machine must find them all still there. A key lost on its way shows below, row by row.
readonly kBatch=14
expected=()
batch=()
type_batch() {
    [ ${#batch[@]} -gt 0 ] || return 0
    xdotool key --delay 2 "${batch[@]}"
    batch=()
    await "ready_after ${#expected[@]}" ||
        echo "window_keys: the game never waited having read ${#expected[@]} keystrokes" >&2
}
while read -r keys want; do
    batch+=("$keys")
    [ "$want" = "-" ] || expected+=("$keys $want")
    if [ "$want" != "-" ] && [ $((${#expected[@]} % kBatch)) -eq 0 ]; then
        type_batch
    fi
done <<<"$table"
type_batch
xdotool key F4

wait_for_game
[ "$game_code" -eq 0 ] || fail "exit code $game_code: $(cat err.txt)"

mapfile -t got < <(awk '$1 == "at" { print $3 }' keys.rec)
# The last keystroke is the F4 that ended the run.
[ "${got[-1]:-}" = "ext:62" ] || fail "the run did not end with F4: ${got[-1]:-nothing}"
unset 'got[-1]'
for i in "${!expected[@]}"; do
    read -r keys want <<<"${expected[$i]}"
    [ "${got[$i]:-nothing}" = "$want" ] ||
        fail "row $keys gave ${got[$i]:-nothing}, not $want (keystroke $((i + 1)))"
done
[ "${#got[@]}" -eq "${#expected[@]}" ] ||
    fail "${#got[@]} keystrokes arrived, ${#expected[@]} expected"
echo "window_keys: passed (${#expected[@]} keystrokes of $(wc -l <<<"$table") rows)"
