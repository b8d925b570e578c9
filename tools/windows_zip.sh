#!/usr/bin/env bash
# Packs the Windows program into the zip a player downloads: one folder, PALVEK, with
# palvek.exe (stripped), SDL2.dll, the six data files, the guide PALVEK.DOC (code page 437) and
# PALVEK.txt (UTF-8), README.txt and, once the project has one, COPYING; text files with the
# line ends Windows' editors expect. Run by the Windows build (cmake/windows.cmake).
#
#   tools/windows_zip.sh ZIP PALVEK_EXE SDL2_DLL DATA_DIR README_TXT SOURCE_DIR
set -euo pipefail
[ $# -eq 6 ] || { echo "usage: tools/windows_zip.sh ZIP EXE SDL2_DLL DATA_DIR README SOURCE_DIR" >&2; exit 64; }
zip=$(realpath -m "$1")
exe=$2 sdl=$3 data=$4 readme=$5 source=$6
triple=x86_64-w64-mingw32

stage=$(mktemp -d "$(dirname "$zip")/.zip-XXXXXX")
trap 'rm -rf "$stage"' EXIT
folder="$stage/PALVEK"
mkdir "$folder"

"$triple-strip" -o "$folder/palvek.exe" "$exe"
cp "$sdl" "$folder/SDL2.dll"
for name in PALVEK.VGA PALVEC.VGA PALVEK.CGA PALVEC.CGA PALVEK.EGA PALVEC.EGA PALVEK.DOC; do
    cp "$data/$name" "$folder/$name"
done
# The guide keeps the line ends it was written with (CR LF); the README gets them.
iconv -f CP437 -t UTF-8 "$data/PALVEK.DOC" >"$folder/PALVEK.txt"
sed 's/\r*$/\r/' "$readme" >"$folder/README.txt"
if [ -e "$source/COPYING" ]; then
    sed 's/\r*$/\r/' "$source/COPYING" >"$folder/COPYING.txt"
fi

# The same bytes from the same files: every entry dated to the last commit (a zip's DOS time is
# local time: in UTC), in name order, with the same modes whatever the umask the files were
# made under, and without the extra fields of owners and of access and change times (-X).
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 315532800)}
chmod -R u=rwX,go=rX "$folder"
rm -f "$zip.part"
(cd "$stage" && find PALVEK -type f | LC_ALL=C sort >"$stage/list" &&
    xargs -d '\n' touch -d "@$stamp" <"$stage/list" &&
    TZ=UTC zip -q -X -D -9 "$zip.part" -@ <"$stage/list")
mv -f "$zip.part" "$zip"
