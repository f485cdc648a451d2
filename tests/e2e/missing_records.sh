#!/bin/bash
# The real program headless without TOP10.TBL: the record-file message alone on the text screen
# and first on standard error, kept until a key, then exit status 1; nothing else is shown or
# created.
# Usage: missing_records.sh ZELMARO SOURCE_DIR [PNG_PROBE]
source "$(dirname "$0")/common.bash" "$@"
rm TOP10.TBL
message="Good file TOP10.TBL not found !!!"

cat > script.txt <<'SCRIPT'
2.0 snapshot message.txt
2.1 key space
5.0 snapshot late.txt
SCRIPT
status=0
"$zelmaro" --headless --script script.txt 2> stderr.txt || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
[ "$(head -n 1 stderr.txt)" = "$message" ] || fail "standard error: $(cat stderr.txt)"
# The second line says where the table was looked for, why it failed and what to do.
detail="zelmaro: $(pwd -P)/TOP10.TBL: missing (start the game in the folder that holds it, or give --user-data"
[[ $(tail -n +2 stderr.txt) == "$detail"*"--data-dir DIR"* ]] || fail "standard error, second line: $(tail -n +2 stderr.txt)"
[ "$(head -n 1 message.txt)" = "$message" ] || fail "row 1 of the screen: $(head -n 1 message.txt)"
[ "$(tail -n +2 message.txt | tr -d '\n')" = "" ] || fail "more than the message on the screen"
[ -e late.txt ] && fail "the run went on after the key"
[ -e TOP10.TBL ] && fail "a record file was made up"

# A window closed while the message waits ends the run as a failure too.
printf '1.0 quit\n' > script.txt
status=0
"$zelmaro" --headless --script script.txt 2> /dev/null || status=$?
[ "$status" -eq 1 ] || fail "closed during the message: exit status $status, expected 1"

finish "missing record file"
