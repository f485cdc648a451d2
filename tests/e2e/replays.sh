#!/bin/bash
# Replays headless: a scripted game recorded with --record-to is verified and played back with
# snapshots and the audio log; a changed result is named with status 3; damaged, hostile and
# foreign files get a message and status 2; a plain run keeps no replay; the folder keeps the
# last 50 games and the table's, and nothing else is touched; --replay-place finds a place's,
# in a fresh player's folder too.
# Usage: replays.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"
fixtures="$source_dir/tests/e2e/fixtures/replays"

# A short game, Escape after a few turns; a plain run keeps nothing but the table.
cat > game.txt <<'SCRIPT'
0.5 key space
1.0 key enter
3.2 key up
4.1 key left
5.0 snapshot before_escape.png
5.0 key esc
5.5 quit
SCRIPT
mkdir plain && cp TOP10.TBL game.txt plain/
(cd plain && "$zelmaro" --headless --script game.txt) || fail "the plain run failed"
[ "$(ls plain | sort | tr '\n' ' ')" = "TOP10.TBL before_escape.png game.txt " ] || fail "a plain run wrote $(ls plain)"
"$zelmaro" --headless --script game.txt --record-to rec || fail "the recorded run failed"
replay=$(ls rec/game-*.replay)
[[ "$(basename "$replay")" =~ ^game-[0-9]{8}-[0-9]{6}-000\.replay$ ]] || fail "the replay's name: $replay"
[ "$(head -n 1 "$replay")" = "zelmaro-replay 2 program $("$zelmaro" --version | cut -d' ' -f2) language ru" ] ||
    fail "first line: $(head -n 1 "$replay")"
grep -q '^result abandoned level 1 lost 0 steps - total 0 readings [0-9]*$' "$replay" || fail "result: $(tail -n 1 "$replay")"

