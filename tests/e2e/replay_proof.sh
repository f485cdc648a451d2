#!/bin/bash
# A replay as proof: however a replayed game ends, --verify prints the result it came to and
# compares it; the name typed is played through the name window and compared too (an older
# replay says its name is not proved, one that ends at its result is whole); the reader refuses
# what no game can have read, and a file that covers far more clock than a game, or is one long
# line of items, is refused or checked in bounded memory.
# Usage: replay_proof.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"
fixtures="$source_dir/tests/e2e/fixtures/replays"

# The clock's longest step in play, the last line, of a game in which nothing jumped.
one_tick="the clock's longest step in play: 1 tick"

# verify FILE STATUS LINE...: --verify ends with STATUS and prints exactly these lines.
verify() {
    local file=$1 expected=$2 status=0
    shift 2
    timeout 20 "$zelmaro" --verify "$file" > verify.log 2> verify.err || status=$?
    [ "$status" -eq "$expected" ] || fail "$file: exit status $status, not $expected: $(cat verify.log verify.err)"
    [ "$(cat verify.log)" = "$(printf '%s\n' "$@")" ] || fail "$file said: $(cat verify.log)"
}

# A whole game, finished, the name typed in the name window: every line proved.
"$zelmaro" --headless --autoplay --games 1 --record-to rec > /dev/null || fail "the autoplay's game failed"
game=$(ls rec/game-*.replay)
result=$(sed -n 's/^result finished level 4 lost \([0-9]\) steps \([0-9]*\),\([0-9]*\),\([0-9]*\) total \([0-9]*\) .*/finished: 3 fields passed, \1 mowers lost, steps \2 \3 \4, total \5/p' "$game")
[ -n "$result" ] || fail "the autoplay's game did not finish: $(grep '^result' "$game")"
name=$(sed -n 's/^name //p' "$game")
[ "$(tail -n 2 "$game" | head -n 1 | grep -o '0k%0D$')" = "0k%0D" ] || fail "the name window's Enter is not the last item"
verify "$game" 0 "$result" "the result is the one recorded" "the name is the one recorded" "$one_tick"

# Another name in the name line, or typed by other keys: the name differs, status 3.
sed 's/^name =.*/name =%80%80%80/' "$game" > renamed.replay
verify renamed.replay 3 "$result" "the result is the one recorded" \
    "differs from the recorded name: typed $name, recorded =%80%80%80" "$one_tick"
last_key=$(tail -n 2 "$game" | head -n 1 | grep -o '0k%[0-9A-F][0-9A-F] [^k]*0k%0D$' | cut -d' ' -f1)
[ -n "$last_key" ] || fail "no key before the name's Enter"
awk -v key="$last_key" 'found && /0k%0D$/ && !done { sub(key, "0k%41"); done = 1 } /^result/ { found = 1 } { print }' \
    "$game" > retyped.replay
cmp -s retyped.replay "$game" && fail "the name's keys were not changed"
status=0
"$zelmaro" --verify retyped.replay > retyped.log || status=$?
[ "$status" -eq 3 ] && grep -q '^differs from the recorded name: typed =' retyped.log || fail "retyped: $status $(cat retyped.log)"
# No name line after the name window: the typed name is not the recorded none.
grep -v '^name' "$game" > unnamed.replay
verify unnamed.replay 3 "$result" "the result is the one recorded" "differs from the recorded name: typed $name, recorded none" "$one_tick"
# Ended at its result (as a world game's is sent): whole, and no name to prove.
sed -n '1,/^result/p' "$game" > at_result.replay
verify at_result.replay 0 "$result" "the result is the one recorded" "$one_tick"
# Closed in the name window: its readings up to the close, and no name.
grep -v '^name' "$game" | sed '$s/ 0k%0D$//' > closed_in_name.replay
verify closed_in_name.replay 0 "$result" "the result is the one recorded" "$one_tick"
# A replay of the first format holds no name window: its result verifies, its name is not proved.
verify "$fixtures/autoplay.replay" 0 "$(cat "$fixtures/autoplay.result")" "the result is the one recorded" \
    "the name is not proved: the replay holds no readings of the name window" "$one_tick"

# A game ended by a closed window (the script's quit): its result verifies; a changed one not.
printf '0.5 key space\n1.0 key enter\n3.2 key up\n4.0 quit\n' > closed.txt
"$zelmaro" --headless --script closed.txt --record-to closed > /dev/null || fail "the closed game failed"
closed=$(ls closed/game-*.replay)
grep -q '^result closed level 1 lost 0 steps - total 0 ' "$closed" || fail "closed: $(grep '^result' "$closed")"
closed_result="closed on field 1: 0 fields passed, 0 mowers lost, steps none, total 0"
verify "$closed" 0 "$closed_result" "the result is the one recorded" "$one_tick"
sed 's/^result closed level 1 lost 0 steps - total 0 /result closed level 1 lost 0 steps - total 7 /' "$closed" > closed7.replay
verify closed7.replay 3 "$closed_result" "differs from the recorded result: total 0, recorded 7" "$one_tick"
# The readings run out before the game's end: the result as it stood, and why it differs.
sed 's/^result closed \(.*\) readings [0-9]*$/result abandoned \1 readings 50000/' "$closed" > ran_out.replay
verify ran_out.replay 3 "$closed_result" "differs from the recorded result: the game went on past the recorded end (reading 50000)" "$one_tick"
# A key where the game read none: it went another way, and the check ends there.
sed '13s/^0k%0D 11t29 /0k%0D 4k%00H 7t29 /' "$closed" > astray.replay
status=0
"$zelmaro" --verify astray.replay > astray.log || status=$?
[ "$status" -eq 3 ] && [ "$(head -n 1 astray.log)" = "$closed_result" ] &&
    grep -qx 'differs from the recorded result: the game did not read the key of reading 4' astray.log ||
    fail "a key the game did not read: status $status, $(cat astray.log)"

