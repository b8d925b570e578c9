#!/bin/bash
# The installed menu entry, software-centre metadata and manual page pass their validators,
# and the manual page names every option the program knows.
# usage: metadata.sh BUILD_DIR
set -u
source "$(dirname "$0")/common.sh"
build=$(realpath "$1")
need desktop-file-validate appstreamcli man groff

root="$scratch/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -3 "$scratch/install.log")"
share="$root/usr/share"

desktop="$share/applications/palvek.desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Exec=palvek' "$desktop" || fail "the menu entry does not start palvek"
grep -qx 'Icon=palvek' "$desktop" || fail "the menu entry does not show the palvek icon"
grep -qx 'Categories=Game;BlocksGame;' "$desktop" || fail "the menu entry is not a blocks game"

metainfo="$share/metainfo/org.palvek.palvek.metainfo.xml"
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    fail "appstreamcli validate: $report"
grep -q '^[EWIP]:' <<<"$report" && fail "appstreamcli validate: $report"
grep -q '<launchable type="desktop-id">palvek.desktop</launchable>' "$metainfo" ||
    fail "the metadata does not name the menu entry"
grep -q '<project_license>GPL-2.0-or-later</project_license>' "$metainfo" ||
    fail "the metadata does not give the game's licence, GPL-2.0-or-later"

# The manual page renders without a warning, from groff or from man.
page="$share/man/man6/palvek.6.gz"
report=$(gzip -dc "$page" | groff -man -ww -z -Tutf8 2>&1)
[ -z "$report" ] || fail "groff warns about the manual page: $report"
report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >"$scratch/page.txt")
[ -z "$report" ] || fail "man warns about the manual page: $report"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS CONTROLS "KEY SCRIPTS" FILES ENVIRONMENT \
    "EXIT STATUS"; do
    grep -qx "$heading" "$scratch/page.txt" || fail "the manual page has no $heading section"
done

# Every option of the program's own usage text is in the manual page, and every exit code
# of the program's contract.
options=$("$root/usr/games/palvek" --help | grep -o -- '^  --[a-z-]*' | tr -d ' ')
[ -n "$options" ] || fail "palvek --help lists no options"
section() {
    sed -n "/^$1\$/,/^[A-Z]/p" "$scratch/page.txt"
}
for option in $options; do
    section OPTIONS | grep -q -- "^       $option\b" || fail "the manual page lacks $option"
done
for code in 0 2 5 100 101 203 64 74 125 128+n; do
    section "EXIT STATUS" | grep -q "^       $code\b" ||
        fail "the manual page lacks exit code $code"
done
exit 0
