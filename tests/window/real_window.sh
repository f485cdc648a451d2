#!/bin/bash
# The real SDL build in a real X server (Xvfb): keys typed with xdotool, the window grabbed with
# ImageMagick's import and checked against the headless program's own snapshots (the main menu,
# both help pages) or by its pixels (a level start); a --scale too large for the screen capped;
# the keypad's arrows and Enter; F12 screenshots that the game never sees in the pictures folder;
# the title bar of a paused play and of a saved screenshot; the window's icon, the desktop
# entry's; and, through SDL's disk audio driver, the pitch and length of every note of the start
# tune.
# Usage: real_window.sh ZELMARO SOURCE_DIR PNG_PROBE TONE_PROBE DESKTOP_ICON
# Exit status 77 (skipped) only when no X server can be started; 1 when a check fails.
set -u
zelmaro=$1 source_dir=$2 probe=$3 tone_probe=$4 desktop_icon=$5
work=$(mktemp -d)
source "$(dirname "$0")/x_server.bash" 1024x768
source "$(dirname "$0")/window_games.bash"
# xdotool reads the window's UTF-8 title only in a UTF-8 locale.
export LC_ALL=C.UTF-8

# The headless program's pictures of the same screens: what the window must show.
cp "$source_dir/data/TOP10.TBL" .
cat > reference.txt <<'SCRIPT'
0.1 key space
0.5 snapshot menu_expected.png
0.6 key down
0.7 key enter
1.0 snapshot help1_expected.png
1.1 key space
1.5 snapshot help2_expected.png
1.6 quit
SCRIPT
"$zelmaro" --headless --script reference.txt || fail "headless reference run failed"

# The window, with the records in the player's data folder, as the desktop entry starts it (the
# help pages with square pixels, so they are the headless pictures between black bands), and
# the sound going to a file: signed 16-bit mono samples at 48 kHz, the format the game asks for
# and the disk driver takes as it is. The raw square wave, so that tone_probe can refuse any
# sample a square wave cannot have.
# Under AddressSanitizer leaks are not looked for in this run: the X, D-Bus and GL libraries
# that SDL loads keep a little memory to the end. The headless runs look for ours.
# Scale 3 (1920x1440) does not fit the 1024x768 screen: the window opens at scale 1. The
# screenshots go to the pictures folder of the environment, as no user-dirs.dirs names one.
data="$work/data_home/zelmaro"
shots="$work/pictures/Zelmaro"
mkdir -p "$work/config"
new_game_log
XDG_DATA_HOME="$work/data_home" XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures" \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$zelmaro" --scale 3 --aspect=square --speaker=square --user-data > game.log 2>&1 &
game_pid=$!
# Found by its class: searching by name reads only the old WM_NAME, whose UTF-8 xdotool's search
# does not decode. Its title is _NET_WM_NAME, as window managers show it.
window=$(timeout 20 xdotool search --sync --onlyvisible --class '^zelmaro$' | head -n 1)
if [ -z "$window" ]; then
    fail "no window appeared: $(tail -n 3 game.log)"
    exit 1
fi
[ "$(xdotool getwindowname "$window")" = Zelmaro ] || fail "the title is \"$(xdotool getwindowname "$window")\""
grep -q 'scale 3 does not fit the desktop; the window opens at scale 1' game.log ||
    fail "no word of the capped scale: $(tail -n 3 game.log)"
geometry=$(xdotool getwindowgeometry "$window" | grep -o '[0-9]*x[0-9]*$')
[ "$geometry" = 640x480 ] || fail "the capped window is $geometry, not 640x480"
for _ in 1 2 3; do timeout 5 xdotool windowfocus --sync "$window" && break; sleep 0.5; done
# The icon the window names, as width, height and ARGB pixels, must be the desktop icon.
xprop -id "$window" -notype 32c _NET_WM_ICON | tr -d ',' |
    awk '{ printf "P3 %d %d 255\n", $3, $4; for (i = 5; i <= NF; ++i) printf "%d %d %d\n", int($i / 65536) % 256, int($i / 256) % 256, $i % 256 }' > icon.ppm
[ "$(compare -metric AE icon.ppm "$desktop_icon" null: 2>&1)" = 0 ] || fail "the window's icon is not the desktop icon"

# grab FILE [CROP]: the window's picture now, cropped to WIDTHxHEIGHT+X+Y if given.
grab() {
    timeout 10 import -window "$window" ${2:+-crop "$2" +repage} "$1" 2> /dev/null
}
# until_shown SECONDS COMMAND...: grabs shot.png (the 640x400 text screen's area as page.png)
# until COMMAND holds; false when it never does.
until_shown() {
    local deadline=$((SECONDS + $1))
    shift
    while [ "$SECONDS" -le "$deadline" ]; do
        grab shot.png && grab page.png 640x400+0+40 && "$@" && return 0
        sleep 0.2
    done
    return 1
}
menu_probes=(200,100=15 201,101=8 202,102=7 255,140=11 255,172=7 255,204=7)

# The title sequence ends on a key; one sent before the window had the keyboard is sent again.
for _ in 1 2 3; do
    key space
    until_shown 4 same shot.png menu_expected.png && break
done
same shot.png menu_expected.png || fail "main menu: the window does not show the headless picture"

