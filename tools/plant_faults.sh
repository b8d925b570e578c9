#!/bin/bash
# Plants small faults a player would notice, one at a time, each in a scratch copy of the
# tree, builds it and runs the test suite against it; prints which faults the suite missed.
# A measure of the suite, not part of CI; the real-window tests are left out (no fault here is
# one of the window).
#   tools/plant_faults.sh [--ref REV] [--keep DIR] [--dry] [NAME ...]
# --ref REV  plants into the tree of a commit (say main) instead of the working tree
# --keep DIR copies the tree and builds in DIR and leaves both there, so that a second run
#            builds only what changed (the first build takes a few minutes)
# --dry      only checks that every fault still applies to the tree, builds nothing
# NAME ...   only the faults of these names (see the list below)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
ref=""
work=""
dry=false
while [ $# -gt 0 ]; do
    case "$1" in
        --ref) ref=$2; shift 2 ;;
        --keep) work=$2; shift 2 ;;
        --dry) dry=true; shift ;;
        --help|-h) sed -n '2,11p' "$0"; exit 0 ;;
        *) break ;;
    esac
done
only=("$@")

# name | file | perl substitution over the whole file (-0: patterns may span lines)
faults=$(cat <<'EOF'
text-question-shortened|screens/popup.cpp|s/"EXIT \(Y\/N\)\?"/"EXIT (Y\/N)"/
text-name-prompt-changed|screens/popup.cpp|s/"YOUR NAME:"/"YOUR NAME"/
text-options-heading-changed|screens/options_screen.cpp|s/"PALVEK OPTIONS"/"PALVEK OPTION"/
text-help-last-word-changed|screens/help.cpp|s/Menge Bonus-Punkte\."/Menge Bonuspunkte."/
text-topten-heading-changed|screens/top_ten.cpp|s/"PALVEK TOP 10"/"PALVEK TOP TEN"/
text-pause-changed|game/carrier.cpp|s/"GAME PAUSED"/"GAME PAUSE"/
text-cga-palette-line-changed|screens/options_screen.cpp|s/"F2   CHANGE COLORS"/"F2   CHANGE COLOURS"/
move-help-line-down|screens/help.cpp|s/\{kLeft, 0, 138, "in Erscheinung!"\}/{kLeft, 0, 139, "in Erscheinung!"}/
move-label-right|display/playfield.cpp|s/DrawLabel\(2, 147, "BONUS"\)/DrawLabel(3, 147, "BONUS")/
move-question-down|screens/popup.cpp|s/BoxY\(10\), "GAME OVER"/BoxY(11), "GAME OVER"/
move-topten-names-right|screens/top_ten.cpp|s/kNameX = 115;/kNameX = 116;/
move-help-line-right|screens/help.cpp|s/\{8, 12, 90,/{9, 12, 90,/
move-topten-scores-right|screens/top_ten.cpp|s/kScoreFromRight = 54;/kScoreFromRight = 53;/
move-credit-line-right|display/playfield.cpp|s/kCreditMargin = 4;/kCreditMargin = 3;/
move-typed-name-down|screens/popup.cpp|s/kNameTextY = 32;/kNameTextY = 33;/
move-cells-right|display/layout.h|s/kCellPitch \* scale \* column \+ 1;/kCellPitch * scale * column + 2;/
glyph-row-e|display/font.cpp|s/\{0x65, \{"\.\.\.\.\.", "\.###\.", "#\.\.##"/{0x65, {".....", ".###.", "#.###"/
glyph-row-unused-Q|display/font.cpp|s/\{0x51, \{"\.###\.", "#\.\.\.#", "#\.\.\.#", "#\.#\.#", "\.###\.", "\.\.\.\.#"/{0x51, {".###.", "#...#", "#...#", "#.#.#", ".###.", "...#."/
glyph-row-sharp-s|display/font.cpp|s/\{0xE1, \{"\.##\.\.", "#\.\.#\.", "###\.\."/{0xE1, {".##..", "#..#.", "##..."/
bgi-font-row-A|platform/machine/bgi_font.cpp|s/\{'A', \{"\.\.##\.\.\.\.",\n(\s*)"\.####\.\.\.",/{'A', {"..##....",\n$1".#####..",/
page-pad-park-fetches|platform/web/page_pad.js|s/key: KEY\.insert,/key: KEY.delete,/
page-typed-deletions-lost|platform/web/page_pad.js|s/for \(let i = same; i < before\.length; i\+\+\)/for (let i = before.length; i < before.length; i++)/
page-picture-half-wide|platform/web/palvek_page.js|s/Math\.floor\(box\.width \* ratio\)/Math.floor((box.width * ratio) \/ 2)/
page-continued-before-where-it-stood|platform/web/page_record.js|s/run\.record \+ "at " \+ run\.clock \+ "\\n"/run.record/
page-worker-forgets-the-game|platform/web/CMakeLists.txt|s/palvek\.js palvek\.wasm palvek\.data\)/palvek.js palvek.data)/
label-shadow-moved|display/text.cpp|s/VgaDrawText\(x \+ 1, y, text, kShadowColour\)/VgaDrawText(x + 2, y, text, kShadowColour)/
sound-click-ignores-switch|base/click.cpp|s/if \(soundOn\) \{/if (true) {/
sound-fall-tone-ignores-switch|game/drop.cpp|s/if \(soundOn\) \{\n(\s*)SpeakerTone\(FallTone\(y\)\);/if (true) {\n$1SpeakerTone(FallTone(y));/
sound-speed-up-ignores-switch|game/carrier.cpp|s/if \(soundOn\) \{\n(\s*)SpeakerTone\(kSpeedUpHz\);/if (true) {\n$1SpeakerTone(kSpeedUpHz);/
sound-speed-up-gone|game/carrier.cpp|s/\n\s*SpeakerTone\(kSpeedUpHz\);//
sound-stack-tones-ignore-switch|display/playfield.cpp|s/if \(soundOn\) \{\n(\s*)SpeakerTone\(kStackToneHz/if (true) {\n$1SpeakerTone(kStackToneHz/
sound-rumble-draws-when-silent|game/drop.cpp|s/if \(soundOn\) \{\n(\s*)SpeakerTone\(RandomBelow\(kRumbleSpread\) \+ kRumbleLowestHz\);\n(\s*)\}/const int32_t hz = RandomBelow(kRumbleSpread) + kRumbleLowestHz;\n$1if (soundOn) {\n$1    SpeakerTone(hz);\n$2}/
sound-beep-follows-switch|screens/popup.cpp|s/\n(\s*)SpeakerTone\(kBeepHz\);/\n$1if (soundOn) SpeakerTone(kBeepHz);/; s/#include "display\/blocks.h"/#include "display\/blocks.h"\n#include "base\/state.h"/
sound-speed-test-click-ignores-switch|screens/options_screen.cpp|s/if \(soundOn\) \{\n(\s*)Click\(\);/if (true) {\n$1Click();/
step-first-drop-wait-gone|game/drop.cpp|s/Click\(\);\n\s*DelayMs\(currentDelay\);/Click();/
step-pause-text-gone|game/carrier.cpp|s/DrawLabel\(profile\.popupX \+ kPauseTextX/if (false) DrawLabel(profile.popupX + kPauseTextX/
step-topten-after-name-gone|screens/top_ten.cpp|s/PutHighScore\(place, ReadName\(\), score\);\n(\s*)ShowTopTen\(\);/PutHighScore(place, ReadName(), score);/
step-cga-palette-line-everywhere|screens/options_screen.cpp|s/if \(displayKind == kCga\) \{\n(\s*)DrawLabel\(Scaled\(90\), 100/if (true) {\n$1DrawLabel(Scaled(90), 100/
step-speed-test-one-short|screens/options_screen.cpp|s/kSpeedTestSteps = 19;/kSpeedTestSteps = 18;/
step-title-not-back-after-options|screens/title.cpp|s/OptionsScreen\(\);\n(\s*)RestoreTitlePicture\(\);/OptionsScreen();/
bar-boundary-off-by-one|screens/options_screen.cpp|s/kBarBoundaryBase = 332;/kBarBoundaryBase = 333;/
save-over-the-other-games-table|files/highscores.cpp|s/if \(ReadFileIfWhole\(kHighScoreFile, bytes, kTableBytes\)\) \{/if (false) {/
save-without-the-lock|files/highscores.cpp|s/const DirectoryLock lock\(kHighScoreFile\);//g
save-fixed-temporary-name|platform/machine/safe_write.cpp|s/name = TemporaryName\(target\);/name = target + ".new";/; s/O_WRONLY \| O_CREAT \| O_EXCL \| O_NOFOLLOW \| O_CLOEXEC/O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC/
save-forgets-mode-and-owner|platform/machine/safe_write.cpp|s/\n\s*CarryOwnerAndMode\(handle, old\);//
save-replaces-the-link|platform/machine/safe_write.cpp|s/const std::string target = FollowLinks\(path\);/const std::string target = path;/
save-not-in-place-when-the-directory-refuses|platform/machine/safe_write.cpp|s/if \(exists && \(IsPermissionError\(error\) \|\| /if (exists \&\& (false || /
save-leaves-its-new-file-behind|platform/machine/safe_write.cpp|s/::unlink\(temporary\.c_str\(\)\);//
save-in-place-truncating-first|platform/machine/dosfile.cpp|s/void WriteWholeFile\(const std::string& name, const uint8_t\* bytes, size_t count\) \{/void WriteWholeFile(const std::string& name, const uint8_t* bytes, size_t count) {\n    const int cut = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);\n    ::close(cut);/
ready-log-before-the-swallowed-keys|platform/run/ready_log.h|s/kSettledMs = 100;/kSettledMs = 10;/
read-waits-on-a-pipe|platform/machine/dosfile.cpp|s/O_RDWR \| O_NONBLOCK \| O_NOCTTY \| O_CLOEXEC/O_RDWR | O_NOCTTY | O_CLOEXEC/; s/!S_ISREG\(st\.st_mode\)\)/false)/
merge-without-the-file-puts-entries-in-twice|files/highscores.cpp|s/std::copy\(std::begin\(loadedTable\), std::end\(loadedTable\), std::begin\(table\)\);\n    \}/std::copy(std::begin(highScoreTable), std::end(highScoreTable), std::begin(table));\n    }/
save-in-place-not-cut|platform/machine/safe_write.cpp|s/return RewriteInPlace\(target, bytes, true\);/return RewriteInPlace(target, bytes, false);/g
save-full-disk-loses-the-entry|platform/machine/safe_write.cpp|s/return \(error == ENOSPC \|\| error == EDQUOT\) &&/return error == 0 \&\&/
save-drops-the-acl|platform/machine/safe_write.cpp|s/\n\s*CarryExtendedAttributes\(target, handle\);//; s/void CarryExtendedAttributes/[[maybe_unused]] void CarryExtendedAttributes/
save-unreadable-directory-fails|platform/machine/safe_write.cpp|s/if \(handle < 0 && errno == EACCES\) \{/if (false) {/
lock-waits-for-ever|platform/machine/safe_write.cpp|s/LOCK_EX \| LOCK_NB/LOCK_EX/
lock-deaf-to-signals|platform/machine/safe_write.cpp|s/if \(!endAsked && Hooks\(\)\.EndAsked\(\)\) \{/if (false) {/
port-file-waits-on-a-pipe|platform/run/port_file.cpp|s/O_RDONLY \| O_NONBLOCK \| O_NOCTTY/O_RDONLY | O_NOCTTY/; s/!S_ISREG\(st\.st_mode\)\)/false)/
port-file-of-any-size|platform/run/port_file.cpp|s/> maxBytes\) \{/> SIZE_MAX - 1) {/g
players-directory-anyones|platform/run/user_dirs.cpp|s/if \(st\.st_uid != ::geteuid\(\)\) \{/if (false) {/
players-copy-follows-links|platform/run/game_home.cpp|s/ReadSmallFile\(name, bytes\.size\(\), false\)/ReadSmallFile(name, bytes.size(), true)/
output-through-a-link|platform/run/output_file.cpp|s/NamesAGameFile\(path\) \|\| NamesAGameFile\(FollowLinks\(path\)\)/NamesAGameFile(path)/
settings-kept-without-end|platform/machine/dosfile.cpp|s/kLongestKeptFile = 64 \* 1024;/kLongestKeptFile = SIZE_MAX - 1;/
controller-a-throws-the-brick|platform/realtime/controller_table.cpp|s/"A = SPACE          #/"A = x              #/
controller-no-quit-on-the-title|platform/realtime/controller_table.cpp|s/"LB\+START = F4      #/"LB+START = F5      #/
controller-shift-held-by-every-pad|platform/realtime/controller_input.cpp|s/Held& held = pads_\[pad\];/Held\& held = pads_[0];/
controller-removal-keeps-what-it-held|platform/realtime/controller_input.cpp|s/\n\s*pads_\.erase\(pad\);//
controller-repeats-at-once|platform/realtime/controller_input.cpp|s/now \+ kRepeatDelay/now + kRepeatInterval/
picker-sharp-s-missing|platform/realtime/name_picker.cpp|s/\\x81\\xe1\./\\x81\\xe2./
EOF
)

scratch=$(mktemp -d /tmp/palvek-plant-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
if [ -n "$work" ]; then
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
fi
src=${work:-$scratch}/src
mkdir -p "$src"
if [ -n "$ref" ]; then
    git -C "$repo" archive "$ref" | tar -x -m -C "$src"  # -m: a kept build sees every file anew
else
    (cd "$repo" && git ls-files -co --exclude-standard -z | xargs -0 tar -c --no-recursion) |
        tar -x -C "$src"
fi
if $dry; then
    status=0
    while IFS='|' read -r name file subst; do
        cp "$src/$file" "$scratch/original"
        perl -0pi -e "$subst" "$src/$file"
        if cmp -s "$src/$file" "$scratch/original"; then
            echo "NOT PLANTED  $name: the pattern no longer matches $file"
            status=1
        else
            echo "applies      $name"
        fi
        cp "$scratch/original" "$src/$file"
    done <<<"$faults"
    exit $status
fi
build=${work:-$scratch}/build
jobs=$(nproc)

echo "building the unchanged tree in $build ..."
(cd "$src" && cmake --preset default -B "$build" -DPALVEK_BENCH=OFF >/dev/null)
cmake --build "$build" -j"$jobs" >/dev/null
run_suite() {
    ctest --test-dir "$build" -j"$jobs" -E '^window' --timeout 120 >"$scratch/ctest.log" 2>&1
}
if ! run_suite; then
    echo "the unchanged tree fails its own suite; see below" >&2
    tail -20 "$scratch/ctest.log" >&2
    exit 1
fi

planted=0
caught=0
missed=()
while IFS='|' read -r name file subst; do
    [ -n "$name" ] || continue
    if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " == *" $name "* ]]; then
        continue
    fi
    cp "$src/$file" "$scratch/original"
    perl -0pi -e "$subst" "$src/$file"
    if cmp -s "$src/$file" "$scratch/original"; then
        echo "NOT PLANTED  $name: the pattern no longer matches $file"
        missed+=("$name (not planted)")
        continue
    fi
    planted=$((planted + 1))
    if ! cmake --build "$build" -j"$jobs" >"$scratch/build.log" 2>&1; then
        echo "NO BUILD     $name"
        tail -5 "$scratch/build.log"
        missed+=("$name (did not build)")
    elif run_suite; then
        echo "MISSED       $name"
        missed+=("$name")
    else
        caught=$((caught + 1))
        failed=$(grep -c ' - .*(Failed\|Timeout\|SEGFAULT\|Subprocess aborted)' "$scratch/ctest.log" || true)
        echo "caught       $name ($failed tests failed)"
    fi
    cp "$scratch/original" "$src/$file"
done <<<"$faults"

cmake --build "$build" -j"$jobs" >/dev/null
echo
echo "planted $planted, caught $caught"
if [ ${#missed[@]} -gt 0 ]; then
    echo "missed or not measured:"
    printf '  %s\n' "${missed[@]}"
    exit 1
fi
