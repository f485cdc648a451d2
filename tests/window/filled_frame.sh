#!/bin/bash
# The 640x400 help page in the real SDL window (Xvfb): by default it fills the same 4:3 frame
# as the 640x480 screen, at scale 1 and 2. The window's picture, taken back to 640x400 by
# nearest neighbour, is the headless page but for the few pixels the last, linear step blends.
# Usage: filled_frame.sh ZELMARO SOURCE_DIR
# Exit status 77 (skipped) only when no X server can be started; 1 when a check fails.
set -u
zelmaro=$1 source_dir=$2
work=$(mktemp -d)
source "$(dirname "$0")/x_server.bash" 1600x1200

cp "$source_dir/data/TOP10.TBL" .
printf '0.1 key space\n0.6 key down\n0.7 key enter\n1.0 snapshot help_expected.png\n1.1 quit\n' > reference.txt
"$zelmaro" --headless --script reference.txt || fail "headless reference run failed"

# help_page_fills SCALE: the help page in a window of SCALE times 640x480.
help_page_fills() {
    local scale=$1 window width height differing
    new_game_log
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$zelmaro" --scale "$scale" --data-dir "$work/data" > game.log 2>&1 &
    game_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --class '^zelmaro$' | head -n 1)
    [ -n "$window" ] || { fail "scale $scale: no window appeared: $(tail -n 3 game.log)"; return; }
    for _ in 1 2 3; do timeout 5 xdotool windowfocus --sync "$window" && break; sleep 0.5; done
    xdotool key --delay 300 space Down Return
    width=$((640 * scale)) height=$((480 * scale)) differing=""
    for _ in $(seq 20); do
        sleep 0.3
        timeout 10 import -window "$window" shot.png 2> /dev/null || continue
        [ "$(identify -format %wx%h shot.png)" = "${width}x$height" ] || continue
        convert shot.png -filter point -resize '640x400!' back.png
        differing=$(compare -metric AE -fuzz 25% back.png help_expected.png null: 2>&1)
        [ "$differing" -lt 5120 ] 2> /dev/null && break   # under 2 % of the page
    done
    [ "$differing" -lt 5120 ] 2> /dev/null ||
        fail "scale $scale: the help page does not fill the ${width}x$height window ($differing pixels differ)"
    kill "$game_pid"
    wait "$game_pid" 2> /dev/null
    game_pid=""
}
help_page_fills 1
help_page_fills 2

[ "$failures" -eq 0 ] || exit 1
echo "filled frame: all checks passed"
