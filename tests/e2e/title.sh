#!/bin/bash
# The real program headless: the title sequence left to run (both cards on their clock, then the
# title picture until a key), and a key during the first caption stretch that ends it at once.
# Usage: title.sh ZELMARO SOURCE_DIR [PNG_PROBE]
source "$(dirname "$0")/common.bash" "$@"

# The main menu with the mark on item 1: a key that ended the title did not reach it.
check_menu_fresh() {
    "$probe" "$1" 255,140=11 384,163=11 255,172=7 255,204=7 200,100=15 0,0=0 || fail "$1: not the fresh menu"
}

# No key until the picture: the credits card until about 2.5 s, the presentation card until
# about 4.5 s, then the picture, which waits for the key at 7 s.
run <<'SCRIPT'
0.003 snapshot stretching.png
1.0 snapshot credits.png
3.5 snapshot presents.png
6.0 snapshot picture.png
7.0 key space
7.5 snapshot menu.png
8.0 quit
SCRIPT
[ "$status" -eq 0 ] || fail "full title run: exit status $status"
# Three source rows copied: the first glyph row of "К" doubled in white at rows 72 and 73, the
# rest still the dark grey caption at row 80 on.
"$probe" stretching.png 64,72=15 64,73=15 64,76=0 64,80=8 68,84=8 || fail "stretching.png: caption mid-stretch"
# The author's caption twice as tall in white over rows 72 to 85 from column 64, and the
# acknowledgement in light grey on row 22 from column 1 (its first character a blank).
"$probe" credits.png 64,72=15 64,85=15 65,73=15 63,80=0 64,86=0 64,71=0 67,76=15 \
    0,168=0 8,168=7 8,174=7 14,168=7 80,165=0 160,165=0 || fail "credits.png: card pixels"
"$probe" presents.png 112,72=15 118,85=15 115,80=0 111,72=0 64,72=0 8,168=0 || fail "presents.png: card pixels"
# The title picture: the band and the word's first and last letters, both plates with their
# frames, the barrel, a strawberry, the grounds and the mower's wheel.
"$probe" picture.png 2,12=9 418,88=9 10,20=15 10,25=15 12,22=9 358,50=15 363,50=9 \
    151,150=15 150,150=0 102,150=7 471,55=15 470,55=0 452,40=7 \
    150,250=12 190,250=9 150,380=4 13,310=12 15,310=8 \
    345,1=2 300,100=2 30,200=0 639,1=10 639,479=10 445,265=4 350,265=12 428,238=9 \
    || fail "picture.png: picture pixels"
check_menu_fresh menu.png

# A key during the first stretch: no second card, no picture; the menu replaces the 320×200
# screen, and the key (an arrow, which would move the mark) is not passed on.
run <<'SCRIPT'
0.005 key down
0.5 snapshot early_menu.png
0.6 quit
SCRIPT
[ "$status" -eq 0 ] || fail "early key run: exit status $status"
check_menu_fresh early_menu.png

finish "title sequence"
