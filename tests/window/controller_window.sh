#!/bin/bash
# The real SDL window with a game controller plugged in (SDL's virtual one, preloaded into the
# game): the window then waits for the display and asks the controller for its news once a
# tick, so both must still be heard. The pad's A ends the title and starts a game from the menu,
# its Start holds play, told in the title, and a key of the keyboard lets the mower go on.
# Usage: controller_window.sh ZELMARO SOURCE_DIR VIRTUAL_PAD
# Exit status 77 (skipped) only when no X server can be started; 1 when a check fails.
set -u
zelmaro=$1 source_dir=$2 virtual_pad=$3
work=$(mktemp -d)
source "$(dirname "$0")/x_server.bash" 800x600

cp "$source_dir/data/TOP10.TBL" .
mkfifo pad
XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LD_PRELOAD="$virtual_pad" \
    ZELMARO_PAD_FIFO="$work/pad" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
    "$zelmaro" --scale 1 > game.log 2>&1 &
game_pid=$!
exec 4<> pad   # held open (read and write, so never waiting for the game): the pad's presses, one byte each
window=$(timeout 20 xdotool search --sync --onlyvisible --class '^zelmaro$' | head -n 1)
[ -n "$window" ] || { fail "no window appeared: $(tail -n 3 game.log)"; exit 1; }
for _ in 1 2 3; do timeout 5 xdotool windowfocus --sync "$window" && break; sleep 0.5; done

# until_title SECONDS TITLE: true once the window's title is TITLE.
until_title() {
    local deadline=$((SECONDS + $1))
    while [ "$SECONDS" -le "$deadline" ]; do
        [ "$(xdotool getwindowname "$window")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

sleep 1
printf a >&4   # the title sequence ends
sleep 1
printf a >&4   # the menu's first item: a game
sleep 3        # the field is drawn and the start tune played
printf s >&4
until_title 3 "Zelmaro — paused" || fail "the pad's Start did not hold play: \"$(xdotool getwindowname "$window")\""
xdotool key Up
until_title 3 Zelmaro || fail "a key did not end the pause: \"$(xdotool getwindowname "$window")\""
exec 4>&-

[ "$failures" -eq 0 ] || exit 1
echo "controller window: all checks passed"
