#!/bin/bash
# A game played in the real SDL window (Xvfb) with keys at real, uneven moments is kept in
# replays/ of its data folder, then checked headless (--verify): it comes to its recorded
# result, and its last picture is the window's F12 screenshot of the last loss's box. Then the
# window plays it back: the title says "replay" and the speed, Right and Left change it, Space
# holds it, and at the end the title tells the total and the window shows the verified last
# picture pixel for pixel.
# Usage: replay_window.sh ZELMARO SOURCE_DIR PNG_PROBE
# Exit status 77 (skipped) only when no X server can be started; 1 when a check fails.
set -u
zelmaro=$1 source_dir=$2 probe=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
source "$here/x_server.bash" 1024x768
source "$here/window_games.bash"
export LC_ALL=C.UTF-8

mkdir -p data && cp "$source_dir/data/TOP10.TBL" data/
shots="$work/shots"
start_window "$zelmaro" --data-dir "$work/data" --screenshot-dir "$shots" --mute
to_menu || fail "no main menu"
lose_four_mowers
key F12
until_screenshot 1 || fail "F12 saved no screenshot"
last_picture=$(screenshots | tail -n 1)
key space
until_shown 5 eval '! event_box_shown || ! "$probe" shot.png 213,245=12 > /dev/null 2>&1' || true
sleep 1
key space space Escape
stop_window 10 || fail "the program did not end after Escape in the menu"
[ "$window_status" -eq 0 ] || fail "exit status $window_status of the recorded game"

replay=$(ls data/replays/game-*.replay 2> /dev/null | head -n 1)
[ -n "$replay" ] || { fail "no replay in replays/ of the data folder"; exit 1; }
cmp -s data/TOP10.TBL "$source_dir/data/TOP10.TBL" || fail "the table changed after a lost game"
status=0
"$zelmaro" --verify "$replay" --final-snapshot verified.png > verify.log 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "verify: exit status $status: $(cat verify.log)"
grep -q '^lost: 0 fields passed, 4 mowers lost, steps none, total 0$' verify.log || fail "verify said: $(cat verify.log)"
# The strawberry's loss paints its ring cell mown once its box has taken the key: the one cell
# in which the result's picture may differ from the screenshot.
differing=$(compare -metric AE verified.png "$last_picture" null: 2>&1)
[ "$differing" -le 441 ] 2> /dev/null || fail "the verified last picture is not the window's ($differing pixels differ)"

# Playback in the window at its own pace, with the viewer's keys.
start_window "$zelmaro" --replay "$replay" --mute
until_title 5 "Zelmaro — replay" || fail "playing back, the title is \"$(xdotool getwindowname "$window")\""
key Right
until_title 3 "Zelmaro — replay 2×" || fail "after Right the title is \"$(xdotool getwindowname "$window")\""
key Right Right Right
until_title 3 "Zelmaro — replay 8×" || fail "Right stops at 8×: the title is \"$(xdotool getwindowname "$window")\""
key Left
until_title 3 "Zelmaro — replay 4×" || fail "after Left the title is \"$(xdotool getwindowname "$window")\""
key space
until_title 3 "Zelmaro — replay held" || fail "after Space the title is \"$(xdotool getwindowname "$window")\""
grab held.png && sleep 1 && grab shot.png && same held.png shot.png || fail "the held replay went on"
key space
until_title 3 "Zelmaro — replay 4×" || fail "going on, the title is \"$(xdotool getwindowname "$window")\""
until_title 30 "Zelmaro — replay ended: total 0" || fail "at the end the title is \"$(xdotool getwindowname "$window")\""
grab shot.png && same shot.png verified.png || fail "the window's last picture of the replay is not the verified one"
key space
stop_window 10 || fail "the playback did not end on a key"
[ "$window_status" -eq 0 ] || fail "exit status $window_status of the playback"
grep -q '^lost: 0 fields passed, 4 mowers lost' game.log || fail "the playback did not tell its result: $(tail -n 2 game.log)"

[ "$failures" -eq 0 ] || exit 1
echo "replay window: all checks passed"
