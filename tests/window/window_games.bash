# Shared by the scripts that play games in the real window: sourced after x_server.bash. Starts
# the program in a window and drives it with xdotool; grabs the window's picture to look at.
# start_window ZELMARO ARGS...: the program in a window ($window), its output in game.log.
start_window() {
    new_game_log
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$@" > game.log 2>&1 &
    game_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --class '^zelmaro$' | head -n 1)
    if [ -z "$window" ]; then
        fail "no window appeared: $(tail -n 3 game.log)"
        exit 1
    fi
    for _ in 1 2 3; do timeout 5 xdotool windowfocus --sync "$window" && break; sleep 0.5; done
}
# stop_window SECONDS: waits for the program's end; its status in $window_status.
stop_window() {
    window_status=0
    timeout "$1" tail --pid="$game_pid" -f /dev/null || return 1
    wait "$game_pid" || window_status=$?
    game_pid=""
}
key() { xdotool key --delay 100 "$@"; }
grab() { timeout 10 import -window "$window" "$1" 2> /dev/null; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# until_shown SECONDS COMMAND...: grabs shot.png until COMMAND holds; false when it never does.
until_shown() {
    local deadline=$((SECONDS + $1))
    shift
    while [ "$SECONDS" -le "$deadline" ]; do
        grab shot.png && "$@" && return 0
        sleep 0.2
    done
    return 1
}
# until_title SECONDS TEXT: the window's title becomes TEXT in time.
until_title() {
    for _ in $(seq $(($1 * 10))); do
        [ "$(xdotool getwindowname "$window")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}
screenshots() { find "$shots" -maxdepth 1 -name 'zelmaro-*.png' 2> /dev/null | sort; }
until_screenshot() {
    for _ in $(seq 50); do
        [ "$(screenshots | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
menu_shown() { "$probe" shot.png 200,100=15 201,101=8 202,102=7 255,140=11 > /dev/null 2>&1; }
# to_menu: ends the title sequence with a key; one sent before the window had the keyboard, or
# before the game listened, is sent again. False when the menu never came.
to_menu() {
    for _ in 1 2 3; do
        key space
        until_shown 4 menu_shown && return 0
    done
    return 1
}
# The field with its fixed stone and no event box over it.
field_running() { "$probe" shot.png 223,204=15 5,50=8 191,211:191,211!7 > /dev/null 2>&1; }
event_box_shown() { "$probe" shot.png 188,208=8 189,209=15 190,210=0 191,211=7 > /dev/null 2>&1; }
# lose_four_mowers: from the main menu, a new game run four times into the strawberries: the
# mower runs on by itself; an arrow now and then, at uneven moments, turns it towards the
# nearest edge. Ends on the last loss's box.
lose_four_mowers() {
    key Return
    for loss in 1 2 3 4; do
        until_shown 10 eval 'field_running || event_box_shown' || fail "loss $loss: the field did not start"
        # A stone on the start cell ends the attempt before any key can turn the mower.
        if field_running; then
            sleep "0.$((RANDOM % 9 + 1))"
            key Up
            until_shown 15 event_box_shown || fail "loss $loss: no event box"
        fi
        if [ "$loss" -lt 4 ]; then
            sleep "0.$((RANDOM % 9))"
            key space
            # The next attempt's field covers the box (through the start tune's 1.6 s).
            until_shown 5 eval '! event_box_shown' || fail "loss $loss: the box stayed after its key"
        fi
    done
}
