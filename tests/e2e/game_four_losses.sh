#!/bin/bash
# The real program headless: a new game in which the mower, left to itself, runs into the
# strawberries four times. Checks the field, the panel figures, each event box, the restarts
# with one mower fewer, the game-over box over the last field, and the way back to the menu.
# Usage: game_four_losses.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"

# The clock is virtual and the random numbers come from it, so this run takes the same course
# every time: the game starts at 1.0 s, and the mower reaches the ring at about 7.3, 14.1, 19.8
# and 26.6 s (facing left, left, down, left). A change in the game's timing or its random
# numbers moves these moments; the check of the strawberry icon then says so.
cat > script.txt <<'SCRIPT'
0.5 key space
1.0 key enter
2.0 snapshot start.png
7.5 snapshot loss1.png
7.8 key space
8.5 snapshot restart1.png
14.3 snapshot loss2.png
14.6 key space
15.3 snapshot restart2.png
20.0 snapshot loss3.png
20.3 key space
21.0 snapshot restart3.png
26.8 snapshot loss4.png
27.1 key space
27.5 snapshot game_over.png
28.0 key space
28.5 snapshot table.png
29.0 key space
29.5 snapshot menu.png
30.0 quit
SCRIPT
status=0
"$zelmaro" --headless --clock 43200 --script script.txt || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"

# Pixels of the 8×16 digits of the panel font that tell 0, 1, 2 and 3 apart: each is lit in its
# own digit only. A digit figure is light cyan (11) on black.
DIGIT_PIXEL_X=(0 3 2 2)
DIGIT_PIXEL_Y=(6 5 7 6)
# Probes for digit D (0-3) at text column C of the panel row.
digit_probes() {
    local column=$1 digit=$2 other
    for other in 0 1 2 3; do
        local x=$((8 * (column - 1) + DIGIT_PIXEL_X[other])) y=$((16 + DIGIT_PIXEL_Y[other]))
        if [ "$other" -eq "$digit" ]; then echo "$x,$y=11"; else echo "$x,$y=0"; fi
    done
}

# The panel's frames and plates, fuel 100, the given mower count and 0 steps.
check_fresh_panel() {
    local png=$1 mowers=$2
    "$probe" "$png" 1,8=15 2,9=8 3,10=7 23,15=15 22,14=8 143,15=15 142,14=8 319,15=15 318,14=8 \
        445,8=15 446,9=8 447,10=7 455,15=15 454,14=8 \
        $(digit_probes 36 1) $(digit_probes 37 0) $(digit_probes 38 0) \
        $(digit_probes 51 "$mowers") $(digit_probes 74 0) || fail "$png: panel of a fresh attempt with $mowers mowers"
}

# The event box with the strawberry icon; the panel still shows the mowers before the loss.
check_strawberry_box() {
    local png=$1 mowers=$2
    "$probe" "$png" 188,208=8 189,209=15 190,210=0 191,211=7 458,279=7 199,223=0 200,225=15 \
        255,239=15 254,238=0 215,245=8 213,245=12 $(digit_probes 51 "$mowers") \
        || fail "$png: strawberry event box with $mowers mowers on the panel"
}

# The field of level 1 as drawn at the start: grass, the fixed stone's outline and the ring
# with its right column at x 619 and its bottom row at y 459.
"$probe" start.png 300,300=2 223,204=15 5,50=8 624,50=8 25,469=8 325,469=8 605,469=8 624,470=8 \
    || fail "start.png: the field"
check_fresh_panel start.png 3
check_strawberry_box loss1.png 3
check_fresh_panel restart1.png 2
check_strawberry_box loss2.png 2
check_fresh_panel restart2.png 1
check_strawberry_box loss3.png 1
check_fresh_panel restart3.png 0
check_strawberry_box loss4.png 0
# After a strawberry the wiped ring cell keeps a dark grey ground behind its new strawberry.
"$probe" restart1.png 1,221=8 || fail "restart1.png: the ring cell of the first loss"

# Game over: the same box, now with the mower as its icon, over the last field as it was left
# (mowers 0, the ring cell not yet given its strawberry back).
"$probe" game_over.png 188,208=8 189,209=15 191,211=7 200,225=15 255,239=15 225,250=7 \
    213,245=12 212,251=15 $(digit_probes 51 0) 5,230=8 || fail "game_over.png: game-over box"

# The record table follows, then the main menu with its frame.
"$probe" table.png 191,211=7 2>/dev/null && fail "table.png: still the game-over box"
"$probe" menu.png 200,100=15 201,101=8 202,102=7 || fail "menu.png: the main menu"
cmp -s TOP10.TBL "$source_dir/data/TOP10.TBL" || fail "a lost game changed the record file"

finish "four losses"
