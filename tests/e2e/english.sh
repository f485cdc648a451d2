#!/bin/bash
# The real program headless in English (--lang en) beside the same runs in Russian: the credits
# card, the title picture, the menu, both help pages, the panel with a message box, the
# game-over box and the record table, read back as text by the glyph reader and held against
# the expected English screens; every picture, window and frame stands where the Russian run
# has it, and the record table file comes out the same in both languages.
# Usage: english.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"
reader=$(dirname "$probe")/png_text
expected=$source_dir/tests/e2e/fixtures

# run_in LANG [OPTION...]: the script of script.txt in the folder LANG, with its own copy of
# the shipped table; sets $status.
run_in() {
    local language=$1
    shift
    rm -rf "$language"
    mkdir "$language"
    cp TOP10.TBL "$language/"
    status=0
    (cd "$language" && "$zelmaro" --headless --lang "$language" "$@") || status=$?
    [ "$status" -eq 0 ] || fail "--lang $language $*: exit status $status"
}

# check_screens NAME...: each English snapshot reads as its expected text, and differs from the
# Russian one only in text cells.
check_screens() {
    for name in "$@"; do
        case $name in
            *.txt) cmp -s "en/$name" "$expected/english_$name" || fail "en/$name differs from english_$name" ;;
            *.png)
                "$reader" "en/$name" > "en/${name%.png}.txt"
                cmp -s "en/${name%.png}.txt" "$expected/english_${name%.png}.txt" ||
                    fail "en/$name does not read as english_${name%.png}.txt"
                "$reader" "en/$name" "ru/$name" || fail "$name: a picture differs between the languages" ;;
        esac
    done
}

# The title sequence left to run, the menu, and both help pages.
cat > script.txt <<'SCRIPT'
1.0 snapshot credits.png
6.0 snapshot title.png
7.0 key space
7.5 snapshot menu.png
7.6 key down
7.7 key enter
8.0 snapshot help_page_1.txt
8.1 key space
8.2 snapshot help_page_2.txt
8.3 key space
8.5 key esc
SCRIPT
for language in ru en; do run_in $language --script ../script.txt; done
"$reader" en/credits.png > en/credits.txt
cmp -s en/credits.txt "$expected/english_credits.txt" || fail "en/credits.png does not read as english_credits.txt"
check_screens title.png menu.png help_page_1.txt help_page_2.txt
# The Russian run is the one the other tests know.
cmp -s ru/help_page_1.txt "$expected/help_page_1.txt" || fail "the Russian help page 1 changed"

# A game lost four times to the strawberries: the first loss, the game-over box, the table.
cat > script.txt <<'SCRIPT'
0.1 key space
0.5 key enter
7.9 snapshot loss.png
8 key space
16 key space
24 key space
32 key space
36 snapshot game_over.png
40 key space
44 snapshot table.png
48 key esc
49 key esc
SCRIPT
for language in ru en; do run_in $language --script ../script.txt; done
check_screens loss.png game_over.png table.png
cmp -s en/TOP10.TBL TOP10.TBL || fail "a lost game in English changed the record file"

# A whole game played by the autoplay enters the table: the same bytes in either language.
for language in ru en; do run_in $language --autoplay --games 1 > /dev/null; done
cmp -s ru/TOP10.TBL TOP10.TBL && fail "the autoplay's game did not enter the table"
cmp -s en/TOP10.TBL ru/TOP10.TBL || fail "the table saved in English differs from the one saved in Russian"

finish "English screens"
