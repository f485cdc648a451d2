#!/bin/bash
# The real SDL window with a game controller plugged in (SDL's virtual one, preloaded into the
# game): the window then waits for the display and asks the controller for its news once a
# tick, so both must still be heard. The pad's A ends the title and starts a game from the menu,
# its Start holds play, told in the title, and a key of the keyboard lets the mower go on.
# Each press waits for the screen it is meant for, so a busy machine only makes it later.
# Usage: controller_window.sh ZELMARO SOURCE_DIR PNG_PROBE VIRTUAL_PAD
# Exit status 77 (skipped) only when no X server can be started; 1 when a check fails.
set -u
zelmaro=$1 source_dir=$2 probe=$3 virtual_pad=$4
work=$(mktemp -d)
source "$(dirname "$0")/x_server.bash" 800x600
source "$(dirname "$0")/window_games.bash"
# xdotool reads the window's UTF-8 title only in a UTF-8 locale.
export LC_ALL=C.UTF-8

cp "$source_dir/data/TOP10.TBL" .
mkfifo pad
new_game_log
XDG_CONFIG_HOME="$work/config" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LD_PRELOAD="$virtual_pad" \
    ZELMARO_PAD_FIFO="$work/pad" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
    "$zelmaro" --scale 1 > game.log 2>&1 &
game_pid=$!
exec 4<> pad   # held open (read and write, so never waiting for the game): the pad's presses, one byte each
window=$(timeout 20 xdotool search --sync --onlyvisible --class '^zelmaro$' | head -n 1)
[ -n "$window" ] || { fail "no window appeared: $(tail -n 3 game.log)"; exit 1; }
for _ in 1 2 3; do timeout 5 xdotool windowfocus --sync "$window" && break; sleep 0.5; done

# The title sequence ends on A; a press made before the game listened is made again.
for _ in 1 2 3; do
    printf a >&4
    until_shown 4 menu_shown && break
done
menu_shown || fail "the pad's A did not end the title sequence"
# The menu's first item, a game; Start holds play once the mower runs (some dark grey in its
# start cell). A press the game did not hear is made again (A in play is no key of the mower's).
mower_runs() { field_running && "$probe" shot.png 320,220:340,240~8 > /dev/null 2>&1; }
for _ in 1 2 3; do
    printf a >&4
    until_shown 8 mower_runs && break
done
mower_runs || fail "the pad's A did not start a game from the menu"
for _ in 1 2 3; do
    printf s >&4
    until_title 3 "Zelmaro — paused" && break
done
until_title 1 "Zelmaro — paused" || fail "the pad's Start did not hold play: \"$(xdotool getwindowname "$window")\""
xdotool key Up
until_title 3 Zelmaro || fail "a key did not end the pause: \"$(xdotool getwindowname "$window")\""
exec 4>&-

[ "$failures" -eq 0 ] || exit 1
echo "controller window: all checks passed"
