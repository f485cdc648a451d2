#!/bin/bash
# The real program's options in the usual GNU way: --help and --version on standard output with
# status 0, and a bad option as one line on standard error with status 2, before anything opens.
# Usage: options.sh ZELMARO SOURCE_DIR [PNG_PROBE]
source "$(dirname "$0")/common.bash" "$@"

# expect STATUS ARGS...: runs the program; checks the status and keeps stdout.txt, stderr.txt.
expect() {
    local expected=$1 status=0
    shift
    "$zelmaro" "$@" > stdout.txt 2> stderr.txt < /dev/null || status=$?
    [ "$status" -eq "$expected" ] || fail "zelmaro $*: exit status $status, expected $expected"
}

expect 0 --help
head -n 1 stdout.txt | grep -q '^Usage: zelmaro ' || fail "--help: no usage line"
for word in --data-dir --user-data --speaker= --headless --version F12 'Exit status: 0'; do
    grep -q -- "$word" stdout.txt || fail "--help does not mention $word"
done
[ -s stderr.txt ] && fail "--help wrote to standard error"
expect 0 --version
grep -Eqx 'zelmaro [0-9]+\.[0-9]+(\.[0-9]+)?' stdout.txt || fail "--version printed: $(cat stdout.txt)"

for bad in "--bogus" "-x" "stray" "--scale" "--scale 0" "--data-dir" "--data-dir a --user-data" \
           "--headless" "--clock 5" "--headless --script s.txt --mute" "--screenshot-dir" \
           "--headless --script s.txt --screenshot-dir shots" "--autoplay --games 3" "--speaker=loud" \
           "--speaker=" "--headless --script s.txt --speaker=square"; do
    # shellcheck disable=SC2086  # the words of $bad are the arguments
    expect 2 $bad
    [ "$(wc -l < stderr.txt)" -eq 1 ] && grep -q '^zelmaro: ' stderr.txt || fail "zelmaro $bad: message $(cat stderr.txt)"
    [ -s stdout.txt ] && fail "zelmaro $bad wrote to standard output"
done
[ -e TOP10.TBL.new ] && fail "a bad option touched the record file"

finish "options"
