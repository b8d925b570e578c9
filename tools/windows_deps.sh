#!/usr/bin/env bash
# Builds the libraries the Windows program needs, zlib, libpng and SDL2, for 64-bit Windows
# from Debian's source packages of the versions the Linux build uses, once, into a cache
# outside the clone, and prints the prefix that cmake/mingw-w64-x86_64.cmake looks in. Later
# runs find each library's stamp and are done in a moment; two runs at once take turns on the
# cache's lock.
#
#   tools/windows_deps.sh
#
# Environment:
#   PALVEK_WINDOWS_DEPS  the cache (default: ${XDG_CACHE_HOME:-$HOME/.cache}/palvek/windows-x64)
#   JOBS                 compile jobs (default: the number of cores)
#
# zlib and libpng are built static, so the program carries them; SDL2 is built as SDL2.dll
# with its import library, so that only a run with a window loads it. apt finds the sources
# through a deb-src entry the script writes for the suites the system already uses,
# /etc/apt/sources.list.d/palvek-src.sources (as root, or through sudo). GoogleTest, for the
# tests of the Windows program, is built static from the sources Debian's package googletest
# installs in /usr/src/googletest.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
source "$top/tools/packages.sh"

cache="${PALVEK_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/palvek/windows-x64}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"  # the builds and the toolchain file run elsewhere
prefix="$cache/prefix"
toolchain="$top/cmake/mingw-w64-x86_64.cmake"
triple=x86_64-w64-mingw32
jobs="${JOBS:-$(nproc)}"
sources_file=/etc/apt/sources.list.d/palvek-src.sources
# Raise it when a library's build options change, so that the cache builds it again.
recipe=1

# Each library: the Debian package whose version the Linux build uses, and its source package,
# in the order they are built (libpng needs zlib).
libraries=(zlib libpng sdl2 googletest)
declare -A dev_package=([zlib]=zlib1g-dev [libpng]=libpng-dev [sdl2]=libsdl2-dev
    [googletest]=googletest)
declare -A source_package=([zlib]=zlib [libpng]=libpng1.6 [sdl2]=libsdl2 [googletest]=googletest)
# Built from what the package installs, not from a source package.
googletest_sources=/usr/src/googletest

log() { echo "PALVEK Windows libraries: $*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        log "please run as root: $*"
        return 1
    fi
}

# The source version of each library the Linux build compiles against: the one apt installs
# (on a machine that is behind, the installed one's source may be gone from the archive), else
# the installed one. Sets linux_version[library].
declare -A linux_version=()
read_linux_versions() {
    local library package version
    while read -r package version; do
        for library in "${libraries[@]}"; do
            [ "${dev_package[$library]}" = "$package" ] && linux_version[$library]="$version"
        done
    done < <(apt-cache show --no-all-versions "${dev_package[@]}" 2>/dev/null | awk '
        /^Package:/ { package = $2; source = "" }
        /^Source: .*\(.*\)$/ { source = $3; gsub(/[()]/, "", source) }
        /^Version:/ { print package, (source != "" ? source : $2) }')
    for library in "${libraries[@]}"; do
        if [ -z "${linux_version[$library]:-}" ]; then
            version="$(dpkg-query -W -f='${source:Version}' "${dev_package[$library]}" 2>/dev/null || true)"
            [ -n "$version" ] || return 1
            linux_version[$library]="$version"
        fi
    done
}
if ! read_linux_versions; then
    # A fresh machine whose package lists were never read.
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    read_linux_versions || { log "apt knows no version of ${dev_package[*]}"; exit 1; }
fi
# GoogleTest's sources are the installed package's.
install_missing_packages googletest
linux_version[googletest]="$(dpkg-query -W -f='${Version}' googletest)"

# What the stamp of a library starts with once it is built: its version, the recipe, and the
# stamps of what it was built against.
declare -A wanted=()
for library in "${libraries[@]}"; do
    wanted[$library]="${source_package[$library]} ${linux_version[$library]} recipe $recipe"
done
wanted[libpng]+=" on ${wanted[zlib]}"

stamp_is_current() { [ "$(head -n 1 "$cache/stamps/$1" 2>/dev/null)" = "${wanted[$1]}" ]; }

# A deb-src stanza for every deb entry of the system's own suites (deb822 files and one-line
# lists alike), with the same URIs, suites, components and key.
source_entries() {
    local codename
    codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    echo "# Debian's source packages, for PALVEK's tools/windows_deps.sh."
    for file in /etc/apt/sources.list.d/*.sources; do
        if [ ! -e "$file" ] || [ "$file" = "$sources_file" ]; then
            continue
        fi
        awk -v codename="$codename" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && suites ~ ("(^| )" codename "([- ]|$)"))
                    printf "\nTypes: deb-src\n%s", body
                types = ""; enabled = ""; suites = ""; body = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types); next }
            /^Enabled:/ { enabled = tolower($2); next }
            /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
            { body = body $0 "\n" }
            END { flush() }' "$file"
    done
    { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
        awk -v codename="$codename" '
            $1 != "deb" { next }
            {
                key = ""; i = 2
                if ($2 ~ /^\[/) {
                    for (; i <= NF; i++) {
                        if (match($i, /signed-by=[^] ]*/))
                            key = substr($i, RSTART + 10, RLENGTH - 10)
                        if ($i ~ /\]$/) { i++; break }
                    }
                }
                if ($(i + 1) !~ ("^" codename "([-/]|$)")) next
                printf "\nTypes: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
                for (j = i + 2; j <= NF; j++) printf " %s", $j
                printf "\n"
                if (key != "") printf "Signed-By: %s\n", key
            }'
}

