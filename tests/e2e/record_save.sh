#!/bin/bash
# The real program headless saving its result at the end of an autoplay game: two games that
# finish together in one folder both keep their results; a table in a folder the player cannot
# write is rewritten in place; a table that cannot be written at all ends the run at once with
# the reason, the old table whole; a linked table is saved where the link leads; the table keeps
# its mode; a lock held elsewhere for good is given up after 10 s, the result kept beside the
# table until a start or a save gets the lock. The player is an unprivileged
# user when this runs as root, so permissions apply.
# Usage: record_save.sh ZELMARO SOURCE_DIR [PNG_PROBE]
source "$(dirname "$0")/common.bash" "$@"
chmod 755 "$work"
shipped="$source_dir/data/TOP10.TBL"
as_player() {
    if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}
# play FOLDER: one autoplay game in the data folder FOLDER as the player; sets $status.
play() {
    status=0
    as_player timeout 120 "$zelmaro" --headless --autoplay --games 1 --data-dir "$1" > "$1.report" 2> "$1.stderr" ||
        status=$?
}
# The autoplay's name, "Автомат" in code page 866, at the start of a name line.
entries() { grep -c $'^\x80\xa2\xe2\xae\xac\xa0\xe2\r$' "$1"; }
# folder NAME: a fresh data folder holding the shipped table, both the player's.
folder() { mkdir "$1" && cp "$shipped" "$1/TOP10.TBL" && chmod 666 "$1/TOP10.TBL" && chmod 777 "$1"; }

# Two games at once in one folder: each save reads the table again under the lock.
folder together
play together & first=$!
play together
second_status=$status
wait "$first" || fail "together: the first game's exit status $?"
[ "$second_status" -eq 0 ] || fail "together: exit status $second_status ($(cat together.stderr))"
[ "$(entries together/TOP10.TBL)" -eq 2 ] || fail "together: $(entries together/TOP10.TBL) results in the table, expected 2"

# A writable table in a folder the player cannot write: rewritten in place.
folder sealed
inode=$(stat -c %i sealed/TOP10.TBL)
chmod 555 sealed
play sealed
[ "$status" -eq 0 ] || fail "sealed folder: exit status $status ($(cat sealed.stderr))"
[ "$(entries sealed/TOP10.TBL)" -eq 1 ] || fail "sealed folder: the result is not in the table"
[ "$(stat -c %i sealed/TOP10.TBL)" = "$inode" ] || fail "sealed folder: the table is another file"

# Neither table nor folder writable: the reason at once, and the old table.
folder locked
chmod 444 locked/TOP10.TBL
chmod 555 locked
play locked
[ "$status" -eq 1 ] || fail "locked table: exit status $status, expected 1 (124: it hung)"
[ "$(cat locked.stderr)" = "Cannot save TOP10.TBL: Permission denied" ] || fail "locked table: $(cat locked.stderr)"
cmp -s locked/TOP10.TBL "$shipped" || fail "locked table: the old table is not whole"

# A table linked to a shared one: the result goes to the shared table, the link stays.
folder shared
mkdir linked && chmod 777 linked
ln -s ../shared/TOP10.TBL linked/TOP10.TBL
[ "$(id -u)" -eq 0 ] && chown -h nobody linked/TOP10.TBL   # the player's own link
play linked
[ "$status" -eq 0 ] || fail "linked table: exit status $status ($(cat linked.stderr))"
[ -L linked/TOP10.TBL ] || fail "linked table: the link was replaced"
[ "$(entries shared/TOP10.TBL)" -eq 1 ] || fail "linked table: the shared table did not get the result"

# A private table stays private.
folder private
chmod 600 private/TOP10.TBL
[ "$(id -u)" -eq 0 ] && chown nobody private/TOP10.TBL
play private
[ "$status" -eq 0 ] || fail "private table: exit status $status ($(cat private.stderr))"
[ "$(stat -c %a private/TOP10.TBL)" = 600 ] || fail "private table: mode $(stat -c %a private/TOP10.TBL)"
[ "$(entries private/TOP10.TBL)" -eq 1 ] || fail "private table: the result is not in the table"

# A lock that another program holds and keeps: the save waits 10 s of the run's clock, telling
# the player, then gives up with the reason and leaves the table as it was; the result is kept
# beside it, and enters it at the next start or save that gets the lock.
folder held
exec 9< held/TOP10.TBL
flock -s 9
play held 9<&-
[ "$status" -eq 1 ] || fail "held lock: exit status $status, expected 1 (124: it hung)"
pending=(held/TOP10.TBL.zelmaro-pending-*)
[ "$(cat held.stderr)" = "zelmaro: another game or program holds the lock on TOP10.TBL; waiting up to 10 s to save
Cannot save TOP10.TBL: another game or program held its lock for 10 s; the result is kept beside it and enters the table at the next save or start
zelmaro: the result is kept in ${pending[0]#held/}" ] || fail "held lock: $(cat held.stderr)"
cmp -s held/TOP10.TBL "$shipped" || fail "held lock: the table was changed"
[ "${#pending[@]}" -eq 1 ] && [ "$(entries "${pending[0]}")" -eq 1 ] || fail "held lock: no result kept: ${pending[*]}"
# start FOLDER: a run that starts and quits in the data folder FOLDER as the player.
start() {
    echo "0.5 quit" > "$1.script"
    as_player timeout 20 "$zelmaro" --headless --script "$1.script" --data-dir "$1" > /dev/null 2> "$1.stderr"
}
start held 9<&-
[ "$(cat held.stderr)" = "zelmaro: the results kept beside TOP10.TBL wait for the next save: another game or program holds its lock" ] ||
    fail "a start while the lock is held: $(cat held.stderr)"
[ -e "${pending[0]}" ] && cmp -s held/TOP10.TBL "$shipped" || fail "a start while the lock is held entered the result"
exec 9<&-
play held
[ "$status" -eq 0 ] || fail "the next save: exit status $status ($(cat held.stderr))"
[ "$(entries held/TOP10.TBL)" -eq 2 ] || fail "the next save: $(entries held/TOP10.TBL) results in the table, expected 2"
[ -e "${pending[0]}" ] && fail "the next save left the kept result"
grep -q "kept in ${pending[0]#held/} while another held the table's lock, is now in the table" held.stderr ||
    fail "the next save did not tell of the kept result: $(cat held.stderr)"
exec 9< held/TOP10.TBL
flock -s 9
play held 9<&-
exec 9<&-
start held
[ "$(entries held/TOP10.TBL)" -eq 3 ] || fail "the next start: $(entries held/TOP10.TBL) results in the table, expected 3"
ls held/TOP10.TBL.zelmaro-pending-* > /dev/null 2>&1 && fail "the next start left the kept result"
grep -q "is now in the table" held.stderr || fail "the next start did not tell of the kept result: $(cat held.stderr)"

finish "record save"
