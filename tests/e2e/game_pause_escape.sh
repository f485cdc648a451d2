#!/bin/bash
# The real program headless: during play the Pause key and a lost window focus hold the mower
# until the next key, and Escape leaves for the main menu, from which a new game starts afresh.
# Usage: game_pause_escape.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"

# The game starts at 1.0 s and the mower at 2.6 s; left to itself it would reach the ring at
# about 7.3 s, so the pauses below keep it inside the field until Escape.
cat > script.txt <<'SCRIPT'
0.5 key space
1.0 key enter
3.0 key pause
3.2 snapshot paused_a.png
5.0 snapshot paused_b.png
5.5 key space
7.0 snapshot resumed.png
7.2 blur
7.4 snapshot blurred_a.png
8.0 focus
8.6 snapshot blurred_b.png
9.0 key space
10.0 snapshot resumed_again.png
10.2 key esc
10.6 snapshot menu.png
11.0 key enter
11.5 snapshot new_game.png
12.0 quit
SCRIPT
status=0
"$zelmaro" --headless --clock 43200 --script script.txt || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"

cmp -s paused_a.png paused_b.png || fail "the mower moved during the pause"
cmp -s paused_b.png resumed.png && fail "the mower did not go on after the key that ends the pause"
cmp -s blurred_a.png blurred_b.png || fail "the mower moved without focus, or before a key once it was back"
cmp -s blurred_b.png resumed_again.png && fail "the mower did not go on after focus and a key"
"$probe" menu.png 200,100=15 201,101=8 202,102=7 || fail "menu.png: Escape did not lead to the main menu"
# The new game: 3 mowers (the 3's own pixel lit, the 2's dark), 0 steps, the field drawn.
"$probe" new_game.png 402,22=11 402,23=0 584,22=11 300,300=2 || fail "new_game.png: a fresh game with 3 mowers"

finish "pause and Escape"
