#!/bin/bash
# Where the Windows program keeps its files, unpacked from the zip a player downloads into a
# fresh wine prefix: in the game's own folder while it may write there; in a folder it may not
# write (made immutable here, as C:\Program Files is to a player), in %APPDATA%\PALVEK, with
# copies of the data files and the guide, the game's folder left as it was unpacked. A game
# with a name entered leaves its entry where the game says it keeps its files.
#
# usage: folders.sh ZIP
set -u
zip=$(realpath "$1")
top=$(cd "$(dirname "$0")/../.." && pwd)

scratch=$(mktemp -d /tmp/palvek-wine-folders-XXXXXX)
source "$top/tools/windows_wine.sh"
folder=
cleanup() {
    wine_end
    [ -n "$folder" ] && chattr -i "$folder" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "windows folders: $*" >&2
    exit 1
}

wine_start "$scratch/prefix"
folder="$WINEPREFIX/drive_c/Games/PALVEK"
mkdir -p "$folder/.."
(cd "$folder/.." && unzip -q "$zip") || fail "cannot unpack $zip"
program='C:\Games\PALVEK\palvek.exe'
cp -a "$folder" "$scratch/unpacked"
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"

# A game ended at once and Jürgen entered: rank 1 of the table is his name, in code page 437.
mkdir "$scratch/started"
cd "$scratch/started"
cat >keys.txt <<'EOF'
wait 300 F2 wait 300 x wait 300 ESC wait 300 "Jürgen" ENTER wait 300 SPACE wait 100 Y
EOF
readonly jurgen=064a817267656e
rank1() { head -c 7 "$1" | od -An -tx1 | tr -d ' \n'; }
where() { wine "$program" --where </dev/null 2>&1 | tr -d '\r'; }

# play DIR_SHOWN DIR: --where names the folder, and the game's table is kept there.
play() {
    local shown
    shown=$(where)
    [ "$shown" = "$1" ] || fail "--where says '$shown', not '$1'"
    wine "$program" --headless --keys 'Z:'"$scratch/started/keys.txt" V </dev/null >out.txt 2>&1 ||
        fail "the game in $1 failed: $(cat out.txt)"
    [ "$(rank1 "$2/PALVEK.TOP")" = "$jurgen" ] || fail "no Jürgen at rank 1 of $1\\PALVEK.TOP"
}

play 'C:\Games\PALVEK' "$folder"
[ ! -e "$appdata/PALVEK/PALVEK.TOP" ] || fail "a game in its writable folder kept a table in %APPDATA%"
rm "$folder/PALVEK.TOP" "$folder/PALVEK.LCK"

chattr +i "$folder" || fail "cannot make the game's folder immutable (chattr +i, as root on ext4)"
play 'C:\users\'"$(id -un)"'\AppData\Roaming\PALVEK' "$appdata/PALVEK"
for name in PALVEK.VGA PALVEC.VGA PALVEK.CGA PALVEC.CGA PALVEK.EGA PALVEC.EGA PALVEK.DOC; do
    cmp -s "$folder/$name" "$appdata/PALVEK/$name" || fail "%APPDATA%\\PALVEK\\$name is no copy of the game's"
done
differ=$(diff -r "$scratch/unpacked" "$folder") || fail "the game's folder changed: $differ"
echo "windows folders: the game's own folder while it may write there, else %APPDATA%\\PALVEK"
