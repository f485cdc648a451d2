#!/bin/bash
# Processor time and wake-ups of the real SDL build in an X server of its own (Xvfb, 1920x1080,
# no window manager): at --scale 1 while it sits in the main menu, on a help page, and while a
# field is being played (the mower turned up and down every second so it keeps running); play
# again in the default window (1280x960 there) and in full screen; the main menu with a game
# controller plugged in (SDL's virtual one, preloaded into the game by tests/window/virtual_pad); and,
# as the least a window can cost, a bare SDL window waiting for events in the same X server.
# Each for SECONDS of wall time, as % of one core and wake-ups a second. The goals: 0.05 % and 1
# wake-up a second in the menu and on the help pages, 0.1 % and 20 wake-ups a second in the
# menu with a controller, 0.5 % in play at every size. A benchmark, not a test: the figures
# depend on the machine.
# Usage: bench/cpu_usage.sh [ZELMARO [SECONDS [BARE_WINDOW [VIRTUAL_PAD]]]]   (default:
# build/zelmaro, 10 s, build/bench/bare_window, build/tests/libvirtual_pad.so)
# The sound goes to SDL's disk driver and /dev/null unless SDL_AUDIODRIVER says otherwise.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
zelmaro=$(realpath "${1:-$root/build/zelmaro}")
seconds=${2:-10}
bare_window=$(realpath "${3:-$root/build/bench/bare_window}")
virtual_pad=$(realpath "${4:-$root/build/tests/libvirtual_pad.so}")
work=$(mktemp -d)
xvfb_pid="" game_pid="" bare_pid=""
cleanup() {
    for pid in $game_pid $bare_pid $xvfb_pid; do kill "$pid" 2> /dev/null || true; done
    wait 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "cpu_usage: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# Nanoseconds all the program's threads have run, and the times they were woken to run, as the
# scheduler counts them: exact, where the user and system times of /proc/PID/stat are sampled at
# the clock's 100 Hz ticks, too coarse for a program that wakes briefly.
run_counts() { cat /proc/"$1"/task/*/schedstat | awk '{ ns += $1; runs += $3 } END { printf "%d %d", ns, runs }'; }
# measure NAME PID [KEYS...]: the share of one core and the wake-ups a second over the next
# $seconds, pressing the keys in turn, one a second.
measure() {
    local name=$1 pid=$2 keys=("${@:3}") before after start end
    before=$(run_counts "$pid")
    start=$(date +%s.%N)
    for ((i = 0; i < seconds; i++)); do
        [ ${#keys[@]} -gt 0 ] && xdotool key "${keys[i % ${#keys[@]}]}"
        sleep 1
    done
    after=$(run_counts "$pid")
    end=$(date +%s.%N)
    awk -v name="$name" -v before="$before" -v after="$after" -v start="$start" -v end="$end" 'BEGIN {
        split(before, b, " "); split(after, a, " "); wall = end - start
        printf "%-22s %6.3f %% of one core %7.1f wake-ups/s\n", name, 100 * (a[1] - b[1]) / 1e9 / wall, (a[2] - b[2]) / wall
    }'
}

# start_game [OPTIONS...]: the game in the main menu, its settings and records its own; sets
# $game_pid. $preload, when set, is preloaded into it.
start_game() {
    XDG_CONFIG_HOME="$work/config" LD_PRELOAD="${preload:-}" SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk} \
        SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null} "$zelmaro" "$@" --data-dir "$work/data" > "$work/game.log" 2>&1 &
    game_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --class '^zelmaro$' | head -n 1)
    timeout 5 xdotool windowfocus --sync "$window"
    xdotool key space   # ends the title sequence
    sleep 2
}
stop_game() {
    kill -0 "$game_pid" 2> /dev/null || { echo "cpu_usage: the game ended early: $(cat "$work/game.log")" >&2; exit 1; }
    kill "$game_pid"
    wait "$game_pid" 2> /dev/null || true
    game_pid=""
}
# measure_play NAME: a new game from the main menu, measured while the mower runs.
measure_play() {
    xdotool key Return  # the field is drawn, the tune plays, the mower starts
    sleep 2
    measure "$1" "$game_pid" Up Down
}

start_game --scale 1
measure "main menu" "$game_pid"
xdotool key Down Return   # the first help page
sleep 2
measure "help page" "$game_pid"
xdotool key space space   # the second page, then back to the menu
sleep 1
measure_play "play, scale 1"
stop_game
start_game
measure_play "play, default window"
stop_game
start_game --fullscreen
measure_play "play, full screen"
stop_game
preload=$virtual_pad start_game --scale 1
measure "main menu, controller" "$game_pid"
stop_game

"$bare_window" > "$work/bare.log" 2>&1 &
bare_pid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^bare window$' > /dev/null
sleep 1
measure "bare window" "$bare_pid"
