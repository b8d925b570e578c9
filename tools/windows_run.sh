#!/usr/bin/env bash
# Runs a Windows test program of the build under wine: the CTest emulator of the preset
# windows, in the wine prefix the test command gives (tools/windows_wine.sh).
#
# On a loaded machine wine itself now and then ends at once, before the program has started:
# a non-zero code and no output at all, where every test program writes its first line before
# anything else (seen 4 times in some 3,000 runs, in tools/test.sh's Windows step, never
# when a suite was run on its own). Such a start is told on stderr with wine's code and made
# once more; whatever the program itself does, failures too, is left as it is.
#
#   tools/windows_run.sh PROGRAM.exe [ARGUMENT ...]
set -u
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    wine "$@" >"$out" 2>"$err"
    code=$?
    [ "$code" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ] && [ "$attempt" -eq 1 ] || break
    echo "windows_run: wine ended with $code before $1 wrote anything; started once more" >&2
done
cat "$out"
cat "$err" >&2
exit "$code"
