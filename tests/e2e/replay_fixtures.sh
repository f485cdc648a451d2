#!/bin/bash
# The fixture replays of tests/e2e/fixtures/replays (games played in the window and one by the autoplay)
# still come to their recorded results, with the stored last pictures, byte for byte.
# Usage: replay_fixtures.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"

fixtures="$source_dir/tests/e2e/fixtures/replays"
rm TOP10.TBL   # the check needs no record table: each replay holds its own
for name in losses pause_focus autoplay; do
    status=0
    "$zelmaro" --verify "$fixtures/$name.replay" --final-snapshot "$name.png" > "$name.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$name.log")"
    [ "$(head -n 1 "$name.log")" = "$(cat "$fixtures/$name.result")" ] || fail "$name: the result is $(head -n 1 "$name.log")"
    grep -qx 'the result is the one recorded' "$name.log" || fail "$name: $(tail -n 1 "$name.log")"
    cmp -s "$name.png" "$fixtures/$name.png" || fail "$name: the last picture differs from $name.png"
done
# What each fixture holds: the pause and the focus, the table's name.
grep -q 'k%00E' "$fixtures/pause_focus.replay" && grep -q 'f0' "$fixtures/pause_focus.replay" &&
    grep -q 'f1' "$fixtures/pause_focus.replay" || fail "pause_focus holds no Pause or no focus change"
grep -q '^name =' "$fixtures/autoplay.replay" || fail "autoplay holds no name"
[ ! -e TOP10.TBL ] || fail "a check wrote a record table"
finish "replay fixtures"
