#!/bin/sh
# Plays the headless game in each display set-up and writes the README screenshots:
# the title, the help page, the options screen, a game in progress and the top-ten table;
# then the two of the faithful quirks page.
# Usage: tools/make_screenshots.sh BUILD_DIRECTORY
set -eu

build=${1:?usage: make_screenshots.sh BUILD_DIRECTORY}
build=$(cd "$build" && pwd)
out=$(cd "$(dirname "$0")/../docs/screenshots" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A game of a couple of dozen bricks dropped at uneven moments, so they land all over the well.
drops=""
for pause in 700 1300 400 2100 900 1700 600 2500 1100 300 1900 800 1500 500 2300 1000 \
             1400 700 2000 600 1200 1800 900 400 1600 2200 800 1300; do
    drops="$drops wait $pause SPACE"
done

for letter in V C E; do
    name=$(echo "$letter" | tr 'VCE' 'vce')
    rm -rf "$work/run" && mkdir "$work/run"
    cp "$build"/data/* "$work/run/"
    cat > "$work/run/keys.txt" <<KEYS
seed 7
wait 200 shot $out/title-$name.png
F1 wait 200 shot $out/help-$name.png
SPACE wait 200
F3 wait 200 + + + + + + + + + + + + + + + + + + + + wait 200 shot $out/options-$name.png
ESC wait 200
F2 $drops
wait 400 shot $out/game-$name.png
ESC wait 1500 "Anna" ENTER wait 300 shot $out/topten-$name.png
SPACE wait 300 Y
KEYS
    "$build/palvek" --headless --dir "$work/run" --keys keys.txt "$letter"
done
# For docs/faithful-quirks.md: a key the game does not expect throws the carrier's brick away.
rm -rf "$work/run" && mkdir "$work/run"
cp "$build"/data/* "$work/run/"
cat > "$work/run/keys.txt" <<KEYS
seed 3
F2 wait 800 shot $out/quirk-key-before.png
x wait 300 shot $out/quirk-key-after.png
ESC wait 300 ENTER wait 300 x wait 300 Y
KEYS
"$build/palvek" --headless --dir "$work/run" --keys keys.txt V
echo "screenshots written to $out"
