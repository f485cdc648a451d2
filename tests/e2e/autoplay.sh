#!/bin/bash
# The real program headless with --autoplay: the report mode plays a whole game, through the
# name window into TOP10.TBL with its total, and prints its lines; each game of a report starts
# at its own clock, 40 s after the one before, whatever the game before did; a key from the keyboard in
# the middle of play hands the game back, so the mower runs on into a loss whose box then stays.
# Usage: autoplay.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"

status=0
"$zelmaro" --headless --autoplay --games 1 --clock 43200 > report.txt || status=$?
[ "$status" -eq 0 ] || fail "report mode: exit status $status"
[ "$(wc -l < report.txt)" -eq 5 ] ||
    fail "report mode: not the game's line, the clean share, the completable share, the generous player's and the summary"
game_line='^game 1: fields passed 3, mowers lost [0-9], steps per field [0-9]+ [0-9]+ [0-9]+, '
game_line+='total ([0-9]+) \(lower bound [0-9]+\), start clock [0-9.]+$'
[[ $(head -n 1 report.txt) =~ $game_line ]] || fail "report mode: the game line: $(head -n 1 report.txt)"
total=${BASH_REMATCH[1]:-none}
completable='^all three first attempts completable: (0\.00 % \(0|100\.00 % \(1) of 1\) of the games$'
[[ $(sed -n 3p report.txt) =~ $completable ]] || fail "report mode: the completable share: $(sed -n 3p report.txt)"
generous='^a generous player who cannot foresee the barrels: (0\.00 % \(0|100\.00 % \(1) of 1\) without a loss; '
generous+="the autoplay's share [0-9]\.[0-9]{3} of it; [01] games the autoplay passed without a loss where it ran dry$"
[[ $(sed -n 4p report.txt) =~ $generous ]] || fail "report mode: the generous player's share: $(sed -n 4p report.txt)"
summary='^summary: 100\.00 % \(1 of 1\) passed all three fields, mean total [0-9]+\.[0-9]{2}× the lower bound$'
[[ $(tail -n 1 report.txt) =~ $summary ]] || fail "report mode: the summary: $(tail -n 1 report.txt)"
# The best total of the shipped table is 2417, so the game takes place 1: "Автомат" in code page
# 866, then its total as the table writes totals.
printf '\x80\xa2\xe2\xae\xac\xa0\xe2\r\n %s \r\n' "$total" > expected_head.bin
cmp -s <(head -c "$(wc -c < expected_head.bin)" TOP10.TBL) expected_head.bin ||
    fail "TOP10.TBL does not start with the autoplay's name and total $total"

mkdir two && cp "$source_dir/data/TOP10.TBL" two/
status=0
"$zelmaro" --headless --autoplay --games 2 --clock 43200 --data-dir two > two/report.txt || status=$?
[ "$status" -eq 0 ] || fail "two games: exit status $status"
[ "$(head -n 1 two/report.txt)" = "$(head -n 1 report.txt)" ] || fail "the first game is not the same game"
start_clock() { sed -n "$1s/.*start clock \([0-9.]*\)$/\1/p" two/report.txt; }
awk -v a="$(start_clock 1)" -v b="$(start_clock 2)" 'BEGIN { exit !(b - a > 39.9 && b - a < 40.1) }' ||
    fail "the second game does not start 40 s after the first: $(start_clock 1), $(start_clock 2)"

# Play begins at about 8.3 s, and the first field takes minutes. The blank at 20 s is a key of
# the player's, which the mower ignores; driving straight on, it meets the ring within 9 s.
cp "$source_dir/data/TOP10.TBL" .
cat > script.txt <<'SCRIPT'
20 key space
35 snapshot handed_back_a.png
40 snapshot handed_back_b.png
41 quit
SCRIPT
status=0
"$zelmaro" --headless --autoplay --clock 43200 --script script.txt || status=$?
[ "$status" -eq 0 ] || fail "handing back: exit status $status"
"$probe" handed_back_a.png 188,208=8 189,209=15 190,210=0 191,211=7 256,240:447,255~15 ||
    fail "handed_back_a.png: no event box after the mower ran on by itself"
cmp -s handed_back_a.png handed_back_b.png || fail "the box went away without a key from the player"

finish "autoplay"
