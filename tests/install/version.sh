#!/bin/bash
# The version is written once, in the top CMakeLists.txt's project(): the program, the manual
# page, the software-centre metadata, the changelog, the Debian changelog and the package all
# give that one (and the page, where the build makes it), and the manual page and the
# metadata the date of its changelog entry. The
# metadata lists every release of the changelog, with what it brought.
# usage: version.sh BUILD_DIR SOURCE_DIR
set -u
source "$(dirname "$0")/common.sh"
build=$(realpath "$1")
source=$(realpath "$2")

version=$(sed -n 's/^project(palvek VERSION \([0-9][0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
[ -n "$version" ] || fail "CMakeLists.txt's project() gives no version"
# The newest entry of a changelog in Debian's form: its version, and its date as YYYY-MM-DD.
newest_version() {
    sed -n '1s/^palvek (\([^)]*\)) .*/\1/p' "$1"
}
newest_date() {
    date -u -d "$(sed -n '0,/^ -- /s/^ -- .*>  //p' "$1")" +%F
}
[ "$(newest_version "$source/dist/changelog")" = "$version" ] ||
    fail "dist/changelog's newest entry is not for $version"
# The release's source tarball leaves the Debian packaging to the Debian source package.
if [ -e "$source/debian/changelog" ]; then
    debian_version=$(newest_version "$source/debian/changelog")
    [ "${debian_version%-*}" = "$version" ] ||
        fail "debian/changelog's newest entry is for $debian_version, not for $version-N"
fi
date=$(newest_date "$source/dist/changelog")

[ "$("$build/palvek" --version)" = "PALVEK $version" ] ||
    fail "palvek --version says '$("$build/palvek" --version)', not 'PALVEK $version'"
grep -qx "set(CPACK_PACKAGE_VERSION \"$version\")" "$build/CPackConfig.cmake" ||
    fail "the CPack package is not of version $version"

# The page the build makes where emscripten is installed shows the version.
page="$build/web-page/web/index.html"
if [ -e "$page" ]; then
    grep -q ">PALVEK $version</a>" "$page" || fail "the page does not show PALVEK $version"
fi

root="$scratch/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -3 "$scratch/install.log")"
heading=$(gzip -dc "$root/usr/share/man/man6/palvek.6.gz" | grep '^\.TH')
[ "$heading" = ".TH PALVEK 6 $date \"PALVEK $version\" \"Games\"" ] ||
    fail "the manual page's heading is '$heading', not of $version and $date"
metainfo="$root/usr/share/metainfo/org.palvek.palvek.metainfo.xml"
newest=$(grep -m1 '<release ' "$metainfo")
[[ "$newest" == *"<release version=\"$version\" date=\"$date\">"* ]] ||
    fail "the metadata's newest release is '$newest', not $version of $date"
[ "$(grep -c '<release ' "$metainfo")" = "$(grep -c '^palvek (' "$source/dist/changelog")" ] ||
    fail "the metadata does not list every release of the changelog"

# The changelog read by the build: every entry a release, its items escaped for XML, the
# characters a CMake list treats as its own kept; an entry for another version than
# project()'s is refused with the reason.
cat >"$scratch/changelog" <<'EOF'
palvek (2.1.0) unstable; urgency=medium

  * Rows of sixteen [all alike] pay 5,000; the stack holds three.
  * Sound & pictures: <EGA> as before, a path C:\GAMES\
    kept whole.

 -- PALVEK developers <developers@palvek.org>  Fri, 5 Mar 2027 10:00:00 +0100

palvek (2.0.0) unstable; urgency=low

  * Second.

 -- PALVEK developers <developers@palvek.org>  Mon, 01 Feb 2027 07:00:00 +0000
EOF
cat >"$scratch/read.cmake" <<EOF
include($source/cmake/releases.cmake)
palvek_read_changelog(\${CHANGELOG})
file(WRITE \${OUT} "\${PALVEK_RELEASE_DATE}\n\${PALVEK_APPSTREAM_RELEASES}\n")
EOF
cat >"$scratch/expected" <<'EOF'
2027-03-05
<release version="2.1.0" date="2027-03-05">
      <description>
        <ul>
          <li>Rows of sixteen [all alike] pay 5,000; the stack holds three.</li>
          <li>Sound &amp; pictures: &lt;EGA&gt; as before, a path C:\GAMES\ kept whole.</li>
        </ul>
      </description>
    </release>
    <release version="2.0.0" date="2027-02-01">
      <description>
        <ul>
          <li>Second.</li>
        </ul>
      </description>
    </release>
EOF
cmake -DPROJECT_VERSION=2.1.0 -DCHANGELOG="$scratch/changelog" -DOUT="$scratch/read" \
    -P "$scratch/read.cmake" >"$scratch/read.log" 2>&1 ||
    fail "the changelog was not read: $(cat "$scratch/read.log")"
report=$(diff "$scratch/expected" "$scratch/read") || fail "the changelog was read wrong: $report"
cmake -DPROJECT_VERSION=2.2.0 -DCHANGELOG="$scratch/changelog" -DOUT="$scratch/read" \
    -P "$scratch/read.cmake" >"$scratch/read.log" 2>&1 &&
    fail "a changelog without an entry for the version was taken"
grep -q 'newest entry is for 2.1.0.*2.2.0' <<<"$(tr '\n' ' ' <"$scratch/read.log")" ||
    fail "a changelog without an entry for the version was refused without the reason"
exit 0
