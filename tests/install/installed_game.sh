#!/bin/bash
# cmake --install into a scratch DESTDIR, then the installed game started as a player would:
# from a directory of its own, with HOME and XDG_DATA_HOME in the scratch directory.
# usage: installed_game.sh BUILD_DIR
set -u
source "$(dirname "$0")/common.sh"
build=$(realpath "$1")

root="$scratch/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -3 "$scratch/install.log")"

installed=(
    usr/games/palvek
    usr/share/games/palvek/PALVEK.VGA usr/share/games/palvek/PALVEC.VGA
    usr/share/games/palvek/PALVEK.CGA usr/share/games/palvek/PALVEC.CGA
    usr/share/games/palvek/PALVEK.EGA usr/share/games/palvek/PALVEC.EGA
    usr/share/games/palvek/PALVEK.DOC
    usr/share/doc/palvek/PALVEK.txt.gz usr/share/doc/palvek/changelog.gz
    usr/share/doc/palvek/copyright
    usr/share/applications/palvek.desktop
    usr/share/metainfo/org.palvek.palvek.metainfo.xml
    usr/share/man/man6/palvek.6.gz
)
# The window module, when the build makes one, where the program looks for it.
[ -e "$build/palvek-window.so" ] && installed+=(usr/lib/games/palvek/palvek-window.so)
for size in 16 32 48 64 128 256 512; do
    installed+=("usr/share/icons/hicolor/${size}x${size}/apps/palvek.png")
done
for file in "${installed[@]}"; do
    [ -s "$root/$file" ] || fail "not installed: $file"
done
[ -x "$root/usr/games/palvek" ] || fail "usr/games/palvek is not executable"

# Each icon is a PNG of its own size with an alpha channel: width and height at bytes 16 to
# 23, colour type 6 at byte 25.
for size in 16 32 48 64 128 256 512; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/palvek.png"
    header=$(od -An -tu1 -j 16 -N 10 "$icon" | tr -s ' ')
    expected=" 0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255)) 8 6"
    [ "$header" = "$expected" ] || fail "${size}x${size} icon: header '$header', not '$expected'"
done

# The guide in UTF-8: the code page 437 letters as today's, Unix line ends.
guide="$scratch/PALVEK.txt"
gzip -dc "$root/usr/share/doc/palvek/PALVEK.txt.gz" >"$guide" || fail "PALVEK.txt.gz is no gzip file"
iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null || fail "PALVEK.txt is not UTF-8"
! grep -q $'\r' "$guide" || fail "PALVEK.txt keeps the DOS line ends"
grep -q 'Spaltenlöscher im STACK aufheben' "$guide" || fail "PALVEK.txt lacks its umlauts"
grep -q "^PALVEK - Spielanleitung / Player's guide$" "$guide" || fail "PALVEK.txt lacks its title"

palvek="$root/usr/games/palvek"
home="$scratch/home"
xdg="$scratch/xdg"
games="$xdg/palvek"
mkdir -p "$home" "$scratch/elsewhere"
cd "$scratch/elsewhere" || fail "no scratch directory"
export HOME="$home" XDG_DATA_HOME="$xdg"

where=$("$palvek" --where) || fail "--where failed"
[ "$where" = "$games" ] || fail "--where says '$where', not '$games'"
[ ! -e "$games" ] || fail "--where made the directory it names"

# The first game: the player's directory is made with the data files, and gets the table.
game_keys ME >game.keys
"$palvek" --headless --keys game.keys --screenshot end.png >out.txt 2>err.txt ||
    fail "the first game ended with $?: $(cat err.txt)"
[ "$(stat -c %a "$games")" = 700 ] || fail "$games is not private to the player"
for name in PALVEK.VGA PALVEC.VGA PALVEK.CGA PALVEC.CGA PALVEK.EGA PALVEC.EGA; do
    cmp -s "$games/$name" "$root/usr/share/games/palvek/$name" || fail "$name was not copied"
done
# The guide lies where the game's start-up message says it is, beside the data files.
cmp -s "$games/PALVEK.DOC" "$root/usr/share/games/palvek/PALVEK.DOC" ||
    fail "PALVEK.DOC was not copied into $games"
[ "$(stat -c %s "$games/PALVEK.TOP")" = 200 ] || fail "no top-ten table in $games"
[ "$(name_at_rank "$games/PALVEK.TOP" 1)" = ME ] || fail "ME is not first in the table"
[ -s end.png ] || fail "the screenshot named on the command line is not where it was typed"
[ -z "$(ls "$scratch/elsewhere" | grep -v -e game.keys -e end.png -e out.txt -e err.txt)" ] ||
    fail "the game wrote into the directory it was started from: $(ls "$scratch/elsewhere")"

# The second game reads the table the first one left: the new name goes above the old one.
game_keys YOU >game.keys
"$palvek" --headless --keys game.keys >out.txt 2>err.txt ||
    fail "the second game ended with $?: $(cat err.txt)"
