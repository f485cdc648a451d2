# Shared by the real-window scripts: sourced as `source x_server.bash SCREEN_SIZE` after $work is
# made. Starts an X server of its own (Xvfb) on the first free display and exports DISPLAY;
# exits 77 (skipped) when none can start. cleanup() ends $game_pid, then the X server, and
# removes $work; fail() counts failures.
xvfb_pid="" game_pid=""
# Nothing outlives the test: the game first, then the X server.
cleanup() {
    for pid in $game_pid $xvfb_pid; do
        kill "$pid" 2> /dev/null && { timeout 5 tail --pid="$pid" -f /dev/null || kill -9 "$pid"; } 2> /dev/null
    done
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
