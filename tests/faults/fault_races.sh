#!/bin/bash
# Races widened by the preload library's pauses, and the late errors of a replay: two windows
# that change the settings at once both keep their change; a game whose replay write is held
# keeps its replay though another game prunes the folder meanwhile; a replay whose sync or close
# fails says so.
# Usage: fault_races.sh SAVE_DRIVER FAULT_LIBRARY ZELMARO
set -u
driver=$(realpath "$1") library=$(realpath "$2") zelmaro=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
runtime=$(ldd "$driver" | awk '/libasan/ { print $3 }')
preload="${runtime:+$runtime:}$library"
# faulty FAULTS COMMAND...: the command with the faults armed.
faulty() { env LD_PRELOAD="$preload" ZELMARO_FAULTS="$1" "${@:2}"; }

# Window A is held in its rename while window B changes the volume: B waits for A's lock and
# then changes A's file, so both changes stay.
printf 'volume = 50\nsound = on\n' > zelmaro.conf
faulty rename:1:pause "$driver" setting sound off 2> a.stderr & window_a=$!
sleep 0.5
"$driver" setting volume 60 2> b.stderr || fail "window B: $(cat b.stderr)"
wait "$window_a" || fail "window A: $(cat a.stderr)"
[ "$(cat zelmaro.conf)" = $'volume = 60\nsound = off' ] || fail "two windows at once left $(cat zelmaro.conf)"

# Game A is held inside a write of its replay while game B prunes the folder, where 55 replays
# were written later than A's: A's replay, being written, stays.
mkdir replays
faulty write:3:pause "$driver" replay 2> a.stderr & game_a=$!
sleep 0.5
replay_a=$(ls replays)
for number in $(seq 10 64); do
    cp "replays/$replay_a" "replays/game-20990101-0000$number-000.replay"
    touch -d "@$(($(date +%s) + 86400 + number))" "replays/game-20990101-0000$number-000.replay"
done
printf '0.5 key space\n1.0 key enter\n2.0 key esc\n2.5 quit\n' > game.txt
"$zelmaro" --headless --script "$work/game.txt" --data-dir "$work/data" --record-to "$work/replays" > b.log 2>&1 ||
    fail "game B failed: $(cat b.log)"
wait "$game_a" || fail "game A: $(cat a.stderr)"
[ -n "$replay_a" ] && tail -n 1 "replays/$replay_a" | grep -q '^result abandoned ' ||
    fail "game A's replay ($replay_a) was pruned while it was written: $(ls replays | grep -v 2099)"
# A's own pruning at its end keeps the last 50 it finds, its own among them.
[ "$(ls replays | wc -l)" -eq 50 ] || fail "$(ls replays | wc -l) replays kept, not 50"

# A replay whose sync or close fails is not whole: standard error says so.
for fault in fsync:1:EIO close:1:EIO; do
    rm -rf replays
    status=0
    faulty "$fault" "$driver" replay 2> late.stderr || status=$?
    [ "$status" -eq 0 ] && grep -q '^zelmaro: cannot write the replay replays/game-.*: Input/output error; it may not be whole$' late.stderr ||
        fail "$fault: status $status, $(cat late.stderr)"
done
[ "$failures" -eq 0 ] && echo "fault races: all checks passed"
exit $((failures > 0))
