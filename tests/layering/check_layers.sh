#!/bin/bash
# Every file under src/ includes only its own folder and the layers below it:
#   common <- platform/backend.h <- services <- game, records <- shell <- autoplay <- run.cpp <- main.cpp (main_web.cpp in the browser),
# and the backends (platform/sdl, platform/headless, platform/web) and the world link
# (platform/world) see only the door and common.
# The world table's server (server/, above the services: it reads replays and leaves the playing
# to the game's own program) is seen only by its main, main_server.cpp.
# Nor do the files of one folder include one another in a circle (a file's .h and .cpp count as
# one, and X_internal.h, the inside of X shared by X's own files, counts as X). Checks SRC, then copies of it with an upward include and with a circle planted, which
# must both be caught.
# Usage: check_layers.sh SRC
set -u

# The include prefixes a file of each place may use.
allowed_for() {
    local door="common/ platform/backend.h"
    case "$1" in
        common/*) echo "common/" ;;
        platform/backend.*) echo "$door" ;;
        platform/sdl/*) echo "$door platform/sdl/" ;;
        platform/headless/*) echo "$door platform/headless/" ;;
        platform/web/*) echo "$door platform/web/" ;;
        platform/world/*) echo "$door platform/world/" ;;
        services/*) echo "$door services/" ;;
        game/*) echo "$door services/ game/" ;;
        records/*) echo "$door services/ records/" ;;
        shell/*) echo "$door services/ game/ records/ shell/" ;;
        autoplay/*) echo "$door services/ game/ records/ shell/ autoplay/" ;;
        server/*) echo "$door services/ server/" ;;
        run.*) echo "$door services/ game/ records/ shell/ autoplay/ run.h" ;;   # the mains' common tail
        main.cpp | main_web.cpp | main_server.cpp) echo "" ;;   # the tops see everything
        *) echo "UNKNOWN" ;;
    esac
}

# Prints every include of SRC that reaches above its file's layer; fails when there is one.
check() {
    local src=$1 bad=0 file relative allowed included prefix ok
    while IFS= read -r file; do
        relative=${file#"$src"/}
        allowed=$(allowed_for "$relative")
        [[ "$relative" == main.cpp || "$relative" == main_web.cpp || "$relative" == main_server.cpp ]] && continue
        if [ "$allowed" = UNKNOWN ]; then
            echo "$relative: a file outside every layer"
            bad=1
            continue
        fi
        while IFS= read -r included; do
            ok=0
            for prefix in $allowed; do
                [[ "$included" == "$prefix"* ]] && ok=1
            done
            if [ $ok -eq 0 ]; then
                echo "$relative includes \"$included\", above its layer"
                bad=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
    return $bad
}

# The unit a file belongs to: its name without the extension and without _internal.
unit_of() {
    local name=${1%.*}
    echo "${name%_internal}"
}

# Prints the units that include one another in a circle; fails when there is one.
check_circles() {
    local src=$1 file unit included
    while IFS= read -r file; do
        unit=$(unit_of "${file#"$src"/}")
        while IFS= read -r included; do
            included=$(unit_of "$included")
            [ "$included" != "$unit" ] && echo "$unit $included"
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.h' \) | sort) | tsort 2>&1 >/dev/null |
        sed 's/^tsort: /includes in a circle: /' | grep . && return 1
    return 0
}

src=$1
check "$src" || exit 1
check_circles "$src" || exit 1

planted=$(mktemp -d)
trap 'rm -rf "$planted"' EXIT
cp -r "$src/." "$planted"
echo '#include "shell/program_flow.h"' >> "$planted/services/screen.h"
if check "$planted" > /dev/null; then
    echo "the check missed an include of the shell planted in the services"
    exit 1
fi

rm -rf "$planted"/*
cp -r "$src/." "$planted"
echo '#include "platform/headless/headless.h"' >> "$planted/server/storage.h"
if check "$planted" > /dev/null; then
    echo "the check missed an include of a backend planted in the server"
    exit 1
fi

rm -rf "$planted"/*
cp -r "$src/." "$planted"
echo '#include "game/mower.h"' >> "$planted/game/game_state.h"
if check_circles "$planted" > /dev/null; then
    echo "the check missed a circle planted between game_state and mower"
    exit 1
fi
echo "layering: every include stays within its layer or below, and no folder includes in a circle"
