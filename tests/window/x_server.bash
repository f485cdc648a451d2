# Shared by the real-window scripts: sourced as `source x_server.bash SCREEN_SIZE` after $work is
# made. Starts an X server of its own (Xvfb) on the first free display and exports DISPLAY;
# exits 77 (skipped) when none can start. cleanup() ends $game_pid, then the X server, prints
# what every run of the program wrote if a check failed, and removes $work; fail() counts
# failures. Each run of the program writes game.log, after new_game_log.
xvfb_pid="" game_pid="" runs=0
# The last run's game.log is kept as run-N.log.
new_game_log() {
    if [ -e game.log ]; then mv game.log "run-$((++runs)).log"; fi
}
# Nothing outlives the test: the game first, then the X server. A failure's reason is often only
# in the program's own messages, so the log shows them.
cleanup() {
    for pid in $game_pid $xvfb_pid; do
        kill "$pid" 2> /dev/null && { timeout 5 tail --pid="$pid" -f /dev/null || kill -9 "$pid"; } 2> /dev/null
    done
    if [ "${failures:-0}" -gt 0 ]; then
        new_game_log
        for run in $(seq "$runs"); do
            echo "--- run $run of the program, its standard error and output:"
            cat "run-$run.log"
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Xvfb writes the display number once it is ready.
if command -v Xvfb > /dev/null; then
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3> display.txt > xvfb.log 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s display.txt ] && break
        kill -0 "$xvfb_pid" 2> /dev/null || break
        sleep 0.1
    done
fi
if [ ! -s display.txt ]; then
    echo "SKIP: Xvfb cannot start: $(tail -n 1 xvfb.log 2> /dev/null)"
    exit 77
fi
export DISPLAY=":$(cat display.txt)"
