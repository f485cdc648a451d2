#!/bin/bash
# The real program headless on inputs that must neither hang nor crash it: record tables that
# are no table (each the record-file failure with its reason on standard error, the file left as
# it was; another user's link among them), scripts that are no file, a script time past a day,
# script lines that are not UTF-8 or name a snapshot with a NUL byte, an audio log on a full device, a
# report run whose data folder cannot be used, and a window with no display to open it on.
# Usage: hostile_inputs.sh ZELMARO SOURCE_DIR [PNG_PROBE]
source "$(dirname "$0")/common.bash" "$@"
chmod 755 "$work"   # the unprivileged player below must reach its folders
message="Good file TOP10.TBL not found !!!"
# as_player COMMAND...: runs it as an unprivileged user when this is root, so permissions apply.
as_player() {
    if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}
# state PATH: what the path is now (kind, link, size, contents hash); compared before and after.
state() { stat -c '%F %s' "$1"; [ -L "$1" ] && readlink "$1"; [ -f "$1" ] && head -c 100000 "$1" | md5sum; }

# table_case NAME REASON: runs the program on the table planted in folder NAME and checks the
# message, the reason and that the table was left as it was.
table_case() {
    local name=$1 reason=$2 status=0
    local before
    before=$(state "$name/TOP10.TBL")
    (cd "$name" && as_player timeout 20 "$zelmaro" --headless --script ../message.txt 2> stderr.txt) || status=$?
    [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1"
    [ "$(head -n 1 "$name/stderr.txt")" = "$message" ] || fail "$name: standard error $(cat "$name/stderr.txt")"
    [ "$(sed -n 2p "$name/stderr.txt")" = "zelmaro: $(cd "$name" && pwd -P)/TOP10.TBL: $reason" ] ||
        fail "$name: second line $(sed -n 2p "$name/stderr.txt"), expected the reason $reason"
    [ "$(head -n 1 "$name/shown.txt" 2> /dev/null)" = "$message" ] || fail "$name: the screen does not show the message"
    [ "$(state "$name/TOP10.TBL")" = "$before" ] || fail "$name: the table was changed"
}
printf '0.5 snapshot shown.txt\n0.6 key space\n' > message.txt
for name in fifo zero folder huge unreadable short; do mkdir "$name" && chmod 777 "$name"; done
mkfifo fifo/TOP10.TBL
ln -s /dev/zero zero/TOP10.TBL
mkdir folder/TOP10.TBL
cp TOP10.TBL huge/ && truncate -s 4G huge/TOP10.TBL
cp TOP10.TBL unreadable/ && chmod 000 unreadable/TOP10.TBL
head -n 19 TOP10.TBL > short/TOP10.TBL
table_case fifo "not a regular file"
table_case zero "not a regular file"
table_case folder "not a regular file"
table_case huge "too large: more than 65536 bytes"
table_case unreadable "unreadable: Permission denied"
table_case short "not in the table's format: the data end at line 20, where the total of place 10 should be"
# Another user's link to the player's own table, in a folder that user may write: not followed.
if [ "$(id -u)" -eq 0 ]; then
    mkdir foreign && chmod 777 foreign
    cp TOP10.TBL foreign/mine.tbl && chown nobody foreign/mine.tbl
    ln -s mine.tbl foreign/TOP10.TBL && chown -h daemon foreign/TOP10.TBL
    mine=$(state foreign/mine.tbl)
    table_case foreign "it is a link that neither the player nor the owner of the file it leads to made; it is not followed"
    [ "$(state foreign/mine.tbl)" = "$mine" ] || fail "foreign link: the player's file was changed"
fi

# Scripts that are no regular file, or run past a day: refused at once with status 2.
mkfifo script.fifo
mkdir script.folder
printf '1e9 quit\n' > late.txt
for script in script.fifo script.folder /dev/zero late.txt; do
    status=0
    timeout 20 "$zelmaro" --headless --script "$script" 2> stderr.txt || status=$?
    [ "$status" -eq 2 ] || fail "script $script: exit status $status, expected 2"
    [ "$(wc -l < stderr.txt)" -eq 1 ] && grep -q "^zelmaro: .*$script" stderr.txt ||
        fail "script $script: message $(cat stderr.txt)"
done
grep -q 'the time 1e9 lies beyond a day' stderr.txt || fail "late script: message $(cat stderr.txt)"

# Lines that are no command: text that is not UTF-8, a snapshot name with a NUL byte.
printf '1 key text a\xffb\n2 quit\n' > invalid_byte.txt
printf '1 key text \xc0\xaf\n2 quit\n' > overlong.txt
printf '1 snapshot a\0b.png\n2 quit\n' > nul_name.txt
for script in invalid_byte.txt overlong.txt nul_name.txt; do
    status=0
    timeout 20 "$zelmaro" --headless --script "$script" 2> stderr.txt || status=$?
    [ "$status" -eq 2 ] || fail "script $script: exit status $status, expected 2"
    grep -q "^zelmaro: .*$script line 1: " stderr.txt || fail "script $script: message $(cat stderr.txt)"
done
[ ! -e a ] && [ ! -e b.png ] || fail "the snapshot with a NUL byte wrote a file"

# The start tune of the first field meets a full device under the audio log: the run ends at once
# with the reason.
printf '0.5 key space\n1.5 key enter\n5 quit\n' > script.txt
status=0
timeout 20 "$zelmaro" --headless --script script.txt --audio-log /dev/full 2> stderr.txt || status=$?
[ "$status" -eq 2 ] || fail "full audio log: exit status $status, expected 2"
[ "$(cat stderr.txt)" = "zelmaro: cannot write the audio log /dev/full: No space left on device" ] ||
    fail "full audio log: message $(cat stderr.txt)"

# The report mode has no one to press a key: a data folder it cannot use ends it at once.
touch blocked
mkdir sealed && chmod 555 sealed
report_case() {
    local name=$1 expected=$2 status=0
    shift 2
    "$@" > /dev/null 2> stderr.txt || status=$?
    [ "$status" -eq 1 ] || fail "report run, $name: exit status $status, expected 1 (124: it hung)"
    grep -q "^$expected" stderr.txt || fail "report run, $name: message $(cat stderr.txt)"
}
report_case "a file in the way" "Cannot use the data folder blocked/inside: Not a directory" \
    timeout 20 "$zelmaro" --headless --autoplay --games 1 --data-dir blocked/inside
report_case "no HOME" "Cannot find the data folder: " \
    env -u HOME -u XDG_DATA_HOME timeout 20 "$zelmaro" --headless --autoplay --games 1 --user-data
report_case "an unwritable folder" "Cannot copy the record table into sealed: Permission denied" \
    as_player timeout 20 "$zelmaro" --headless --autoplay --games 1 --data-dir sealed

# No display for the window: the specified message, then what was missing.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 20 "$zelmaro" > /dev/null 2> stderr.txt || status=$?
[ "$status" -eq 1 ] || fail "no display: exit status $status, expected 1"
grep -qx "Sorry, you must have SVGA graphics to play game ZELMARO" stderr.txt || fail "no display: $(cat stderr.txt)"
grep -qx "zelmaro: no display was found (DISPLAY is not set)" stderr.txt || fail "no display: $(cat stderr.txt)"
# SDL tries every display it knows, Wayland too, whose library would add lines of its own.
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER timeout 20 "$zelmaro" > /dev/null 2> stderr.txt
[ "$(cat stderr.txt)" = "Sorry, you must have SVGA graphics to play game ZELMARO
zelmaro: no display was found (DISPLAY is not set)" ] || fail "no display, no runtime folder: $(cat stderr.txt)"

finish "hostile inputs"
