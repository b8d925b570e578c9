#!/bin/bash
# tools/release.sh twice on a clean clone of the source's commit (tools/reproducible.sh): every
# artefact of the second build, made in another directory, later, with another umask, time
# zone, locale and number of jobs, must be the same bytes as the first's; on a difference the
# first file that differs is named. The first build's dist/ is kept in OUT_DIR/one/dist for
# the tests of the artefacts and of the Debian package.
# usage: reproducible.sh SOURCE_DIR OUT_DIR
set -u
source "$(dirname "$0")/../install/common.sh"
source_dir=$(realpath "$1")
out=$(realpath -m "$2")
need git dpkg-buildpackage dh lintian emcmake

rm -rf "$out"
mkdir -p "$out"
git clone --quiet "$source_dir" "$out/clone" || fail "git clone of $source_dir failed"
"$out/clone/tools/reproducible.sh" --out "$out" HEAD >"$out/reproducible.log" 2>&1 ||
    fail "$(grep -E '^(reproducible|release):' "$out/reproducible.log" | tail -3)"
grep '^reproducible:' "$out/reproducible.log"
exit 0