# Makes sure apt knows the source packages: writes the sources file when it would say
# something new, and reads the source indexes of that file alone. A system whose own entries
# already bring the sources gets no second entry for them, which apt would warn about.
prepare_apt_sources() {
    local entries
    if [ ! -e "$sources_file" ] &&
        [ -n "$(apt-cache showsrc --only-source "${source_package[sdl2]}" 2>/dev/null)" ]; then
        return 0
    fi
    entries="$(source_entries)"
    if ! grep -q '^Types: deb-src' <<<"$entries"; then
        log "found no deb entry of this system's suites to take source packages from"
        return 1
    fi
    if [ "$(cat "$sources_file" 2>/dev/null)" != "$entries" ]; then
        log "writing $sources_file"
        # Renamed into place, so that apt never reads half of it.
        as_root tee "$sources_file.new" <<<"$entries" >/dev/null
        as_root mv -f "$sources_file.new" "$sources_file"
    fi
    log "reading the source indexes"
    as_root apt-get update -qq -o DPkg::Lock::Timeout=300 -o Dir::Etc::sourcelist="$sources_file" \
        -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0
}

# The source versions to build a library from, best first: the one the Linux build uses, then
# other Debian revisions of the same upstream version (a mirror may serve the security
# archive's binaries but not its sources).
source_versions() {
    local package="$1" version="$2"
    echo "$version"
    apt-cache showsrc --only-source "$package" 2>/dev/null | sed -n 's/^Version: //p' |
        sort -u -r -V | while read -r other; do
            if [ "$other" != "$version" ] && [ "${other%-*}" = "${version%-*}" ]; then
                echo "$other"
            fi
        done
}

# Fetches and unpacks the source package of a library, with Debian's patches applied, into
# the given folder; sets source_dir and source_version.
fetch_source() {
    local library="$1" fetch="$2" package="${source_package[$1]}" version
    if [ "$library" = googletest ]; then
        rm -rf "$fetch"
        mkdir -p "$fetch"
        cp -a "$googletest_sources" "$fetch/googletest"
        source_dir="$fetch/googletest"
        source_version="${linux_version[googletest]}"
        return 0
    fi
    for version in $(source_versions "$package" "${linux_version[$library]}"); do
        rm -rf "$fetch"
        mkdir -p "$fetch"
        log "fetching $package $version"
        if (cd "$fetch" && apt-get source -qq --only-source "$package=$version" >fetch.log 2>&1); then
            source_dir="$(find "$fetch" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
            source_version="$version"
            return 0
        fi
        log "could not fetch $package $version: $(grep -m 1 '^E:' "$fetch/fetch.log")"
    done
    log "could not fetch any source of $package"
    return 1
}

# Takes away what the last build of a library installed, so that no old file stays behind.
remove_installed() {
    local manifest="$cache/stamps/$1.files"
    [ -e "$manifest" ] || return 0
    (cd "$prefix" && xargs -d '\n' rm -f <"$manifest")
    rm -f "$manifest"
}

# Runs a build step with its output in the library's log, which is shown when the step fails.
step() {
    "$@" >>"$log_file" 2>&1 || {
        tail -n 30 "$log_file" >&2
        log "building $library failed; the whole log: $log_file"
        return 1
    }
}

cmake_build() {
    local source="$1"
    shift
    step cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DPALVEK_WINDOWS_DEPS="$cache" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    step cmake --build "$build" -j"$jobs"
    DESTDIR="$stage" step cmake --install "$build" --strip
}

# zlib's CMake build makes the DLL as well, from a resource file Debian's source leaves out;
# its own configure makes the static library alone.
build_zlib() {
    mkdir -p "$build"
    (cd "$build" && CHOST="$triple" CC="$triple-gcc-posix" AR="$triple-ar" \
        RANLIB="$triple-ranlib" step "$1/configure" --static --prefix="$prefix")
    step make -C "$build" -j"$jobs" libz.a
    step make -C "$build" install DESTDIR="$stage"
}

build_libpng() {
    cmake_build "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
}

build_googletest() {
    cmake_build "$1" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
}

build_sdl2() {
    cmake_build "$1" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
}

# Fetches a library's source, builds it, installs it into a staging folder and moves what it
# installed into the prefix, keeping the list of its files; then writes its stamp.
build_library() {
    local library="$1" work="$cache/build/$1"
    local fetch="$work/src" build="$work/build" stage="$work/stage" log_file="$work.log"
    rm -f "$cache/stamps/$library"
    remove_installed "$library"
    rm -rf "$work" "$log_file"
    fetch_source "$library" "$fetch"
    log "building $library from ${source_package[$library]} $source_version"
    local start=$SECONDS
    "build_$library" "$source_dir"
    (cd "$stage$prefix" && find . ! -type d) >"$cache/stamps/$library.files"
    mkdir -p "$prefix"
    cp -a "$stage$prefix/." "$prefix/"
    rm -rf "$work"
    printf '%s\nbuilt from %s\n' "${wanted[$library]}" "$source_version" >"$cache/stamps/$library"
    log "built $library in $((SECONDS - start)) s"
}

all_current=true
for library in "${libraries[@]}"; do
    stamp_is_current "$library" || all_current=false
done
if ! $all_current; then
    install_missing_packages cmake make "${PALVEK_WINDOWS_PACKAGES[@]}"
    mkdir -p "$cache/stamps" "$cache/build"
    exec 9>"$cache/lock"
    if ! flock -n 9; then
        log "waiting for another run to finish with $cache"
        flock 9
    fi
    sources_ready=false
    for library in "${libraries[@]}"; do
        stamp_is_current "$library" && continue
        if [ "$library" != googletest ] && ! $sources_ready; then
            prepare_apt_sources
            sources_ready=true
        fi
        build_library "$library"
    done
fi
echo "$prefix"
