#!/bin/bash
# Full screen in the real SDL window on a 1920x1080 screen (Xvfb), without a window manager and
# under one (openbox): the whole picture, 1440x1080 centred between black bands, is the headless
# menu enlarged; a full screen the player chose with F11 is kept in the settings file, and the
# next start, reading it, opens in full screen, unless --window asks for a window; a misspelt
# line in the file is told in the title for a few seconds.
# Usage: full_screen.sh ZELMARO SOURCE_DIR
# Exit status 77 (skipped) only when no X server can be started; 1 when a check fails.
set -u
zelmaro=$1 source_dir=$2
work=$(mktemp -d)
source "$(dirname "$0")/x_server.bash" 1920x1080

cp "$source_dir/data/TOP10.TBL" .
printf '0.1 key space\n0.5 snapshot menu_expected.png\n0.6 quit\n' > reference.txt
"$zelmaro" --headless --script reference.txt || fail "headless reference run failed"
mkdir -p config

# start_game [OPTIONS...]: the window, with its settings in ./config; sets $window.
start_game() {
    new_game_log
    XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$zelmaro" "$@" > game.log 2>&1 &
    zelmaro_pid=$!
    game_pid="$zelmaro_pid ${wm_pid:-}"
    window=$(timeout 20 xdotool search --sync --onlyvisible --class '^zelmaro$' | head -n 1)
    [ -n "$window" ] || fail "no window appeared: $(tail -n 3 game.log)"
    for _ in 1 2 3; do timeout 5 xdotool windowfocus --sync "$window" 2> /dev/null && break; sleep 0.5; done
}
stop_game() {
    kill "$zelmaro_pid" 2> /dev/null
    wait "$zelmaro_pid" 2> /dev/null
}
# fills_screen WHERE: the screen shows the menu as 1440x1080 between black bands, in time.
fills_screen() {
    local differing=""
    for _ in $(seq 20); do
        sleep 0.3
        timeout 10 import -window root screen.png 2> /dev/null || continue
        convert screen.png -crop 1440x1080+240+0 +repage -filter point -resize '640x480!' back.png
        differing=$(compare -metric AE -fuzz 25% back.png menu_expected.png null: 2>&1)
        [ "$differing" -lt 3000 ] 2> /dev/null || continue
        # The bands beside the picture are black, and the picture reaches both edges.
        [ "$(convert screen.png -crop 240x1080+0+0 -format '%[fx:maxima]' info:)" = 0 ] &&
            [ "$(convert screen.png -crop 240x1080+1680+0 -format '%[fx:maxima]' info:)" = 0 ] && return 0
    done
    fail "$1: full screen does not show the menu as 1440x1080 between black bands ($differing pixels differ)"
}

# Without a window manager: started in full screen.
start_game --fullscreen
xdotool key --delay 300 space
fills_screen "without a window manager"
stop_game

# Under openbox: full screen chosen with F11, then kept for the next start.
openbox > openbox.log 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start: $(tail -n 2 openbox.log)"
start_game --scale 1
xdotool key --delay 300 space F11
fills_screen "under openbox, after F11"
grep -qx 'fullscreen = yes' config/zelmaro/zelmaro.conf 2> /dev/null ||
    fail "F11 was not kept: $(cat config/zelmaro/zelmaro.conf 2>&1)"
stop_game
start_game
xdotool key --delay 300 space
fills_screen "under openbox, started from the settings file"
stop_game
printf 'fullscren = yes\n' >> config/zelmaro/zelmaro.conf
start_game --window --scale 1
sleep 1
size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$size" = 640x480 ] || fail "--window over a kept full screen: the window is $size"
title=$(xdotool getwindowname "$window")
[ "$title" = "Zelmaro — settings file line 2: fullscren is no setting" ] || fail "the title told: $title"
grep -q 'line 2: fullscren is no setting; the line is skipped' game.log || fail "no warning: $(cat game.log)"
sleep 3
title=$(xdotool getwindowname "$window")
[ "$title" = Zelmaro ] || fail "the warning stayed in the title: $title"
stop_game

[ "$failures" -eq 0 ] || exit 1
echo "full screen: all checks passed"
