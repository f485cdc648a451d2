#!/bin/bash
# The real program's options in the usual GNU way: --help and --version on standard output with
# status 0, and a bad option as one line on standard error with status 2, before anything opens;
# a value comes as the next word or after an equals sign.
# Usage: options.sh ZELMARO SOURCE_DIR [PNG_PROBE]
source "$(dirname "$0")/common.bash" "$@"

# expect STATUS ARGS...: runs the program; checks the status and keeps stdout.txt, stderr.txt.
expect() {
    local expected=$1 status=0
    shift
    "$zelmaro" "$@" > stdout.txt 2> stderr.txt < /dev/null || status=$?
    [ "$status" -eq "$expected" ] || fail "zelmaro $*: exit status $status, expected $expected"
}

# --help and --version read no settings file, so they tell nothing of a bad one.
mkdir -p config/zelmaro
printf 'fullscreen = ja\n' > config/zelmaro/zelmaro.conf
export XDG_CONFIG_HOME="$PWD/config"
expect 0 --version
[ -s stderr.txt ] && fail "--version wrote to standard error: $(cat stderr.txt)"
expect 0 --help
head -n 1 stdout.txt | grep -q '^Usage: zelmaro ' || fail "--help: no usage line"
for word in --data-dir --user-data --speaker= --headless --version F12 'Exit status: 0'; do
    grep -q -- "$word" stdout.txt || fail "--help does not mention $word"
done
[ -s stderr.txt ] && fail "--help wrote to standard error"
expect 0 --version
grep -Eqx 'zelmaro [0-9]+\.[0-9]+(\.[0-9]+)?' stdout.txt || fail "--version printed: $(cat stdout.txt)"
rm config/zelmaro/zelmaro.conf   # the world's options read it for its world = line

for bad in "--bogus" "-x" "stray" "--scale" "--scale 0" "--data-dir" "--data-dir a --user-data" \
           "--headless" "--clock 5" "--headless --script s.txt --mute" "--screenshot-dir" \
           "--headless --script s.txt --screenshot-dir shots" "--autoplay --games 3" "--speaker=loud" \
           "--speaker=" "--headless --script s.txt --speaker=square" "--headless --script s.txt --window" \
           "--window=yes" "--world gopher://host" \
           "--world-name NINECHARS" "--world-table" "--watch abc" "--watch-place 0" \
           "--world http://h --world-table --autoplay" "--world http://h --watch a --replay-place 1"; do
    # shellcheck disable=SC2086  # the words of $bad are the arguments
    expect 2 $bad
    [ "$(wc -l < stderr.txt)" -eq 1 ] && grep -q '^zelmaro: ' stderr.txt || fail "zelmaro $bad: message $(cat stderr.txt)"
    [ -s stdout.txt ] && fail "zelmaro $bad wrote to standard output"
done
# A value after an equals sign, as GNU programs take it; an option without a value takes none.
for bad in "--fullscreen=yes" "--help=1" "--aspect=wide" "--scale=0" "--lang=de" "--games=" "--data-dir="; do
    expect 2 $bad
    [ "$(wc -l < stderr.txt)" -eq 1 ] && grep -q '^zelmaro: ' stderr.txt || fail "zelmaro $bad: message $(cat stderr.txt)"
done
printf '0.5 snapshot title.png\n' > s.txt
expect 0 --headless --script=s.txt --clock=100 --lang=en --data-dir=there --audio-log=tones.log
[ -s there/title.png ] && [ -e tones.log ] || fail "--name=value: the run did not take its values: $(cat stderr.txt)"
cp there/title.png title_equals.png
expect 0 --headless --script s.txt --clock 100 --lang en --data-dir there --audio-log tones.log
cmp -s there/title.png title_equals.png || fail "--name=value and --name value differ"
[ -e TOP10.TBL.new ] && fail "a bad option touched the record file"

finish "options"