status=0
"$zelmaro" --verify "$replay" --final-snapshot verified.png > verify.log || status=$?
[ "$status" -eq 0 ] || fail "verify: exit status $status"
[ "$(cat verify.log)" = "abandoned on field 1: 0 fields passed, 0 mowers lost, steps none, total 0
the result is the one recorded
the clock's longest step in play: 1 tick" ] || fail "verify said: $(cat verify.log)"
cmp -s verified.png before_escape.png || fail "the verified last picture is not the one before Escape"
# Headless playback at the replay's pace: the script's snapshots, the audio log with the start tune.
printf '2.0 snapshot playing.png\n30 quit\n' > watch.txt
status=0
"$zelmaro" --headless --replay "$replay" --script watch.txt --audio-log audio.log --final-snapshot played.png > played.log ||
    status=$?
[ "$status" -eq 0 ] || fail "headless playback: exit status $status"
cmp -s played.png verified.png || fail "the headless playback's last picture is not the verified one"
"$probe" playing.png 223,204=15 5,50=8 || fail "playing.png: no field at 2 s"
[ "$(awk '$2 > 0' audio.log | wc -l)" -ge 9 ] || fail "the audio log holds no start tune: $(head -n 3 audio.log)"

# A changed result is named, with status 3; so is a game that goes another way.
sed 's/^result abandoned level 1 lost 0/result abandoned level 1 lost 2/' "$replay" > changed.replay
status=0
"$zelmaro" --verify changed.replay > changed.log || status=$?
[ "$status" -eq 3 ] || fail "a changed result: exit status $status"
grep -qx 'differs from the recorded result: mowers lost 0, recorded 2' changed.log || fail "changed: $(cat changed.log)"
sed 's/ readings \([0-9]*\)$/ readings 9\1/' "$replay" > longer.replay
status=0
"$zelmaro" --verify longer.replay > longer.log || status=$?
[ "$status" -eq 3 ] && grep -q 'readings' longer.log || fail "more readings recorded: status $status, $(cat longer.log)"

# Files that are no replay, damaged or hostile: a message and status 2, never more.
head -n 5 "$replay" > cut_head.replay
grep -v '^result' "$replay" > cut_result.replay
head -n 12 "$replay" > cut_items.replay
sed '2{h;d};3{G}' "$replay" > swapped_places.replay
{ head -n 12 "$replay"; tail -n 1 "$replay"; sed -n '13,$p' "$replay" | grep -v '^result'; } > result_first.replay
sed 's/^zelmaro-replay 2 /zelmaro-replay 3 /' "$replay" > version3.replay
{ head -n 13 "$replay"; echo "0k%0D 99999999999t"; tail -n 1 "$replay"; } > huge_gap.replay
{ head -n 13 "$replay"; echo "0k%0D 33554432t*2"; tail -n 1 "$replay"; } > many_readings.replay
{ head -n 13 "$replay"; echo "0k%0D 5t*999999999999"; tail -n 1 "$replay"; } > huge_repeat.replay
{ head -n 13 "$replay"; echo "0k%0D 5k%ZZ"; tail -n 1 "$replay"; } > bad_key.replay
{ head -n 13 "$replay"; echo "0k%0D 5t-3"; tail -n 1 "$replay"; } > negative.replay
sed 's/^clock .*/clock 99999999999999999999/' "$replay" > huge_clock.replay
{ cat "$replay"; head -c $((5 << 20)) /dev/zero | tr '\0' 'x'; } > oversized.replay
printf 'hello\n' > foreign.replay
: > empty.replay
mkfifo fifo.replay
mkdir folder.replay
check_refused() {
    local file=$1 expected=$2 status=0
    timeout 10 "$zelmaro" --verify "$file" > refused.log 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "$file: exit status $status, not 2: $(cat refused.log)"
    grep -q "^zelmaro: the replay .*$expected" refused.log || fail "$file: the message is $(cat refused.log)"
}
check_refused cut_head.replay 'cut short in the record table'
check_refused cut_result.replay 'cut short before its result'
check_refused cut_items.replay 'cut short: no Enter'
check_refused swapped_places.replay 'line 2: expected place 1'
check_refused result_first.replay 'cut short: no Enter'
check_refused version3.replay 'made in replay format version 3; this program plays versions 1 and 2 only'
check_refused huge_gap.replay 'not an item: "99999999999t"'
check_refused many_readings.replay 'more readings than any game takes'
check_refused huge_repeat.replay 'not an item'
check_refused bad_key.replay 'not an item: "5k%ZZ"'
check_refused negative.replay 'not an item'
check_refused huge_clock.replay 'expected the start clock'
check_refused oversized.replay 'larger than 4194304 bytes'
check_refused foreign.replay 'not a replay'
check_refused empty.replay 'not a replay'
check_refused fifo.replay 'not a regular file'
check_refused folder.replay 'not a regular file'
# The most readings a replay may hold, with the clock standing still: the game never gets
# anywhere, and the check ends all the same, soon.
{ head -n 12 "$replay"; echo "0k%0D"; echo "result lost level 1 lost 4 steps - total 0 readings 33554432"; } > frozen.replay
status=0
timeout 20 "$zelmaro" --verify frozen.replay > frozen.log 2>&1 || status=$?
[ "$status" -eq 3 ] && grep -q 'went on past the recorded end (reading 33554432)' frozen.log ||
    fail "a replay of standing clock: status $status, $(cat frozen.log)"
# A replay cut short can still be watched, up to where it ends.
status=0
"$zelmaro" --headless --replay cut_result.replay > cut.log 2>&1 || status=$?
[ "$status" -eq 0 ] && grep -q 'cut short' cut.log || fail "watching a replay cut short: status $status, $(cat cut.log)"

# A folder that cannot take the replay: the game goes on unrecorded, and says so.
echo 'a file' > not_a_folder
status=0
"$zelmaro" --headless --script game.txt --record-to not_a_folder 2> unrecorded.log || status=$?
[ "$status" -eq 0 ] && grep -q '^zelmaro: cannot create a replay in .*not_a_folder: Not a directory; the game is not recorded$' unrecorded.log ||
    fail "an unusable replay folder: status $status, $(cat unrecorded.log)"
cmp -s before_escape.png verified.png || fail "the unrecorded game went another way"

# Keeping: 55 older games, one of them the table's (by name and total), a file of another
# format, a link and a note. After one more game: the last 50 and the table's stay.
mkdir keep
cp "$fixtures/autoplay.replay" keep/game-19990101-000000-000.replay
cp "$fixtures/autoplay.replay" keep/game-19990101-000000-001.replay
for number in $(seq -w 10 64); do cp "$replay" "keep/game-20000101-0000$number-000.replay"; done
# Begun on a full disk without their first line: litter, which goes.
: > keep/game-19990101-000000-004.replay
printf 'zelmaro-repl' > keep/game-19990101-000000-005.replay
printf 'zelmaro-replay 1 program' > keep/game-19990101-000000-006.replay
echo 'not ours' > keep/game-19990101-000000-002.replay
echo 'outside' > outside.replay
ln -s "$work/outside.replay" keep/game-19990101-000000-003.replay
echo 'a note' > keep/notes.txt
# The autoplay's result twice in the table, at places 1 and 2.
name=$(sed -n 's/^name =//p' "$fixtures/autoplay.replay" | python3 -c 'import sys, urllib.parse; sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(sys.stdin.read().strip()))')
{ for place in 1 2; do printf '%s\r\n 2011 \r\n' "$name"; done; sed -n '5,$p' TOP10.TBL; } > table && mv table TOP10.TBL
cp TOP10.TBL table_before
"$zelmaro" --headless --script game.txt --record-to keep || fail "the run that prunes failed"
cmp -s TOP10.TBL table_before || fail "keeping the replays changed the table"
ours=$(ls keep | grep -c '^game-2')
[ "$ours" -eq 50 ] || fail "$ours of the last games kept, not 50"
[ ! -e keep/game-20000101-000015-000.replay ] || fail "the 51st last game was kept"
[ -e keep/game-20000101-000016-000.replay ] || fail "the 50th last game was removed"
for kept in 000 001 002 003; do [ -e "keep/game-19990101-000000-$kept.replay" ] || fail "game-19990101-000000-$kept removed"; done
for litter in 004 005 006; do [ ! -e "keep/game-19990101-000000-$litter.replay" ] || fail "the litter $litter was kept"; done
[ "$(cat outside.replay)" = outside ] && [ -e keep/notes.txt ] || fail "pruning touched another file"
# The places' replays: the older of two equal ones goes with the higher place.
for place in 1 2; do
    status=0
    "$zelmaro" --headless --replay-place "$place" --record-to keep > "place$place.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || fail "--replay-place $place: exit status $status: $(cat "place$place.log")"
    grep -q '^finished: 3 fields passed, 0 mowers lost, steps 648 655 708, total 2011$' "place$place.log" ||
        fail "--replay-place $place said $(cat "place$place.log")"
done
rm keep/game-19990101-000000-000.replay
status=0
"$zelmaro" --headless --replay-place 2 --record-to keep > place2.log 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q 'no replay of place 2 is kept in' place2.log ||
    fail "place 2 without its replay: status $status, $(cat place2.log)"
# A fresh player's folder is only looked in: it has no replay yet, and nothing is made.
status=0
XDG_DATA_HOME="$work/fresh" "$zelmaro" --headless --replay-place 1 > fresh.log 2>&1 || status=$?
[ "$status" -eq 2 ] && grep -q 'Cannot use the data folder' fresh.log ||
    fail "a fresh folder's place 1: status $status, $(cat fresh.log)"
[ ! -e fresh ] || fail "looking in a fresh folder made $(find fresh)"
# The keeping goes by the order the games were written in, never by the time in a name: after a
# clock set back, the newest game (named the earliest) stays, and the oldest written go.
mkdir back
for number in $(seq 10 64); do
    cp "$replay" "back/game-20990101-0000$number-000.replay"
    touch -d "@$(($(date +%s) + 86400 + number))" "back/game-20990101-0000$number-000.replay"
done
"$zelmaro" --headless --script game.txt --record-to back || fail "the run after a clock set back failed"
[ "$(ls back | wc -l)" -eq 50 ] || fail "$(ls back | wc -l) replays kept after a clock set back, not 50"
[ -n "$(ls back | grep -v '^game-2099')" ] || fail "the newest game was removed"
[ ! -e back/game-20990101-000015-000.replay ] && [ -e back/game-20990101-000016-000.replay ] ||
    fail "not the oldest written went: $(ls back | head -n 2)"

# A replay cut in the middle of an item (a full disk) plays up to its last whole item.
cut=$(grep -bo 'k%00' "$replay" | head -n 1 | cut -d: -f1)
head -c $((cut + 3)) "$replay" > cut_item.replay
status=0
"$zelmaro" --headless --replay cut_item.replay > cut_item.log 2>&1 || status=$?
[ "$status" -eq 0 ] && grep -q 'cut short' cut_item.log || fail "a replay cut inside an item: status $status, $(cat cut_item.log)"
check_refused cut_item.replay 'cut short before its result'

# --replay-place without a data folder looks, and makes nothing.
mkdir home
status=0
HOME=$work/home XDG_DATA_HOME= "$zelmaro" --headless --replay-place 1 > nowhere.log 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "--replay-place without a data folder: status $status, $(cat nowhere.log)"
[ -z "$(ls -A home)" ] || fail "--replay-place without a data folder made $(find home)"

# Another user's link on the replays' way into the player's own folder is not followed: the game
# goes on unrecorded, and the player's replays stay. Only root can act for that other user.
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    mkdir private shared && cp "$replay" private/game-20000101-000000-000.replay && chown -R nobody private
    cp TOP10.TBL shared/
    chmod 777 shared
    ln -s "$work/private" shared/replays && chown -h 4321 shared/replays
    ln -s "$work" shared/up && chown -h 4321 shared/up
    for folder in shared/replays shared/up/private; do
        status=0
        (cd shared && setpriv --reuid=nobody --regid=nogroup --clear-groups "$zelmaro" --headless \
            --script ../game.txt --record-to "$work/$folder") 2> foreign.log || status=$?
        [ "$status" -eq 0 ] && grep -q "^zelmaro: cannot create a replay in $work/$folder: it .*a link that neither the player nor the owner of .* made; it is not followed; the game is not recorded$" foreign.log ||
            fail "a foreign link on the way to $folder: status $status, $(cat foreign.log)"
        [ "$(ls private)" = game-20000101-000000-000.replay ] || fail "$folder: the player's folder holds $(ls private)"
    done
fi
finish "replays"