[ "$(name_at_rank "$games/PALVEK.TOP" 1)" = YOU ] || fail "YOU is not first after the second game"
[ "$(name_at_rank "$games/PALVEK.TOP" 2)" = ME ] || fail "ME is not second after the second game"

# A data file that differs from the installed one (an upgrade) is brought up to date.
printf 'old' >"$games/PALVEC.EGA"
: >empty.keys
"$palvek" --headless --keys empty.keys --linger 0 >out.txt 2>err.txt
cmp -s "$games/PALVEC.EGA" "$root/usr/share/games/palvek/PALVEC.EGA" ||
    fail "a changed data file was not replaced from the installation"

# A system that keeps no documentation (dpkg's path-exclude for /usr/share/doc) still plays
# and still brings the guide, one of the data files.
mv "$root/usr/share/doc/palvek" "$scratch/doc-aside"
rm "$games/PALVEK.DOC"
echo F4 >quit.keys
"$palvek" --headless --keys quit.keys >out.txt 2>err.txt
code=$?
[ "$code" = 0 ] || fail "without the documentation the game ended with $code: $(cat err.txt)"
cmp -s "$games/PALVEK.DOC" "$root/usr/share/games/palvek/PALVEK.DOC" ||
    fail "without the documentation the guide was not brought"
mv "$scratch/doc-aside" "$root/usr/share/doc/palvek"
# Without an installed guide the game plays all the same, and makes up none.
mv "$root/usr/share/games/palvek/PALVEK.DOC" "$scratch/guide-aside"
rm "$games/PALVEK.DOC"
"$palvek" --headless --keys quit.keys >out.txt 2>err.txt
code=$?
[ "$code" = 0 ] || fail "without the installed guide the game ended with $code: $(cat err.txt)"
[ ! -e "$games/PALVEK.DOC" ] || fail "a guide came from nowhere"
mv "$scratch/guide-aside" "$root/usr/share/games/palvek/PALVEK.DOC"
[ "$(name_at_rank "$games/PALVEK.TOP" 1)" = YOU ] || fail "starting again lost the table"

# Without XDG_DATA_HOME, or with a relative one, the directory is ~/.local/share/palvek.
for value in unset relative/dir; do
    if [ "$value" = unset ]; then
        where=$(env -u XDG_DATA_HOME "$palvek" --where)
    else
        where=$(XDG_DATA_HOME=$value "$palvek" --where)
    fi
    [ "$where" = "$home/.local/share/palvek" ] ||
        fail "XDG_DATA_HOME $value: --where says '$where', not '$home/.local/share/palvek'"
done

# A directory that holds the data files stays the game's directory, as it always was.
mkdir "$scratch/own"
cp "$root"/usr/share/games/palvek/* "$scratch/own/"
(cd "$scratch/own" && game_keys OWN >game.keys &&
    XDG_DATA_HOME="$scratch/unused" "$palvek" --headless --keys game.keys >out.txt 2>&1) ||
    fail "the game in a directory of its own failed"
[ "$(name_at_rank "$scratch/own/PALVEK.TOP" 1)" = OWN ] || fail "the table was not kept in place"
[ ! -e "$scratch/unused" ] || fail "a directory with the data files still made a player's directory"
[ "$(cd "$scratch/own" && XDG_DATA_HOME="$scratch/unused" "$palvek" --where)" = "$scratch/own" ] ||
    fail "--where does not name the directory that holds the data files"
[ "$(XDG_DATA_HOME="$scratch/unused" "$palvek" --where --dir "$scratch/own")" = "$scratch/own" ] ||
    fail "--where does not name the --dir directory"

# A player's directory that cannot be made: one line naming it, exit code 74, nothing written.
touch "$scratch/file"
XDG_DATA_HOME="$scratch/file" "$palvek" --headless --keys game.keys >out.txt 2>err.txt
code=$?
[ "$code" = 74 ] || fail "an unmakeable directory ended with $code, not 74"
[ "$(wc -l <err.txt)" = 1 ] && grep -q "$scratch/file" err.txt ||
    fail "an unmakeable directory did not say so in one line: $(cat err.txt)"
[ ! -e PALVEK.TOP ] || fail "the game wrote its table where it was started"

# The program in the build tree is not installed: started elsewhere it still looks in the
# current directory only, and reports the missing file.
mkdir "$scratch/empty"
(cd "$scratch/empty" && XDG_DATA_HOME="$scratch/build-user" "$build/palvek" --headless \
    --keys "$scratch/elsewhere/empty.keys" >out.txt 2>err.txt)
code=$?
[ "$code" = 2 ] || fail "the build tree's program started elsewhere ended with $code, not 2"
[ ! -e "$scratch/build-user" ] || fail "the build tree's program made a player's directory"
exit 0
