#!/bin/bash
# The world table from the window, against the server as its tests build it, on a clock the test
# sets (five hours ahead of the machine's, so a clock taken from the machine would not do):
# - a whole finished game (the fixture) sent by the world link as a game sends it, accepted and
#   placed; --world-table prints it and --watch-place 1 plays it in the window;
# - a player's game in the window takes the server's time, opens a session at its Enter, is
#   sent at its result and refused with the server's reason in the title and on standard error;
#   its kept replay names its session and verifies; the autoplay's game, taken over by the
#   player's key, is none;
# - a gap (the program stopped for two seconds) holds play;
# - with the server unreachable the game plays as without --world, and says why it was not sent.
# Usage: world_window.sh ZELMARO SERVER_BUILD PNG_PROBE LINK_PROBE SOURCE_DIR [VERIFIER_MEMORY_MIB]
# Exit status 77 (skipped) only when no X server can be started; 1 when a check fails.
set -u
zelmaro=$1 server_build=$2 probe=$3 link_probe=$4 source_dir=$5 verifier_memory=${6:-1024}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
source "$here/x_server.bash" 1024x768
source "$here/window_games.bash"
export LC_ALL=C.UTF-8
fixture="$source_dir/tests/e2e/fixtures/replays/autoplay.replay"

# The server's clock: the machine's and AHEAD_MS more, written anew every 50 ms (whole, by a
# rename) while `clock_runs` holds; held still otherwise.
AHEAD_MS=$((5 * 3600 * 1000))
run_clock() {
    touch clock_runs
    (while [ -e clock_runs ]; do
        echo $(($(date +%s%3N) + AHEAD_MS)) > clock.new && mv clock.new clock
        sleep 0.05
    done) &
    clock_pid=$!
}
run_clock
"$server_build" --clock-file "$work/clock" --listen 127.0.0.1:0 --game "$zelmaro" --data "$work/server" \
    --verifier-memory "$verifier_memory" 2> server.log &
server_pid=$!
stop_all() {
    rm -f clock_runs
    kill "$server_pid" "$clock_pid" 2> /dev/null
    wait "$server_pid" "$clock_pid" 2> /dev/null
    cleanup
}
trap stop_all EXIT
for _ in $(seq 100); do
    port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' server.log)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { fail "the server did not start: $(cat server.log)"; exit 1; }
url=http://127.0.0.1:$port

# ---- A finished game accepted: its session at its start, sent at its end ----
rm -f clock_runs
wait "$clock_pid" 2> /dev/null
read -r first last < <("$server_build" clock-span "$fixture")
midnight_ms=$(( ($(date +%s) + AHEAD_MS / 1000) / 86400 * 86400 * 1000 ))
start_ms=$((midnight_ms + first * 10000 / 182))
end_ms=$((midnight_ms + last * 10000 / 182 + 1000))
echo "$start_ms" > clock
"$link_probe" "$url" "Мария" "$fixture" "$work/clock" "$end_ms" > probe.log 2> probe_errors.log ||
    fail "the fixture was not placed: $(cat probe.log)"
[ "$(cat probe.log)" = $'sent\nworld place 1' ] || fail "the link told: $(cat probe.log)"
"$zelmaro" --world "$url" --world-table > table.txt 2>&1 || fail "--world-table: $(cat table.txt)"
grep -Eq '^ +1  Мария +2011  648 655 708 +[0-9-]{10}  [0-9a-f]{24}$' table.txt ||
    fail "--world-table printed: $(cat table.txt)"
new_game_log
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$zelmaro" --mute --world "$url" --watch-place 1 > game.log 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --class '^zelmaro$' | head -n 1)
[ -n "$window" ] || { fail "--watch-place opened no window: $(cat game.log)"; exit 1; }
until_title 10 "Zelmaro — replay" || fail "--watch-place: the title is $(xdotool getwindowname "$window")"
key Escape
stop_window 10 || fail "the playback did not end at Escape"

# ---- A player's game in the window: on the server's clock, sent, refused with the reason ----
run_clock
mkdir -p data && cp "$source_dir/data/TOP10.TBL" data/
start_window "$zelmaro" --data-dir "$work/data" --mute --world "$url" --world-name "Pётр"
sleep 1   # the server's time is told
to_menu || fail "no main menu"
lose_four_mowers
key space   # the game is lost: the result is known, and sent
until_title 20 "Zelmaro — refused: not a finished game" ||
    fail "the title is $(xdotool getwindowname "$window")"
sleep 1
key space space Escape
stop_window 10 || fail "the program did not end after Escape in the menu"
grep -qx 'zelmaro: world table: sent' game.log || fail "standard error: $(cat game.log)"
grep -qx 'zelmaro: world table: refused: not a finished game' game.log || fail "standard error: $(cat game.log)"
replay=$(ls data/replays/game-*.replay | head -n 1)
session=$(sed -n 's/^world =//p' "$replay")
[ -n "$session" ] || fail "the kept replay names no session"
"$zelmaro" --verify "$replay" > verify.log 2>&1 || fail "the kept world replay does not verify: $(cat verify.log)"
# Its clock was the server's: five hours ahead of the machine's time of day (in UTC).
start=$(sed -n 's/^clock //p' "$replay")
expected=$(( ($(date +%s) + AHEAD_MS / 1000) % 86400 * 182 / 10 ))
[ $(( (expected - start + 1572480) % 1572480 )) -lt $((182 * 6)) ] ||
    fail "the game started at tick $start, the server's time is near $expected"

# ---- The autoplay's game is no world game, also when the player's key takes it over ----
start_window "$zelmaro" --data-dir "$work/data" --mute --autoplay --world "$url" --world-name "Pётр"
until_shown 40 field_running || fail "the autoplay started no game"
key Up   # the player takes over
sleep 1
key Escape
sleep 2
kill "$game_pid"
stop_window 10
grep -q 'world table' game.log && fail "the autoplay's game went to the world table: $(cat game.log)"

# ---- A gap of two seconds holds play ----
start_window "$zelmaro" --data-dir "$work/data" --mute
to_menu || fail "no main menu"
key Return
# Past the level start's wait, in which the program means to sleep anyway, and on a field still
# running (a stone on the start cell ends an attempt at once: then the next).
for attempt in 1 2 3; do
    until_shown 10 eval 'field_running || event_box_shown' || fail "the field did not start"
    sleep 2
    grab shot.png && field_running && break
    key space
done
kill -STOP "$game_pid"
sleep 2
kill -CONT "$game_pid"
until_title 5 "Zelmaro — paused" || fail "after a gap the title is $(xdotool getwindowname "$window")"
kill "$game_pid"
stop_window 10

# ---- No server: the game plays, and says why it was no world game ----
rm -f clock_runs
kill "$server_pid"
wait "$server_pid" 2> /dev/null
start_window "$zelmaro" --data-dir "$work/data" --mute --world "$url" --world-name "Pётр"
to_menu || fail "no main menu without the server"
key Return
until_shown 10 eval 'field_running || event_box_shown' || fail "without the server the field did not start"
until_title 5 "Zelmaro — not a world game: the world server has not told its time yet" ||
    fail "without the server the title is $(xdotool getwindowname "$window")"
kill "$game_pid"
stop_window 10

[ "$failures" -eq 0 ] && echo "PASS: the world table from the window"
[ "$failures" -eq 0 ]
