#!/bin/bash
# The real program headless: start-up, the title ended by a key, the main menu, both help pages and back, and the three
# ways out of the menu (Escape, the exit item, a closed window), each with exit status 0.
# Usage: menu_help.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"

# The mark frame (light cyan 11, or grey 7 when not selected) of items 1 to 3, with the frames
# and the panel that always stand.
check_menu() {
    local png=$1 marks=("$2" "$3" "$4") probes=() top
    for item in 0 1 2; do
        top=$((140 + 32 * item))
        probes+=("255,$top=${marks[item]}" "384,$((top + 23))=${marks[item]}" "320,$top=${marks[item]}")
        probes+=("263,$((top + 3))=15" "376,$((top + 20))=15" "262,$((top + 2))=8" "377,$((top + 21))=8")
        probes+=("258,$((top + 10))=7")
    done
    probes+=(200,100=15 438,267=15 201,101=8 437,266=8 202,102=7 436,265=7 199,100=0 439,268=0 0,0=0)
    "$probe" "$png" "${probes[@]}" || fail "$png: menu pixels"
}

# Each run first ends the title sequence with a key.
run <<'SCRIPT'
0.1 key space
0.5 snapshot menu.png
0.6 key down
0.7 snapshot menu_item2.png
0.8 key enter
1.0 snapshot help1.txt
# An arrow is one key on a help page.
1.1 key up
1.2 snapshot help2.txt
1.3 key space
1.5 snapshot back.png
1.6 key esc
5.0 snapshot late.png
SCRIPT
[ "$status" -eq 0 ] || fail "Escape in the menu: exit status $status"
[ -e late.png ] && fail "the run went on after Escape"
check_menu menu.png 11 7 7
check_menu menu_item2.png 7 11 7
check_menu back.png 11 7 7
cmp -s help1.txt "$source_dir/tests/e2e/fixtures/help_page_1.txt" || fail "help page 1 differs"
cmp -s help2.txt "$source_dir/tests/e2e/fixtures/help_page_2.txt" || fail "help page 2 differs"
cmp -s TOP10.TBL "$source_dir/data/TOP10.TBL" || fail "the record file changed"

rm -f late.png
run <<'SCRIPT'
0.1 key space
0.5 key down
0.6 key down
0.7 snapshot exit_item.png
0.8 key enter
5.0 snapshot late.png
SCRIPT
[ "$status" -eq 0 ] || fail "the exit item: exit status $status"
[ -e late.png ] && fail "the run went on after the exit item"
check_menu exit_item.png 7 7 11

run <<'SCRIPT'
0.1 key space
0.5 quit
SCRIPT
[ "$status" -eq 0 ] || fail "a closed window: exit status $status"

finish "menu and help pages"
