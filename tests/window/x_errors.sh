#!/bin/bash
# X errors in the real SDL window (Xvfb): a send to a window already destroyed, which SDL's
# wake-up of its own wait can make as the game closes, no longer ends the program; any other
# error still does, as Xlib's default handler does.
# Usage: x_errors.sh X_ERROR_PROBE
# Exit status 77 (skipped) only when no X server can be started; 1 when a check fails.
set -u
x_error_probe=$1
work=$(mktemp -d)
source "$(dirname "$0")/x_server.bash" 800x600

status=0
XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$x_error_probe" > probe.log 2>&1 || status=$?
grep -qx 'a send to a destroyed window is dropped while the window is open' probe.log ||
    fail "a send to a destroyed window ended the program while the window was open"
grep -qx 'a send to a destroyed window is dropped after the window closed' probe.log ||
    fail "a send to a destroyed window ended the program after the window closed"
[ "$status" -eq 1 ] && grep -q 'X_MapWindow' probe.log || fail "another X error did not end the program as before"
[ "$failures" -eq 0 ] || { cat probe.log; exit 1; }
echo "x errors: all checks passed"
