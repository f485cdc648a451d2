#!/bin/bash
# Every C library call of a whole save, made to fail in turn by the preload library: for a table
# replaced whole (by its player, and by root, who keeps the player as its owner), one with a
# second name (a hard link) and one in a folder that refuses new files, both rewritten in place. After each run the table holds exactly the old bytes or the
# new, the exit status and the message say which, no temporary is left unless the message names
# it (and the next save removes it then), and nothing crashed. A run whose temporary's removal
# fails too follows every fault of the table replaced whole, and the tables rewritten in place
# meet every ftruncate failing as well. The same for a window's setting written into the settings
# file; and a game recorded as a replay goes on whatever fails, the replay either whole or told
# on standard error, and never left without its first line.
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

old_settings=$'# the player\'s\nvolume = 50\nsound = on\n'
new_settings=$'# the player\'s\nvolume = 60\nsound = on\n'

# setup KIND: a fresh folder $work/KIND holding the old table (and settings), the player's.
setup() {
    local folder=$work/$1
    chmod -R u+w "$folder" 2> /dev/null
    rm -rf "$folder" && mkdir "$folder" && cp "$old" "$folder/TOP10.TBL"
    [ "$1" = settings ] && printf '%s' "$old_settings" > "$folder/zelmaro.conf"
    [ "$1" = linked ] && ln "$folder/TOP10.TBL" "$folder/backup.tbl"
    [ "$(id -u)" -eq 0 ] && chown -R nobody "$folder"
    [ "$1" = sealed ] && chmod 555 "$folder"
}
# save KIND FAULTS: the driver in $work/KIND with the faults; sets $status, standard error in
# $work/KIND.stderr.
save() {
    status=0
    local player=as_player change=()
    [ "$1" = owned ] && player=
    [ "$1" = settings ] && change=(setting volume 60)
    [ "$1" = replay ] && change=(replay)
    (cd "$work/$1" && $player env LD_PRELOAD="$preload" ZELMARO_FAULTS="$2" \
        ZELMARO_FAULT_COUNTS="$work/counts/$1" timeout 30 "$driver" "${change[@]}") 2> "$work/$1.stderr" || status=$?
}
temporaries() { find "$work/$1" -name '*.zelmaro-save-*' -printf '%f\n'; }

# check_table KIND LABEL: the table holds the old bytes or the new, as the status says.
check_table() {
    local table=$work/$1/TOP10.TBL stderr=$work/$1.stderr held=neither
    cmp -s "$table" "$old" && held=old
    cmp -s "$table" "$work/new.$1" && held=new
    case "$status:$held" in
        0:new) [ -s "$stderr" ] && fail "$2: saved, yet a message: $(cat "$stderr")" ;;
        1:old) grep -q '^Cannot save TOP10.TBL: ' "$stderr" || fail "$2: the old table, message $(cat "$stderr")" ;;
        1:new) grep -q ': saved, then not readable: ' "$stderr" ||
                   fail "$2: the new table, message $(cat "$stderr")" ;;
        *) fail "$2: exit status $status, the table holds $held ($(cat "$stderr"))" ;;
    esac
    [ "$1" = linked ] && ! cmp -s "$table" "$work/linked/backup.tbl" && fail "$2: the two names differ"
}

# check_setting LABEL: the settings file holds the old lines or the new, as the status says.
check_setting() {
    local file=$work/settings/zelmaro.conf stderr=$work/settings.stderr held=neither
    [ "$(cat "$file"; echo .)" = "${old_settings}." ] && held=old
    [ "$(cat "$file"; echo .)" = "${new_settings}." ] && held=new
    case "$status:$held" in
        0:new) [ -s "$stderr" ] && fail "$1: written, yet a message: $(cat "$stderr")" ;;
        1:old) grep -q '^zelmaro: cannot keep the setting volume in zelmaro.conf: ' "$stderr" ||
                   fail "$1: the old file, message $(cat "$stderr")" ;;
        *) fail "$1: exit status $status, the file holds $held ($(cat "$stderr"))" ;;
    esac
}

# check_replay LABEL: the game went on; its replay is whole, or standard error says it is not.
check_replay() {
    local stderr=$work/replay.stderr replays
    replays=$(find "$work/replay/replays" -name 'game-*.replay' 2> /dev/null)
    [ "$status" -eq 0 ] || fail "$1: exit status $status ($(cat "$stderr"))"
    if [ ! -s "$stderr" ]; then
        [ "$(echo "$replays" | wc -w)" -eq 1 ] && tail -n 1 "$replays" | grep -q '^result abandoned ' ||
            fail "$1: no message, yet no whole replay: $replays"
    elif grep -q '^zelmaro: cannot write the replay ' "$stderr"; then
        for file in $replays; do
            [ "$(head -n 1 "$file" | grep -c '^zelmaro-replay 2 .* language ru$')" -eq 1 ] ||
                fail "$1: a file without its first line stays: $(head -c 40 "$file")"
        done
    else
        grep -q '^zelmaro: cannot create a replay in replays: ' "$stderr" && [ -z "$replays" ] ||
            fail "$1: message $(cat "$stderr"), files $replays"
    fi
}

# check KIND LABEL: the verdict on the run just made.
check() {
    local kind=$1 label="$1 $2" stderr=$work/$1.stderr left
    runs=$((runs + 1))
    case $kind in
        settings) check_setting "$label" ;;
        replay) check_replay "$label" ;;
        *) check_table "$kind" "$label" ;;
    esac
    left=$(temporaries "$kind")
    [ -z "$left" ] && return
    grep -q "the temporary $left is left behind" "$stderr" || fail "$label: the temporary $left is left unnamed"
    chmod -R u+w "$work/$kind"
    save "$kind" ""
    [ "$status" -eq 0 ] && [ -z "$(temporaries "$kind")" ] || fail "$label: the next save left $(temporaries "$kind")"
}

kinds="whole linked sealed settings replay"
[ "$(id -u)" -eq 0 ] && kinds="whole owned linked sealed settings replay"
for kind in $kinds; do
    setup "$kind"
    save "$kind" ""
    [ "$status" -eq 0 ] || fail "$kind: the save without faults: status $status ($(cat "$work/$kind.stderr"))"
    cp "$work/$kind/TOP10.TBL" "$work/new.$kind"
    case $kind in
        settings | replay) check "$kind" "without faults" ;;
        *) cmp -s "$work/new.$kind" "$old" && fail "$kind: the save without faults changed nothing" ;;
    esac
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
    # A file system that cannot cut a file at all.
    [ "$kind" = linked ] || [ "$kind" = sealed ] || continue
    for error in "${errors[@]:0:5}"; do
        setup "$kind"
        save "$kind" "ftruncate:1:$error,ftruncate:2:$error,ftruncate:3:$error"
        check "$kind" "every ftruncate $error"
    done
done
for kind in $kinds; do echo "$kind: $(awk '$2 > 0 { printf "%s %s  ", $1, $2 }' "$work/calls.$kind")"; done
echo "$runs runs"
[ "$failures" -eq 0 ] && echo "fault sweep: all checks passed"
exit $((failures > 0))
