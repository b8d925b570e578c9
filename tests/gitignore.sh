#!/bin/bash
# The game started from the repository's root leaves its files there (the table, the settings,
# screenshots): every file a run makes is one that git status does not show, and no file of
# the repository itself is ignored.
# usage: gitignore.sh PALVEK DATA_DIR SOURCE_DIR
set -u
palvek=$(realpath "$1")
data=$(realpath -m "$2")
source_dir=$(realpath "$3")
fail() {
    echo "gitignore: $*" >&2
    exit 1
}
command -v git >/dev/null 2>&1 || { echo "gitignore: skipped: no git"; exit 77; }
git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1 ||
    { echo "gitignore: skipped: $source_dir is not a git checkout"; exit 77; }
scratch=$(mktemp -d /tmp/palvek-gitignore-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# As from the root of a fresh checkout: no data files, run-time error 2, and a table left.
(cd "$scratch" && "$palvek" --headless V >out.txt 2>err.txt)
[ $? = 2 ] || fail "the program without its data files did not end with run-time error 2"
# Then a player who copied the data files in: the settings saved, a game with a name entry.
cp "$data"/* "$scratch/"
printf 'F3 wait 300 F3 wait 300 F2 wait 300 ESC wait 300 "ME" ENTER wait 300 x wait 300 Y\n' \
    >"$scratch/game.keys"
(cd "$scratch" && "$palvek" --headless --keys game.keys >>out.txt 2>>err.txt) ||
    fail "the game ended with $?: $(cat "$scratch/err.txt")"
[ -s "$scratch/PALVEK.CFG" ] && [ -s "$scratch/PALVEK.TOP" ] || fail "the game saved no files"

# What the run made, the window's screenshots and a save's hidden scratch file besides.
made=$(cd "$scratch" && ls -A | grep -v -x -e game.keys -e out.txt -e err.txt -e xvfb.log)
for name in $made palvek-001.png palvek-999.png .PALVEK.TOP.k3Xw9q; do
    git -C "$source_dir" check-ignore -q --no-index "$name" ||
        fail "$name, made by the game in the repository's root, would show in git status"
done
# Not too much: the repository's own files and the files a developer writes stay visible.
ignored=$(git -C "$source_dir" ls-files --cached --ignored --exclude-standard)
[ -z "$ignored" ] || fail "tracked files are ignored: $ignored"
for name in palvek.cpp PALVEK.md docs/PALVEK.TOP tests/palvek-001.png; do
    ! git -C "$source_dir" check-ignore -q --no-index "$name" || fail "$name is ignored"
done
echo "gitignore: passed ($(echo $made | wc -w) files of the game ignored)"