# The clock's steps in play: a jump while the mower runs is told, and the result is still the
# recorded one; a jump while the game is held (by Pause, or the focus lost) is not, nor one the
# game's next look at the focus finds lost (a machine that slept), nor the readings after the result.
sed '465s/ 166t 165t 162t 166t$/ 166t 165t 162t60 166t/' "$fixtures/autoplay.replay" > jump.replay
verify jump.replay 0 "$(cat "$fixtures/autoplay.result")" "the result is the one recorded" \
    "the name is not proved: the replay holds no readings of the name window" "the clock's longest step in play: 60 ticks"
sed '13s/ 0k%00E 2t 1t\*20 2k%20 / 0k%00E 2t 1t*19 1t200 2k%20 /; 14s/ 4f0 2t / 4f0 2t200 /' \
    "$fixtures/pause_focus.replay" > held_jumps.replay
sed '14s/ 4t 3t 4f0 / 4t 3t 3t200 1f0 /' "$fixtures/pause_focus.replay" > slept.replay
sed '14s/ 4t 3t 4f0 / 4t 3t200 4f0 /' "$fixtures/pause_focus.replay" > woke_in_play.replay
sed '/^result/,$s/ 54t / 54t500 /' "$game" > name_window_jump.replay
for jumped in held_jumps slept woke_in_play name_window_jump; do
    grep -q 't[25]00 ' "$jumped.replay" || fail "$jumped: no jump made"
done
paused="$(cat "$fixtures/pause_focus.result")"
verify held_jumps.replay 0 "$paused" "the result is the one recorded" "$one_tick"
verify slept.replay 0 "$paused" "the result is the one recorded" "$one_tick"
verify woke_in_play.replay 0 "$paused" "the result is the one recorded" "the clock's longest step in play: 200 ticks"
verify name_window_jump.replay 0 "$result" "the result is the one recorded" "the name is the one recorded" "$one_tick"

# What no game can have read, and first lines not whole: status 2 and the reader's reason.
head12() { head -n 12 "$closed"; }
refused() {
    local file=$1 expected=$2 status=0
    timeout 20 "$zelmaro" --verify "$file" > refused.log 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "$file: exit status $status, not 2: $(cat refused.log)"
    grep -q "^zelmaro: the replay .*$expected" refused.log || fail "$file: the message is $(cat refused.log)"
}
sed '1s/language ru/language xx/' "$closed" > language.replay
sed '1s/program [^ ]*/program 1.\x001/' "$closed" > nul_version.replay
sed '1s/^zelmaro-replay 2 /zelmaro-replay 02 /' "$closed" > leading_zero.replay
sed '1s/ program / program  /' "$closed" > two_spaces.replay
{ head12; echo "0k%0D 0k%1B"; echo "result abandoned level 1 lost 0 steps - total 0 readings 9"; } > two_keys.replay
{ head12; echo "0k%0D 5t 0k%00H 0k%00P"; echo "result abandoned level 1 lost 0 steps - total 0 readings 9"; } > two_keys_later.replay
{ head12; echo "0k%1B"; echo "result abandoned level 1 lost 0 steps - total 0 readings 9"; } > escape_first.replay
{ head12; echo "0k%0D 1t1572480*33554430"; echo "result lost level 1 lost 4 steps - total 0 readings 33554431"; } > days.replay
{ head12; echo "0k%0D 1t1572480*2 1t"; echo "result lost level 1 lost 4 steps - total 0 readings 9"; } > two_days.replay
refused language.replay 'line 1: the first line is not'
refused nul_version.replay 'line 1: the first line is not'
refused leading_zero.replay 'line 1: no format version'
refused two_spaces.replay 'line 1: the first line is not'
refused two_keys.replay 'line 13: two keys at reading 0'
refused two_keys_later.replay 'line 13: two keys at reading 5'
refused escape_first.replay 'cut short: no Enter that starts the game'
refused days.replay 'line 13: more clock than any game takes'
refused two_days.replay 'line 13: more clock than any game takes'

# A file under the cap of one-tick items on one line: checked in memory of about its size.
{ head12; printf '0k%%0D'; head -c 1390000 /dev/zero | tr '\0' '\n' | sed 's/^/ 1t/' | tr -d '\n'; echo
  echo "result lost level 1 lost 4 steps - total 0 readings 1390010"; } > ticks.replay
[ "$(stat -c %s ticks.replay)" -lt $((4 << 20)) ] || fail "ticks.replay is over the cap"
# AddressSanitizer reserves its shadow memory up front, so the bound holds only without it.
bounded() { [ -n "${ASAN_OPTIONS:-}" ] || ulimit -v 200000; timeout 20 "$zelmaro" "$@"; }
status=0
(bounded --verify ticks.replay) > ticks.log 2>&1 || status=$?
[ "$status" -eq 3 ] && grep -q '^differs from the recorded result: ' ticks.log || fail "one-tick items: status $status, $(cat ticks.log)"
status=0
(bounded --headless --replay ticks.replay) > ticks.log 2>&1 || status=$?
[ "$status" -eq 3 ] || fail "one-tick items, headless playback: status $status, $(cat ticks.log)"
finish "replay proof"