# The information item, chosen on the keypad with NumLock off: the first help page, on a 640x400
# text screen between black bars.
key KP_Down KP_Up KP_Down KP_Enter
until_shown 5 same page.png help1_expected.png || fail "help page 1: the keypad did not choose it, or it differs"
"$probe" shot.png 0,0:639,39=0 0,440:639,479=0 || fail "help page 1: no black bars above and below"
# F12 there: the picture in the data folder, named by the date and time, and the page stays,
# so the key did not reach the game.
key F12
until_screenshot 1 || fail "F12 on the help page saved no screenshot ($(tail -n 1 game.log))"
first_shot=$(screenshots | head -n 1)
[[ "$(basename "$first_shot")" =~ ^zelmaro-[0-9]{8}-[0-9]{6}\.png$ ]] || fail "screenshot name: $first_shot"
[ -n "$first_shot" ] && { same "$first_shot" help1_expected.png || fail "F12 screenshot differs from help page 1"; }
sleep 1
grab page.png 640x400+0+40 && same page.png help1_expected.png || fail "F12 turned the help page"
key space
until_shown 5 same page.png help2_expected.png || fail "help page 2: the window does not show the headless picture"
key space
until_shown 5 same shot.png menu_expected.png || fail "back from the help pages: not the fresh menu"

# A game: the field of level 1 with its fixed stone, the strawberry ring, some grass and the
# panel with 3 mowers.
key Return
field_shown() {
    "$probe" shot.png 223,204=15 5,50=8 624,50=8 25,469=8 605,469=8 20,60:619,459~2 1,8=15 445,8=15 \
        402,22=11 402,23=0 2> /dev/null
}
until_shown 5 field_shown || fail "level start: the field is not drawn"
# Once the mower runs (some dark grey in its start cell), Pause holds it. Paused, F12 saves just
# what the window shows, and the pause holds on: the key never reached the game.
until_shown 5 "$probe" shot.png 320,220:340,240~8 > /dev/null 2>&1 || fail "level start: no mower"
key Pause
until_shown 5 eval 'cp shot.png previous.png; sleep 0.6; grab shot.png && same shot.png previous.png' ||
    fail "Pause did not hold the mower"
cp shot.png paused.png
until_title 2 "Zelmaro — paused" || fail "paused, the title is \"$(xdotool getwindowname "$window")\""
key F12
until_screenshot 2 || fail "F12 during play saved no screenshot"
second_shot=$(screenshots | tail -n 1)
[ "$second_shot" != "$first_shot" ] && same "$second_shot" paused.png || fail "F12 screenshot differs from the paused window"
until_title 2 "Zelmaro — screenshot saved: $(basename "$second_shot")" ||
    fail "after F12 the title is \"$(xdotool getwindowname "$window")\""
sleep 1.5
grab shot.png && same shot.png paused.png || fail "F12 ended the pause, or the mower moved while paused"
until_title 5 "Zelmaro — paused" || fail "a few seconds after F12 the title is \"$(xdotool getwindowname "$window")\""
key space
until_shown 4 eval '! same shot.png paused.png' || fail "play did not go on after the pause"
until_title 2 "Zelmaro" || fail "play going on, the title is \"$(xdotool getwindowname "$window")\""

# Escape leaves the game for the menu (again if the first was taken by a lost mower's box),
# Escape in the menu ends the program with status 0.
for _ in 1 2 3; do
    key Escape
    until_shown 3 "$probe" shot.png "${menu_probes[@]}" 2> /dev/null && break
done
"$probe" shot.png "${menu_probes[@]}" > /dev/null 2>&1 || fail "Escape in play did not lead to the menu"
key Escape
status=0
timeout 10 tail --pid="$game_pid" -f /dev/null || fail "the program did not end after Escape in the menu"
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "exit status $status after Escape in the menu"
cmp -s "$data/TOP10.TBL" "$source_dir/data/TOP10.TBL" || fail "the data folder did not get the shipped table"

# The level start tune MBT210O1L8CDEDCDL4ECC in octave 1: 1193180 Hz over the divisors of C, D
# and E shifted right by one; at tempo 210 an eighth sounds 7/8 of 240/(210*8) s = 0.125 s and
# a quarter 0.25 s. Nothing sounds before it; the first step's click (250 Hz, half a tick)
# follows it, unless a random stone lies on the start cell: then the first step meets it before
# its click, and the loss tune MBO0L32E... follows, its E in octave 0 sounding 7/8 of
# 240/(210*32) s at the tempo left by the start tune.
C=$(awk 'BEGIN { printf "%.3f", 1193180 / int(18078 / 2) }')
D=$(awk 'BEGIN { printf "%.3f", 1193180 / int(16070 / 2) }')
E=$(awk 'BEGIN { printf "%.3f", 1193180 / int(14463 / 2) }')
start_tune=("$C/0.125" "$D/0.125" "$E/0.125" "$D/0.125" "$C/0.125" "$D/0.125" "$E/0.25" "$C/0.25" "$C/0.25")
click="250/$(awk 'BEGIN { print 0.5 / 18.2 }')"
stone_loss="$(awk 'BEGIN { printf "%.3f/%.6f", 1193180 / 14463, 7 / 8 * 240 / (210 * 32) }')"
"$tone_probe" audio.raw 48000 "${start_tune[@]}" "$click" > tones.log 2>&1 ||
    "$tone_probe" audio.raw 48000 "${start_tune[@]}" "$stone_loss" >> tones.log 2>&1 ||
    fail "the start tune's notes: $(cat tones.log)"

[ "$failures" -eq 0 ] || exit 1
echo "real window: all checks passed"
