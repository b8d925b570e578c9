#!/bin/bash
# The Debian source and binary packages of a release's dist/: lintian finds neither error nor
# warning in them, the source package unpacks to the source tarball with debian/ beside it,
# the package installs the same files as the CPack package of the build directory, and, as
# install_package does, it is installed with apt-get, played and purged (common.sh).
# usage: debian.sh DIST_DIR BUILD_DIR
set -u
source "$(dirname "$0")/../install/common.sh"
[ -d "$1" ] || skip "no release was made (release_reproducible was skipped)"
dist=$(realpath "$1")
build=$(realpath "$2")
need lintian dpkg-source dpkg-deb cpack

arch=$(dpkg --print-architecture)
deb=$(ls "$dist"/palvek_*_"$arch".deb)
dsc=$(ls "$dist"/palvek_*.dsc)
# The first upload of a package to Debian closes the bug that announces it (ITP); until the
# game is uploaded there is none to close.
lintian_clean --suppress-tags initial-upload-closes-no-bugs "$dsc" "$deb"

# The source package: the tarball's tree and the packaging, nothing else (.pc is where
# dpkg-source notes the patches it applied: none). The tarball carries no debian/ (lintian's
# no-debian-changes): dpkg-buildpackage builds it unpacked with the packaging put beside it.
dpkg-source -x "$dsc" "$scratch/source" >"$scratch/unpack.log" 2>&1 ||
    fail "dpkg-source -x failed: $(tail -3 "$scratch/unpack.log")"
[ -x "$scratch/source/debian/rules" ] || fail "the source package has no debian/rules"
mkdir "$scratch/tarball"
tar -C "$scratch/tarball" -xzf "$(ls "$dist"/palvek_*.orig.tar.gz)"
report=$(diff -r -x debian -x .pc "$scratch/tarball"/palvek-* "$scratch/source" 2>&1) ||
    fail "the source package is not the tarball and debian/: $report"

# The same files, with the same modes, as the quick package made by CPack; only Debian's own
# changelog of the packaging is the Debian package's alone.
cpack --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -5 "$scratch/cpack.log")"
files() {
    dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $1, $6 }' | grep -v changelog.Debian.gz | LC_ALL=C sort -k2
}
report=$(diff <(files "$(ls "$scratch"/cpack/palvek_*.deb)") <(files "$deb")) ||
    fail "the CPack package and the Debian package hold other files: $report"
# And the same bytes, but for the program and its module, which each build compiles with its
# own flags: the data files, the guide, the manual page, the menu entry, icons and metadata,
# the changelog and the copyright.
dpkg-deb -x "$(ls "$scratch"/cpack/palvek_*.deb)" "$scratch/cpack-files"
dpkg-deb -x "$deb" "$scratch/debian-files"
while IFS= read -r file; do
    [ "$(head -c4 "$scratch/cpack-files/$file" | od -An -c | tr -d ' ')" = 177ELF ] && continue
    cmp -s "$scratch/cpack-files/$file" "$scratch/debian-files/$file" ||
        fail "the CPack package and the Debian package hold another $file"
done < <(cd "$scratch/cpack-files" && find . -type f)
for field in Package Section Priority Description; do
    [ "$(dpkg-deb -f "$(ls "$scratch"/cpack/palvek_*.deb)" "$field")" = "$(dpkg-deb -f "$deb" "$field")" ] ||
        fail "the CPack package and the Debian package differ in their $field"
done

installs_for_real || exit 0
install_play_purge "$deb"
exit 0
