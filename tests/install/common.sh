# Shared by the install tests: a scratch directory that goes away, failing with a message,
# skipping when a tool cannot be had, and reading the top-ten file.
scratch=$(mktemp -d /tmp/palvek-install-XXXXXX)
cleanup_steps=()
cleanup() {
    for step in "${cleanup_steps[@]}"; do
        eval "$step"
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

test_name=$(basename "$0" .sh)
fail() {
    echo "$test_name: $*" >&2
    exit 1
}
# CTest counts exit code 77 as skipped (SKIP_RETURN_CODE).
skip() {
    echo "$test_name: skipped: $*"
    exit 77
}
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            skip "$tool is not installed (tools/packages.sh installs it)"
    done
}

# The name at a rank (1 to 10) of a top-ten file: ten records of 20 bytes, each a length byte
# and 15 characters, then the score.
name_at_rank() {
    local offset=$((($2 - 1) * 20))
    local length
    length=$(od -An -tu1 -j "$offset" -N1 "$1" | tr -d ' ')
    dd if="$1" bs=1 skip=$((offset + 1)) count="$length" 2>/dev/null
}

# A whole game with a name entry: F2 from the title, ESC at once, the name, ENTER, any key at
# the table, Y at the question.
game_keys() {
    printf 'F2 wait 300 ESC wait 300 "%s" ENTER wait 300 x wait 300 Y\n' "$1"
}
