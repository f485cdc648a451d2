#!/bin/bash
# The real program headless: a game lost four times shows the game-over box, then the record
# table (heads in white, entries in light cyan, the file untouched), then the main menu with
# light cyan item texts. The mower runs into the edge on its own within each 8 s window, and a
# blank key every 8 s takes each message away; blanks are ignored while the mower drives.
# Usage: records_lost_game.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"

cat > script.txt <<'SCRIPT'
0.1 key space
0.5 key enter
8 key space
16 key space
24 key space
# The fourth loss: the next level start hands over to the game-over box.
32 key space
36 snapshot game_over.png
40 key space
44 snapshot table.png
48 key space
52 snapshot menu.png
56 key esc
SCRIPT
status=0
"$zelmaro" --headless --script script.txt || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
cmp -s TOP10.TBL "$source_dir/data/TOP10.TBL" || fail "a lost game changed the record file"

# The game-over box stands over the field, where the table's black name body will come.
"$probe" game_over.png 240,160:319,319~2 || fail "game_over.png: the table came before its key"
# Window, frames and grey fill; title and heads white; place numbers and names light cyan.
"$probe" table.png 163,50:500,50=8 163,333:500,333=8 164,51=15 165,52=0 166,53=7 207,63=15 206,62=0 \
    208,64:447,95~15 208,64:447,95!11 176,128:231,143~15 176,128:231,143!11 \
    248,160:319,175~11 248,160:319,175!15 400,160:487,175~11 192,304:207,319~11 \
    248,272:487,319!11 || fail "table.png: the record table"
# The menu after the table: item texts in the light cyan the table left, the first item marked.
"$probe" menu.png 264,144:375,159~11 264,144:375,159!15 264,208:375,223~11 255,140=11 255,172=7 \
    202,102=7 || fail "menu.png: the menu after the table"

finish "lost game and record table"
