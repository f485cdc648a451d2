#!/bin/bash
# The real program headless with a data folder: --data-dir makes the folder, gives it the
# shipped record table when it has none, and runs there; --user-data finds the player's folder
# by XDG_DATA_HOME, else HOME; a folder that cannot be used is a fatal failure (status 1).
# Usage: data_folder.sh ZELMARO SOURCE_DIR PNG_PROBE
source "$(dirname "$0")/common.bash" "$@"
shipped="$source_dir/data/TOP10.TBL"

# Leaves the title, snapshots the menu (a relative name: it lands in the data folder) and quits.
printf '0.1 key space\n0.5 snapshot menu.png\n0.6 quit\n' > script.txt
# play_in ARGS...: runs the program with the script above; sets $status.
play_in() {
    status=0
    "$zelmaro" --headless --script script.txt "$@" 2> stderr.txt || status=$?
}
menu_shown() { "$probe" "$1/menu.png" 200,100=15 255,140=11 255,172=7 2> /dev/null; }

# A folder that is not there yet, two levels deep, named relative to the working directory.
play_in --data-dir fresh/nested
[ "$status" -eq 0 ] || fail "new folder: exit status $status ($(cat stderr.txt))"
cmp -s fresh/nested/TOP10.TBL "$shipped" || fail "new folder: the shipped table was not copied"
menu_shown fresh/nested || fail "new folder: no menu snapshot in the data folder"
[ -e fresh/nested/TOP10.TBL.new ] && fail "new folder: the copy's temporary file stayed"

# A folder with a table of its own keeps it, whatever case its name is in.
mkdir -p own lower
printf 'Own\r\n 100 \r\n' > own/TOP10.TBL
for _ in 2 3 4 5 6 7 8 9 10; do printf 'Nobody\r\n 5000 \r\n' >> own/TOP10.TBL; done
cp own/TOP10.TBL own.expected
play_in --data-dir own
[ "$status" -eq 0 ] || fail "own table: exit status $status"
cmp -s own/TOP10.TBL own.expected || fail "own table: it was replaced"
cp "$shipped" lower/top10.tbl
play_in --data-dir "$work/lower"
[ "$status" -eq 0 ] || fail "lower-case table: exit status $status"
[ -e lower/TOP10.TBL ] && fail "lower-case table: a second table was copied beside it"

# --user-data: XDG_DATA_HOME when it is an absolute path, else HOME.
XDG_DATA_HOME="$work/xdg" play_in --user-data
[ "$status" -eq 0 ] || fail "XDG_DATA_HOME: exit status $status"
cmp -s xdg/zelmaro/TOP10.TBL "$shipped" || fail "XDG_DATA_HOME: no table in \$XDG_DATA_HOME/zelmaro"
menu_shown xdg/zelmaro || fail "XDG_DATA_HOME: no menu snapshot in the data folder"
for data_home in "" relative/path; do
    rm -rf home
    HOME="$work/home" XDG_DATA_HOME="$data_home" play_in --user-data
    [ "$status" -eq 0 ] || fail "XDG_DATA_HOME='$data_home': exit status $status"
    cmp -s home/.local/share/zelmaro/TOP10.TBL "$shipped" ||
        fail "XDG_DATA_HOME='$data_home': no table in ~/.local/share/zelmaro"
done
[ -e relative ] && fail "a relative XDG_DATA_HOME was used"
(unset HOME XDG_DATA_HOME; "$zelmaro" --headless --script script.txt --user-data 2> stderr.txt) && status=0 || status=$?
[ "$status" -eq 1 ] || fail "no HOME: exit status $status, expected 1"
grep -q '^Cannot find the data folder: ' stderr.txt || fail "no HOME: message $(cat stderr.txt)"

# A file where the folder should be: the message on the screen and on standard error until a
# key, then status 1; the game does not start.
touch blocked
printf '0.5 snapshot message.txt\n0.6 key space\n2.0 snapshot late.txt\n' > blocked.txt
status=0
"$zelmaro" --headless --script blocked.txt --data-dir blocked/inside 2> stderr.txt || status=$?
[ "$status" -eq 1 ] || fail "blocked folder: exit status $status, expected 1"
message="Cannot use the data folder blocked/inside: Not a directory"
[ "$(cat stderr.txt)" = "$message" ] || fail "blocked folder: standard error $(cat stderr.txt)"
[ "$(head -n 1 message.txt 2> /dev/null)" = "$message" ] || fail "blocked folder: the screen does not show it"
[ -e late.txt ] && fail "blocked folder: the run went on after the key"

finish "data folder"
