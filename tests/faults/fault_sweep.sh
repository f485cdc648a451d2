#!/bin/bash
# Every C library call of a whole save, made to fail in turn by the preload library: for a table
# replaced whole (by its player, and by root, who keeps the player as its owner), one with a
# second name (a hard link) and one in a folder that refuses new files, both rewritten in place. After each run the table holds exactly the old bytes or the
# new, the exit status and the message say which, no temporary is left unless the message names
# it (and the next save removes it then), and nothing crashed. A run whose temporary's removal
# fails too follows every fault of the table replaced whole.
# Usage: fault_sweep.sh SAVE_DRIVER FAULT_LIBRARY SOURCE_DIR [--all | --seed N]
#   --seed N (the default, N = 23): each call's every number with one error picked by the seed
#   --all: each call's every number with every error
set -u
driver=$(realpath "$1") library=$(realpath "$2") source_dir=$(realpath "$3") choice=${4:---seed} seed=${5:-23}
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0 runs=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
as_player() {
    if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}
# Under the sanitizers their runtime must come first in the preload list.
runtime=$(ldd "$driver" | awk '/libasan/ { print $3 }')
preload="${runtime:+$runtime:}$library"
errors=(EIO ENOSPC EDQUOT EINTR EACCES short)
old="$source_dir/data/TOP10.TBL"
mkdir "$work/counts" && chmod 777 "$work/counts"

# setup KIND: a fresh folder $work/KIND holding the old table, the player's.
setup() {
    local folder=$work/$1
    chmod -R u+w "$folder" 2> /dev/null
    rm -rf "$folder" && mkdir "$folder" && cp "$old" "$folder/TOP10.TBL"
    [ "$1" = linked ] && ln "$folder/TOP10.TBL" "$folder/backup.tbl"
    [ "$(id -u)" -eq 0 ] && chown -R nobody "$folder"
    [ "$1" = sealed ] && chmod 555 "$folder"
}
# save KIND FAULTS: the driver in $work/KIND with the faults; sets $status, standard error in
# $work/KIND.stderr.
save() {
    status=0
    local player=as_player
    [ "$1" = owned ] && player=
    (cd "$work/$1" && $player env LD_PRELOAD="$preload" ZELMARO_FAULTS="$2" \
        ZELMARO_FAULT_COUNTS="$work/counts/$1" timeout 30 "$driver") 2> "$work/$1.stderr" || status=$?
}
temporaries() { find "$work/$1" -name 'TOP10.TBL.zelmaro-save-*' -printf '%f\n'; }

# check KIND LABEL: the verdict on the run just made.
check() {
    local kind=$1 label="$1 $2" table=$work/$1/TOP10.TBL stderr=$work/$1.stderr held=neither
    runs=$((runs + 1))
    cmp -s "$table" "$old" && held=old
    cmp -s "$table" "$work/new.$kind" && held=new
    case "$status:$held" in
        0:new) [ -s "$stderr" ] && fail "$label: saved, yet a message: $(cat "$stderr")" ;;
        1:old) grep -q '^Cannot save TOP10.TBL: ' "$stderr" || fail "$label: the old table, message $(cat "$stderr")" ;;
        1:new) grep -q ': saved, then not readable: ' "$stderr" ||
                   fail "$label: the new table, message $(cat "$stderr")" ;;
        *) fail "$label: exit status $status, the table holds $held ($(cat "$stderr"))" ;;
    esac
    [ "$kind" = linked ] && ! cmp -s "$table" "$work/linked/backup.tbl" && fail "$label: the two names differ"
    local left
    left=$(temporaries "$kind")
    [ -z "$left" ] && return
    grep -q "the temporary $left is left behind" "$stderr" || fail "$label: the temporary $left is left unnamed"
    chmod -R u+w "$work/$kind"
    save "$kind" ""
    [ "$status" -eq 0 ] && [ -z "$(temporaries "$kind")" ] || fail "$label: the next save left $(temporaries "$kind")"
}

kinds="whole linked sealed"
[ "$(id -u)" -eq 0 ] && kinds="whole owned linked sealed"
for kind in $kinds; do
    setup "$kind"
    save "$kind" ""
    [ "$status" -eq 0 ] || fail "$kind: the save without faults: status $status ($(cat "$work/$kind.stderr"))"
    cp "$work/$kind/TOP10.TBL" "$work/new.$kind"
    cmp -s "$work/new.$kind" "$old" && fail "$kind: the save without faults changed nothing"
    [ "$kind" = owned ] && [ "$(stat -c %U "$work/owned/TOP10.TBL")" != nobody ] && fail "owned: the owner changed"
    cp "$work/counts/$kind" "$work/calls.$kind"
    picked=$seed
    while read -r call count; do
        for ((number = 1; number <= count; number++)); do
            if [ "$choice" = --all ]; then chosen=("${errors[@]}"); else chosen=("${errors[picked++ % ${#errors[@]}]}"); fi
            for error in "${chosen[@]}"; do
                setup "$kind"
                save "$kind" "$call:$number:$error"
                check "$kind" "$call:$number:$error"
                [ "$kind" = whole ] && [ "$call" != unlink ] || continue
                setup "$kind"
                save "$kind" "$call:$number:$error,unlink:1:EIO"
                check "$kind" "$call:$number:$error,unlink:1:EIO"
            done
        done
    done < "$work/calls.$kind"
done
for kind in $kinds; do echo "$kind: $(awk '$2 > 0 { printf "%s %s  ", $1, $2 }' "$work/calls.$kind")"; done
echo "$runs runs"
[ "$failures" -eq 0 ] && echo "fault sweep: all checks passed"
exit $((failures > 0))
