#!/bin/bash
# `cmake --install` of the built tree into a staging root: the program, the shipped record table,
# the desktop entry that starts the program with the player's data folder, the mower icon and
# the manual page, each where the desktop and man look for them.
# Usage: install.sh ZELMARO SOURCE_DIR PNG_PROBE (ZELMARO lies at the top of its build tree)
source "$(dirname "$0")/common.bash" "$@"
build_dir=$(dirname "$zelmaro")

DESTDIR="$work/root" cmake --install "$build_dir" > install.log 2>&1 || fail "cmake --install: $(tail -n 3 install.log)"
# Every path below is the configured one, under the staging root.
entry=$(find root -path '*/share/applications/zelmaro.desktop')
[ -n "$entry" ] || fail "no desktop entry in share/applications"
share=${entry%/applications/zelmaro.desktop}
exec_line=$(grep '^Exec=' "$entry")
program=${exec_line#Exec=}
program=${program% --user-data}
[ "$exec_line" = "Exec=$program --user-data" ] || fail "desktop entry: $exec_line"
[ -x "root$program" ] || fail "desktop entry: the program $program is not installed"
[ "$("root$program" --version)" = "$("$zelmaro" --version)" ] || fail "the installed program does not run"
grep -qx 'Icon=zelmaro' "$entry" && grep -qx 'Type=Application' "$entry" && grep -qx 'Terminal=false' "$entry" ||
    fail "desktop entry: type, icon or terminal line missing"
cmp -s "$share/zelmaro/TOP10.TBL" "$source_dir/data/TOP10.TBL" || fail "no shipped TOP10.TBL in share/zelmaro"
# The icon: 128 × 128 (one pixel further is off the picture), the mower's white frame, its dark
# grey box and its red ball.
icon="$share/icons/hicolor/128x128/apps/zelmaro.png"
"$probe" "$icon" 0,0=15 127,127=15 3,64=8 60,40=8 104,61=12 || fail "icon: not the mower"
"$probe" "$icon" 128,0=0 2> /dev/null; [ $? -eq 2 ] || fail "icon: wider than 128 pixels"
"$probe" "$icon" 0,128=0 2> /dev/null; [ $? -eq 2 ] || fail "icon: taller than 128 pixels"
manual=$(find root -path '*/man/man6/zelmaro.6')
[ -n "$manual" ] || fail "no manual page in man/man6"
for section in NAME SYNOPSIS OPTIONS KEYS FILES "EXIT STATUS"; do
    grep -qx "\.SH $section" "$manual" || fail "manual page: no $section section"
done
grep -q "${share#root}/zelmaro/TOP10.TBL" "$manual" || fail "manual page: the shipped table's place is not named"
grep -q '@' "$manual" "$entry" && fail "an unfilled @VARIABLE@ is left"

# The staged program finds its shipped table from where it lies: a new data folder gets a copy.
echo "0 quit" > quit.txt
HOME="$work/home" XDG_DATA_HOME= "root$program" --headless --user-data --script quit.txt ||
    fail "the staged program does not start with --user-data"
cmp -s home/.local/share/zelmaro/TOP10.TBL "$source_dir/data/TOP10.TBL" ||
    fail "the staged program did not find its shipped table"

# A prefix given only at install time: the program, the desktop entry and the manual page all
# follow it.
cmake --install "$build_dir" --prefix "$work/elsewhere" > install.log 2>&1 ||
    fail "cmake --install --prefix: $(tail -n 3 install.log)"
grep -qx "Exec=$work/elsewhere/bin/zelmaro --user-data" elsewhere/share/applications/zelmaro.desktop ||
    fail "desktop entry after --prefix: $(grep '^Exec=' elsewhere/share/applications/zelmaro.desktop)"
grep -q "$work/elsewhere/share/zelmaro/TOP10.TBL" elsewhere/share/man/man6/zelmaro.6 ||
    fail "manual page after --prefix: the shipped table's place is not the installed one"
rm -rf home
HOME="$work/home" XDG_DATA_HOME= elsewhere/bin/zelmaro --headless --user-data --script quit.txt ||
    fail "the program installed with --prefix does not start with --user-data"
cmp -s home/.local/share/zelmaro/TOP10.TBL "$source_dir/data/TOP10.TBL" ||
    fail "the program installed with --prefix did not find its shipped table"

finish "install"
