#!/bin/bash
# The real program headless, played with a game controller alone: Start ends the title and,
# in play, pauses; A starts the game and ends the pause; B leaves play for the main menu, where
# B and Back do nothing and only the exit item ends the program.
# Usage: gamepad.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"

# The mower starts at 2.6 s and would reach the ring at about 7.3 s unpaused.
cat > script.txt <<'SCRIPT'
0.5 pad start
0.8 pad down
0.9 pad up
1.0 pad a
3.0 pad start
3.2 snapshot paused_a.png
5.0 snapshot paused_b.png
5.5 pad a
6.5 snapshot resumed.png
6.6 pad b
7.0 snapshot menu.png
7.2 pad b
7.4 pad back
7.6 snapshot menu_after_b.png
7.8 pad down
8.0 pad down
8.2 snapshot exit_marked.png
8.4 pad a
9.0 snapshot after_exit.png
SCRIPT
status=0
"$zelmaro" --headless --clock 43200 --script script.txt || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"

"$probe" paused_a.png 402,22=11 300,300=2 || fail "paused_a.png: the D-pad and A did not start a game"
cmp -s paused_a.png paused_b.png || fail "Start did not pause play"
cmp -s paused_b.png resumed.png && fail "A did not end the pause"
"$probe" menu.png 200,100=15 201,101=8 202,102=7 || fail "menu.png: B did not lead to the main menu"
cmp -s menu.png menu_after_b.png || fail "B or Back in the main menu changed the menu"
"$probe" exit_marked.png 255,204=11 255,140=7 || fail "exit_marked.png: the menu did not take the pad after B and Back"
[ -e after_exit.png ] && fail "A on the exit item did not end the program"

finish "gamepad"
