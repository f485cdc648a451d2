#!/bin/bash
# Makes the fixture replays anew, as players make them: short games in the real window (Xvfb),
# keys typed with xdotool at real, uneven moments, and a whole game by the autoplay; then each
# fixture's result and last picture, by the headless check. Run by hand after a change that
# rightly changes how a game goes; tests/e2e/replay_fixtures.sh then holds the program to them.
#   losses        a lost game: the strawberries, the fixed stone, the strawberries again while
#                 driving up and down, and an empty tank (as the keys came: their moments move)
#   pause_focus   Pause, a lost and regained focus, then Escape
#   autoplay      three fields by the autoplay, entering the table
# Usage: record_fixtures.sh ZELMARO PNG_PROBE
set -u
zelmaro=$(realpath "$1") probe=$(realpath "$2")
fixtures=$(cd "$(dirname "$0")" && pwd)
here="$fixtures/../window"
work=$(mktemp -d)
source "$here/x_server.bash" 1024x768
source "$here/window_games.bash"
cp "$fixtures/../../data/TOP10.TBL" .
pause() { sleep "$1.$((RANDOM % 10))"; }

# keep_replay NAME: once the program has ended, its newest replay into the fixtures.
keep_replay() {
    stop_window 20 || fail "$1: the program did not end"
    cp "$(ls rec/game-*.replay | tail -n 1)" "$fixtures/$1.replay"
    rm -rf rec
}
next_field() {
    until_shown 10 field_running || fail "the field did not start"
}
until_loss() {
    until_shown "$1" event_box_shown || fail "no event box"
    pause 0
    key space
}

start_window "$zelmaro" --record-to "$work/rec" --mute
key space
until_shown 5 menu_shown || fail "no main menu"
key Return
# The strawberries: up to the top of the field.
next_field
key Up
until_loss 15
# The fixed stone, one row up and five columns left of the start.
next_field
key Up
sleep 0.3
key Left
until_loss 15
# An empty tank: up and down over the mown cells until the fuel runs out.
next_field
key Up
for _ in $(seq 40); do
    pause 0
    key Down
    pause 0
    key Up
    event_box_shown && break
    grab shot.png
    event_box_shown && break
done
until_loss 30
# The strawberries again, the last mower; the game-over box and the table follow.
next_field
key Up
until_loss 15
pause 1
key space
pause 1
key space Escape
keep_replay losses

start_window "$zelmaro" --record-to "$work/rec" --mute
key space
until_shown 5 menu_shown || fail "no main menu"
key Return
next_field
key Left
pause 0
key Pause
pause 1
key space
pause 0
key Down
# Another window takes the focus, and gives it back.
xmessage -geometry 200x100+700+500 away & other=$!
other_window=$(timeout 10 xdotool search --sync --onlyvisible --class '^xmessage$' | head -n 1)
timeout 5 xdotool windowfocus --sync "$other_window"
pause 1
timeout 5 xdotool windowfocus --sync "$window"
kill "$other" 2> /dev/null
pause 0
key space
pause 0
key Right
pause 0
key Escape
until_shown 5 menu_shown || fail "Escape did not lead to the menu"
key Escape
keep_replay pause_focus

"$zelmaro" --headless --autoplay --games 1 --record-to "$work/rec" > /dev/null || fail "autoplay"
cp "$(ls rec/game-*.replay | tail -n 1)" "$fixtures/autoplay.replay"

for name in losses pause_focus autoplay; do
    "$zelmaro" --verify "$fixtures/$name.replay" --final-snapshot "$fixtures/$name.png" | head -n 1 > "$fixtures/$name.result" ||
        fail "$name: the check failed"
    echo "$name: $(cat "$fixtures/$name.result")"
done
[ "$failures" -eq 0 ] || exit 1
