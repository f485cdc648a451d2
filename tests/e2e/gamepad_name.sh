#!/bin/bash
# The real program headless: the autoplay mows the three fields, the player takes over with the
# pad in the last field's box and enters a name by pad (Latin letters, a Cyrillic one, a digit,
# one taken back), which goes into TOP10.TBL, and its replay proves; the candidate letter stands
# marked meanwhile.
# Usage: gamepad_name.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"

# The same run without the player first, to learn when the last field's box comes: the box's
# tune begins with a C of 264.04 Hz sounding 0.065625 s, long after the one of the box before.
echo "2000 quit" > script.txt
status=0
"$zelmaro" --headless --autoplay --clock 43200 --script script.txt --audio-log audio.txt || status=$?
[ "$status" -eq 0 ] || fail "the autoplay's run: exit status $status"
box=$(awk '$2 == "264.04" && $3 == "0.065625" { if (n == 0 || $1 - last > 1) ++n; last = $1
                                              if (n == 3) { print $1; exit } }' audio.txt)
[ -n "$box" ] || { fail "no third field passed in the autoplay's run"; finish "gamepad name"; }

# The autoplay would take the box away a second after it came; A does it sooner, the player's.
# Then the name: Up shows the candidate A, A takes it; Up B, Right takes it; Up Up C, A takes
# it, B takes it back; twelve times Down from A is Я; twice Down is 9; Up shows B, Start ends.
buttons="a up a up right up up a b $(printf 'down %.0s' {1..12}) a down down right up"
cp "$source_dir/data/TOP10.TBL" .
awk -v box="$box" -v buttons="$buttons" 'BEGIN {
    printf "%.3f pad a\n", box + 0.5
    n = split(buttons, button, " ")
    for (i = 2; i <= n; ++i) printf "%.3f pad %s\n", box + 1.5 + 0.05 * i, button[i]
    t = box + 1.5 + 0.05 * n
    printf "%.3f snapshot name.png\n%.3f pad start\n", t + 0.2, t + 0.4
    printf "%.3f snapshot table.png\n%.3f quit\n", t + 1, t + 1.2
}' > script.txt
status=0
"$zelmaro" --headless --autoplay --clock 43200 --script script.txt --record-to rec || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
# Its replay holds the buttons of the name window, and proves the name they typed.
replay=$(ls rec/game-*.replay | tail -n 1)
grep -q '[0-9]pup' "$replay" && grep -q '^name =ABЯ9$\|^name =AB%9F9$' "$replay" || fail "the replay's name window: $(tail -n 3 "$replay")"
status=0
"$zelmaro" --verify "$replay" > verify.log || status=$?
[ "$status" -eq 0 ] && [ "$(sed -n 3p verify.log)" = "the name is the one recorded" ] ||
    fail "the pad's name did not verify: status $status, $(cat verify.log)"

# "ABЯ9" in code page 866 at place 1 with its total, the shipped place 1 now place 2.
[ "$(head -c 6 TOP10.TBL | od -An -tx1 | tr -d ' ')" = "41429f390d0a" ] ||
    fail "TOP10.TBL does not start with the name ABЯ9: $(head -n 1 TOP10.TBL | od -c | head -n 2)"
[[ $(sed -n 2p TOP10.TBL) =~ ^\ [0-9]+\ $'\r'$ ]] || fail "no total after the name"
cmp -s <(sed -n 3,20p TOP10.TBL) <(head -n 18 "$source_dir/data/TOP10.TBL") ||
    fail "the shipped places did not move down by one"

# The name in light cyan in the field; the candidate B after it in yellow over a yellow line.
"$probe" name.png 288,256:319,271~11 288,256:319,271!14 320,271:327,271=14 320,256:327,270~14 \
    328,256:351,271=0 279,255=15 || fail "name.png: the name and its marked candidate"
"$probe" table.png 164,51=15 248,160:319,175~11 || fail "table.png: no record table after Start"

finish "gamepad name"
