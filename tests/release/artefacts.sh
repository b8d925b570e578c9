#!/bin/bash
# A release's dist/, as tools/release.sh makes it: every artefact there and nothing else,
# SHA256SUMS verifies, the version of project() in every artefact's name and inside it, the
# licence in each, and archives that say nothing of the build: entries in name order, owned by
# root, dated to the commit; gzip headers without a name or a time; PNGs without a time.
# usage: artefacts.sh DIST_DIR CLONE_DIR (the clone whose HEAD was released)
set -u
source "$(dirname "$0")/../install/common.sh"
[ -d "$1" ] || skip "no release was made (release_reproducible was skipped)"
dist=$(realpath "$1")
clone=$(realpath "$2")
need tar dpkg-deb sha256sum unzip

cd "$dist" || fail "no $dist"
tarball=$(find . -maxdepth 1 -name 'palvek-*.tar.gz' ! -name '*-web.tar.gz' -printf '%f\n')
[ "$(wc -w <<<"$tarball")" = 1 ] || fail "not one source tarball: $tarball"
name=${tarball%.tar.gz}
version=${name#palvek-}
[ "$(tar -xzOf "$tarball" "$name/CMakeLists.txt" | sed -n 's/^project(palvek VERSION \([0-9.]*\) .*/\1/p')" = \
    "$version" ] || fail "$tarball is not named for the version of its CMakeLists.txt"
stamp=$(git -C "$clone" log -1 --format=%ct)
arch=$(dpkg --print-architecture)
deb=$(ls palvek_"$version"-*_"$arch".deb 2>/dev/null)
[ -n "$deb" ] || fail "no palvek_${version}-N_$arch.deb: $(ls)"
debian_version=$(dpkg-deb -f "$deb" Version)

expected=("$tarball" "palvek_$version.orig.tar.gz" "palvek_$debian_version.dsc"
    "palvek_$debian_version.debian.tar.xz" "$deb" "$name-web.tar.gz" SHA256SUMS)
# The zip comes with a source that has a Windows build, where its cross-compiler is installed.
if tar -tzf "$tarball" "$name/cmake/windows.cmake" >/dev/null 2>&1 &&
    command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    expected+=("$name-windows-x64.zip")
fi
[ "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" = "$(LC_ALL=C ls)" ] ||
    fail "dist/ holds $(ls | tr '\n' ' '), not ${expected[*]}"
report=$(sha256sum --check --strict SHA256SUMS 2>&1) || fail "SHA256SUMS does not verify: $report"
[ "$(wc -l <SHA256SUMS)" = $((${#expected[@]} - 1)) ] || fail "SHA256SUMS does not list every artefact"

# Archives: name order, root's, every entry dated to the commit.
tar_clean() {
    local listing
    listing=$(TZ=UTC tar --numeric-owner --full-time -tvf "$1") || fail "$1 is no tar archive"
    awk '{ print $6 }' <<<"$listing" | LC_ALL=C sort -c 2>/dev/null ||
        [ "$2" = git ] || fail "$1: the entries are not in name order"
    awk '$2 != "0/0"' <<<"$listing" | grep -q . && fail "$1: entries not owned by root: $(awk '$2 != "0/0"' <<<"$listing" | head -2)"
    awk -v want="$(date -u -d "@$stamp" '+%F %T')" '$4 " " $5 != want' <<<"$listing" | grep -q . &&
        fail "$1: entries not dated to the commit: $(awk -v want="$(date -u -d "@$stamp" '+%F %T')" '$4 " " $5 != want' <<<"$listing" | head -2)"
    return 0
}
# A gzip file's header: no file name (flag 8) and no time (bytes 4 to 7).
gzip_clean() {
    local header
    read -r -a header < <(od -An -tu1 -N8 "$1")
    [ "${header[0]} ${header[1]}" = "31 139" ] || fail "$1 is no gzip file"
    (((header[3] & 8) == 0)) || fail "$1: its gzip header holds a file name"
    [ "${header[*]:4:4}" = "0 0 0 0" ] || fail "$1: its gzip header holds a time"
}
# A PNG's chunks: no tIME.
png_clean() {
    ! grep -q tIME "$1" || fail "$1 holds a tIME chunk"
}
scratch_dir() {
    mkdir -p "$scratch/$1" && echo "$scratch/$1"
}

# The source tarball: the tree of the commit in one folder, with its licence, without the
# painted data files and without the Debian packaging (its source package brings it).
for archive in "$tarball" "$name-web.tar.gz"; do
    gzip_clean "$archive"
done
tar_clean "$tarball" git
source_tree=$(scratch_dir source)
tar -C "$source_tree" -xzf "$tarball"
[ "$(ls "$source_tree")" = "$name" ] || fail "$tarball holds $(ls "$source_tree"), not one folder $name"
cmp -s "$source_tree/$name/COPYING" /usr/share/common-licenses/GPL-2 || fail "$tarball: no COPYING"
[ ! -e "$source_tree/$name/debian" ] || fail "$tarball holds debian/"
for painted in PALVEK.VGA PALVEC.VGA PALVEK.CGA PALVEC.CGA PALVEK.EGA PALVEC.EGA PALVEK.DOC; do
    [ -z "$(find "$source_tree" -name "$painted")" ] || fail "$tarball holds the painted $painted"
done
cmp -s "$tarball" "palvek_$version.orig.tar.gz" || fail "the Debian source's orig is not the tarball"
grep -q "^Version: $debian_version$" "palvek_$debian_version.dsc" || fail "the .dsc is not of $debian_version"

# The Debian package: the version in its name, its control, --version, the manual page and the
# metadata; the licence in its copyright file.
[ "${debian_version%-*}" = "$version" ] || fail "$deb is of version $debian_version, not $version-N"
package=$(scratch_dir deb)
dpkg-deb -x "$deb" "$package" || fail "dpkg-deb -x $deb failed"
[ "$("$package/usr/games/palvek" --version)" = "PALVEK $version" ] ||
    fail "$deb: palvek --version says '$("$package/usr/games/palvek" --version)'"
gzip -dc "$package/usr/share/man/man6/palvek.6.gz" | grep -q "^\.TH PALVEK 6 [-0-9]* \"PALVEK $version\"" ||
    fail "$deb: the manual page is not of $version"
grep -m1 '<release ' "$package/usr/share/metainfo/org.palvek.palvek.metainfo.xml" |
    grep -q "version=\"$version\"" || fail "$deb: the metadata's newest release is not $version"
grep -q '^License: GPL-2+$' "$package/usr/share/doc/palvek/copyright" || fail "$deb: no GPL-2+ in its copyright"
while IFS= read -r file; do
    gzip_clean "$file"
done < <(find "$package" -name '*.gz')
while IFS= read -r file; do
    png_clean "$file"
done < <(find "$package" -name '*.png')

# The web bundle: one folder with the page, the game, its data and the licence.
web=$(scratch_dir web)
tar_clean "$name-web.tar.gz" sorted
tar -C "$web" -xzf "$name-web.tar.gz"
[ "$(ls "$web")" = "$name-web" ] || fail "$name-web.tar.gz holds $(ls "$web"), not one folder $name-web"
for file in index.html palvek.js palvek.wasm palvek.data service_worker.js; do
    [ -s "$web/$name-web/$file" ] || fail "$name-web.tar.gz holds no $file"
done
grep -q ">PALVEK $version</a>" "$web/$name-web/index.html" ||
    fail "$name-web.tar.gz: the page does not show PALVEK $version"
cmp -s "$web/$name-web/COPYING" /usr/share/common-licenses/GPL-2 || fail "$name-web.tar.gz: no COPYING"
while IFS= read -r file; do
    png_clean "$file"
done < <(find "$web" -name '*.png')

# The Windows zip: one folder with the program, named for the version, and the licence.
zip="$name-windows-x64.zip"
if [ -e "$zip" ]; then
    windows=$(scratch_dir windows)
    unzip -q "$zip" -d "$windows" || fail "$zip does not unpack"
    [ -s "$windows/PALVEK/palvek.exe" ] || fail "$zip holds no PALVEK/palvek.exe"
    [ -s "$windows/PALVEK/COPYING.txt" ] || fail "$zip holds no PALVEK/COPYING.txt"
    strings -el "$windows/PALVEK/palvek.exe" | grep -q -F "$version" || fail "$zip: palvek.exe is not of $version"
fi
exit 0
