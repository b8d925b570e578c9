#!/usr/bin/env bash
# Makes the release twice and checks that both give the same bytes. The second build differs
# from the first wherever a careless build would let it show: another directory (deeper, other
# names), later, another umask, time zone and locale, another number of build jobs (and of
# processors, where there are four or more), and another host name where a UTS namespace can be
# had; both take SOURCE_DATE_EPOCH from the commit (tools/release.sh). On a difference it names
# the first file that differs, inside the package where the package's files differ.
#
#   tools/reproducible.sh [--out DIR] [REF]
#
# DIR (default build-reproducible/) gets one/ and a deeper second/; the first build's dist/ is
# kept in DIR/one/dist. Exit code 0 when every artefact is the same, 1 otherwise.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
out="$top/build-reproducible"
release_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --out)
            [ $# -ge 2 ] || { echo "usage: tools/reproducible.sh [--out DIR] [REF]" >&2; exit 64; }
            out=$2
            shift 2
            ;;
        *)
            release_args+=("$1")
            shift
            ;;
    esac
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
say() { echo "reproducible: $*" >&2; }
cores=$(nproc)

one="$out/one"
two="$out/second/a path/of other names"
rm -rf "$one" "$out/second"
mkdir -p "$one" "$two"

start=$SECONDS
(umask 0022 && TZ=UTC LC_ALL=C.UTF-8 JOBS=$cores \
    "$top/tools/release.sh" --out "$one" "${release_args[@]}") || exit 1
say "the first build took $((SECONDS - start)) s"

# The second build: on half the processors where there are four or more, and one job more than
# it has processors, so that the jobs run in another order.
# The processors this script may use, one a line (from a list such as 0-3,8,10-11).
allowed_processors() {
    local range
    for range in $(sed -n 's/^Cpus_allowed_list:\s*//p' /proc/self/status | tr ',' ' '); do
        seq "${range%-*}" "${range#*-}"
    done
}
processors=$cores
[ "$cores" -lt 4 ] || processors=$((cores / 2))
second=(env TZ=Pacific/Kiritimati LC_ALL=C JOBS=$((processors + 1)))
if [ "$processors" != "$cores" ]; then
    second=(taskset -c "$(allowed_processors | head -n "$processors" | paste -sd,)" "${second[@]}")
fi
if [ "$(id -u)" = 0 ] && unshare --uts true 2>/dev/null; then
    second=(unshare --uts sh -c 'hostname palvek-second-build && exec "$@"' sh "${second[@]}")
fi
start=$SECONDS
(umask 0077 && "${second[@]}" "$top/tools/release.sh" --out "$two" "${release_args[@]}") || exit 1
say "the second build took $((SECONDS - start)) s"

# The first file, in name order, that is not the same in both trees (missing from either side
# or of other bytes, mode or link target), a package's files before its control files, whose
# checksums follow them; nothing when the trees are the same.
exists() { [ -e "$1" ] || [ -L "$1" ]; }
first_difference() {
    local a=$1 b=$2 path
    while IFS= read -r path; do
        if ! exists "$a/$path" || ! exists "$b/$path"; then
            echo "$path (in one build only)"
            return
        elif [ "$(stat -c %A "$a/$path")" != "$(stat -c %A "$b/$path")" ]; then
            echo "$path (its mode)"
            return
        elif [ -L "$a/$path" ]; then
            [ "$(readlink "$a/$path")" = "$(readlink "$b/$path")" ] || { echo "$path (its link)"; return; }
        elif [ -f "$a/$path" ] && ! cmp -s "$a/$path" "$b/$path"; then
            echo "$path"
            return
        fi
    done < <( ( (cd "$a" && find . -mindepth 1) && (cd "$b" && find . -mindepth 1)) |
        LC_ALL=C sort -u | awk '/^\.\/DEBIAN/ { control[n++] = $0; next } { print }
                                END { for (i = 0; i < n; i++) print control[i] }')
}
# Unpacks an artefact to look inside: a package's control and files, an archive's files.
unpack() {
    local file=$1 dir=$2
    mkdir -p "$dir"
    case "$file" in
        *.deb) dpkg-deb -R "$file" "$dir" ;;
        *.tar.gz | *.tar.xz) tar -C "$dir" -xf "$file" ;;
        *.zip) unzip -q "$file" -d "$dir" ;;
        *) return 1 ;;
    esac
}

# An archive's entries as its index holds them, one a line, each ending in its name: mode,
# owner, size and time; a package's files, then its control files.
entries() {
    local file=$1
    case "$file" in
        *.deb)
            dpkg-deb --fsys-tarfile "$file" | TZ=UTC tar --numeric-owner --full-time -tvf -
            dpkg-deb --ctrl-tarfile "$file" | TZ=UTC tar --numeric-owner --full-time -tvf -
            ;;
        *.tar.gz | *.tar.xz) TZ=UTC tar --numeric-owner --full-time -tvf "$file" ;;
        *.zip) TZ=UTC zipinfo -T -l "$file" | sed '1,2d;$d' ;;  # without its path and totals
    esac
}
# The name of the first entry whose line in the index differs, or nothing.
first_entry_difference() {
    { diff <(entries "$1") <(entries "$2") || true; } | sed -n 's/^< //p' | head -n 1 | awk '{ print $NF }'
}

differs=""
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
while IFS= read -r file; do
    if ! [ -e "$one/dist/$file" ] || ! [ -e "$two/dist/$file" ]; then
        differs="$file, made by one build only"
        break
    fi
    cmp -s "$one/dist/$file" "$two/dist/$file" && continue
    differs=$file
    if unpack "$one/dist/$file" "$scratch/one" 2>/dev/null && unpack "$two/dist/$file" "$scratch/two"; then
        inside=$(cd "$scratch" && first_difference one two)
        entry=$(first_entry_difference "$one/dist/$file" "$two/dist/$file")
        if [ -n "$inside" ]; then
            differs="$file, first in ${inside#./}"
        elif [ -n "$entry" ]; then
            differs="$file, first at the entry of $entry: its mode, owner, time or place in the archive"
        else
            differs="$file, in the archive itself: its files and their entries are the same, its compression not"
        fi
    fi
    break
done < <( (ls "$one/dist" && ls "$two/dist") | LC_ALL=C sort -u | grep -vx SHA256SUMS; echo SHA256SUMS)

if [ -n "$differs" ]; then
    say "the two builds differ: $differs"
    command -v diffoscope >/dev/null &&
        say "diffoscope \"$one/dist/${differs%%,*}\" \"$two/dist/${differs%%,*}\" shows how"
    exit 1
fi
say "$(ls "$one/dist" | wc -l) files the same in both builds: $(ls "$one/dist" | tr '\n' ' ')"
