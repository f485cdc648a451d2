#!/bin/bash
# Processor time of the real SDL build in an X server of its own (Xvfb): while it sits in the
# main menu, and while a field is being played (the mower turned up and down every second so it
# keeps running), each for SECONDS of wall time. Prints both as % of one core; the goals
# are 0.3 % in the menu and 1.5 % in play. A benchmark, not a test: the figures depend on the machine.
# Usage: bench/cpu_usage.sh [ZELMARO [SECONDS]]   (default: build/zelmaro, 10 s)
# The sound goes to SDL's disk driver and /dev/null unless SDL_AUDIODRIVER says otherwise.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
zelmaro=$(realpath "${1:-$root/build/zelmaro}")
seconds=${2:-10}
work=$(mktemp -d)
xvfb_pid="" game_pid=""
cleanup() {
    for pid in $game_pid $xvfb_pid; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "cpu_usage: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk} SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null} \
    "$zelmaro" --scale 1 --data-dir "$work/data" > "$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --class '^zelmaro$' | head -n 1)
timeout 5 xdotool windowfocus --sync "$window"

# Nanoseconds all the program's threads have run, as the scheduler counts them: exact, where the
# user and system times of /proc/PID/stat are sampled at the clock's 100 Hz ticks, too coarse
# for a program that wakes briefly 18 times a second.
cpu_nanoseconds() { cat /proc/"$game_pid"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
# measure NAME [KEYS...]: the share of one core over the next $seconds, pressing the keys in turn,
# one a second.
measure() {
    local name=$1 keys=("${@:2}") before after start end
    before=$(cpu_nanoseconds)
    start=$(date +%s.%N)
    for ((i = 0; i < seconds; i++)); do
        [ ${#keys[@]} -gt 0 ] && xdotool key "${keys[i % ${#keys[@]}]}"
        sleep 1
    done
    after=$(cpu_nanoseconds)
    end=$(date +%s.%N)
    awk -v name="$name" -v ns=$((after - before)) -v start="$start" -v end="$end" \
        'BEGIN { printf "%-12s %5.2f %% of one core\n", name, 100 * ns / 1e9 / (end - start) }'
}

xdotool key space   # ends the title sequence
sleep 2
measure "main menu"
xdotool key Return  # a new game: the field is drawn, the tune plays, the mower starts
sleep 2
measure "play" Up Down
kill -0 "$game_pid" 2> /dev/null || { echo "cpu_usage: the game ended early: $(cat "$work/game.log")" >&2; exit 1; }
