#!/usr/bin/env bash
# Makes a release of one commit in build-release/dist/ (the tree's own dist/ holds the sources
# of the packaging, so the release goes beside the other build folders):
#
#   palvek-VERSION.tar.gz               the source tarball (git archive; the painted data files
#                                       are left to the build, the Debian packaging to its
#                                       source package)
#   palvek_VERSION-N_ARCH.deb           the Debian package
#   palvek_VERSION-N.dsc, palvek_VERSION-N.debian.tar.xz, palvek_VERSION.orig.tar.gz
#                                       the Debian source package (its orig is the tarball)
#   palvek-VERSION-web.tar.gz           the page: everything a static web server needs
#   palvek-VERSION-windows-x64.zip      the Windows program, where the Windows build can be made
#   SHA256SUMS
#
# Everything is built from the source tarball unpacked in build-release/work/, never from the
# working tree, and dated by the commit (SOURCE_DATE_EPOCH), so that the same commit gives the
# same bytes wherever and whenever it is built (tools/reproducible.sh checks that).
#
#   tools/release.sh [--out DIR] [REF]
#
# REF: what to release; by default the tag vVERSION of the version in HEAD's CMakeLists.txt
# when there is one, else HEAD. --out DIR: where work/ and dist/ go (default build-release/).
# JOBS in the environment: build jobs (default the number of cores).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/build-release"
ref=""
usage() {
    echo "usage: tools/release.sh [--out DIR] [REF]" >&2
    exit 64
}
while [ $# -gt 0 ]; do
    case "$1" in
        --out)
            [ $# -ge 2 ] || usage
            out=$2
            shift 2
            ;;
        -*) usage ;;
        *)
            [ -z "$ref" ] || usage
            ref=$1
            shift
            ;;
    esac
done
jobs="${JOBS:-$(nproc)}"
say() { echo "release: $*" >&2; }
die() {
    say "$*"
    exit 1
}
step_start=$SECONDS
timed() {
    say "$1 ($((SECONDS - step_start)) s)"
    step_start=$SECONDS
}

git_top() { git -C "$top" "$@"; }
version_of() {
    git_top show "$1:CMakeLists.txt" | sed -n 's/^project(palvek VERSION \([0-9][0-9.]*\) .*/\1/p'
}
if [ -z "$ref" ]; then
    ref=HEAD
    git_top rev-parse -q --verify "refs/tags/v$(version_of HEAD)" >/dev/null && ref="v$(version_of HEAD)"
fi
commit=$(git_top rev-parse --verify "$ref^{commit}") || die "no commit $ref"
version=$(version_of "$commit")
[ -n "$version" ] || die "$ref: CMakeLists.txt's project() gives no version"
[ -z "$(git_top status --porcelain --untracked-files=no)" ] ||
    say "the working tree has changes that are not committed; they are not in the release"
SOURCE_DATE_EPOCH=$(git_top log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
say "PALVEK $version from $ref ($(git_top rev-parse --short "$commit")), dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"

mkdir -p "$out"
out=$(cd "$out" && pwd)
work="$out/work"
dist="$out/dist"
[ ! "$dist" -ef "$top/dist" ] || die "--out $out would put the release in place of the tree's own dist/"
rm -rf "$work" "$dist"
mkdir -p "$work" "$dist"
name="palvek-$version"
source_dir="$work/$name"

# Archives the same bytes from the same files: in name order, owned by root, every entry dated
# to the commit, files 0644 and directories and programs 0755 whatever the umask.
pack() {
    local archive=$1 dir=$2 folder=$3
    tar -C "$dir" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        --mode=u=rwX,go=rX --format=gnu -cf - "$folder" | gzip -9n >"$archive"
}

# The source tarball, 0644 and 0755 as git keeps the files, whatever the user's tar.umask.
git_top -c tar.umask=0022 archive --format=tar --prefix="$name/" "$commit" -- . ':(exclude)debian' |
    gzip -9n >"$dist/$name.tar.gz"
tar -C "$work" -xzf "$dist/$name.tar.gz"
timed "the source tarball $name.tar.gz"

# The Debian source and binary packages, built from the tarball with the packaging beside it.
command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null ||
    die "dpkg-buildpackage or debhelper is not installed (tools/packages.sh installs them)"
cp "$dist/$name.tar.gz" "$work/palvek_$version.orig.tar.gz"
git_top archive --format=tar "$commit" debian | tar -C "$source_dir" -xf -
debian_version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
[ "${debian_version%-*}" = "$version" ] ||
    die "debian/changelog's newest entry is for $debian_version, not for $version-N"
arch=$(dpkg --print-architecture)
(cd "$source_dir" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc) \
    >"$work/debian.log" 2>&1 || die "dpkg-buildpackage failed: $(tail -15 "$work/debian.log")"
# The package's build paints the artwork natively; the page and the Windows program, built
# for machines that cannot run their own painter here, take its painted files as they are
# (debhelper builds in obj-<the host's GNU type>) instead of each building the painter again.
host_build="$source_dir/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)"
[ -e "$host_build/data/PALVEK.VGA" ] || die "the Debian build left no painted data files in $host_build"
for file in "palvek_${debian_version}_$arch.deb" "palvek_$debian_version.dsc" \
    "palvek_$debian_version.debian.tar.xz" "palvek_$version.orig.tar.gz"; do
    cp "$work/$file" "$dist/$file"
done
timed "the Debian packages palvek_$debian_version"

# The page, built by emscripten from the tarball; the build puts the licence beside it.
command -v emcmake >/dev/null || die "emscripten is not installed (tools/packages.sh installs it)"
emcmake cmake -S "$source_dir" -B "$work/web" -DCMAKE_BUILD_TYPE=Release \
    -DPALVEK_HOST_BUILD="$host_build" >"$work/web.log" 2>&1 &&
    cmake --build "$work/web" --parallel "$jobs" >>"$work/web.log" 2>&1 ||
    die "the web build failed: $(tail -15 "$work/web.log")"
mkdir -p "$work/web-bundle"
cp -r "$work/web/web" "$work/web-bundle/$name-web"
pack "$dist/$name-web.tar.gz" "$work/web-bundle" "$name-web"
timed "the web bundle $name-web.tar.gz"

# The Windows program, where this source has a Windows build and the cross-compiler is there.
windows_zip="$name-windows-x64.zip"
if [ ! -e "$source_dir/cmake/windows.cmake" ]; then
    say "no Windows zip: this source has no Windows build"
elif ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    say "no Windows zip: the mingw-w64 cross-compiler is not installed (PALVEK_WINDOWS_PACKAGES)"
else
    "$source_dir/tools/windows_deps.sh" >"$work/windows.log" 2>&1 &&
        cmake -S "$source_dir" -B "$work/windows" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
            -DPALVEK_TESTS=OFF -DPALVEK_BENCH=OFF -DPALVEK_HOST_BUILD="$host_build" \
            >>"$work/windows.log" 2>&1 &&
        cmake --build "$work/windows" --parallel "$jobs" >>"$work/windows.log" 2>&1 ||
        die "the Windows build failed: $(tail -15 "$work/windows.log")"
    cp "$work/windows/$windows_zip" "$dist/$windows_zip"
    timed "the Windows zip $windows_zip"
fi

(cd "$dist" && export LC_ALL=C && sums=$(sha256sum -- *) && echo "$sums" >SHA256SUMS)
chmod 0644 "$dist"/*
say "done: $dist"
(cd "$dist" && LC_ALL=C ls -l | tail -n +2 >&2)
