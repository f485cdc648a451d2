#!/bin/bash
# A game with a world server that cannot be reached plays exactly as without one: the same
# tones at the same moments, the same table; the game was no world game, and standard error
# says why. Nothing listens on the port named: it was free a moment before.
# Usage: world_offline.sh ZELMARO SOURCE_DIR [PNG_PROBE]
source "$(dirname "$0")/common.bash" "$@"

cat > script.txt <<'SCRIPT'
0.5 key space
1.0 key enter
7.8 key space
14.6 key space
20.3 key space
27.1 key space
28.0 key space
29.0 key space
30.0 quit
SCRIPT
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
status=0
"$zelmaro" --headless --script script.txt --audio-log alone.log 2> alone.err || status=$?
[ "$status" -eq 0 ] || fail "without --world: exit status $status"
cp TOP10.TBL alone.TBL
"$zelmaro" --headless --script script.txt --audio-log world.log --world "http://127.0.0.1:$port" \
    --world-name Test 2> world.err || status=$?
[ "$status" -eq 0 ] || fail "with --world: exit status $status"
[ "$(wc -l < alone.log)" -gt 20 ] || fail "the game sounded only $(wc -l < alone.log) tones"
cmp -s alone.log world.log || fail "the tones differ: $(diff alone.log world.log | head -n 5)"
cmp -s alone.TBL TOP10.TBL || fail "the table differs"
[ -s alone.err ] && fail "without --world standard error says: $(cat alone.err)"
grep -qx 'zelmaro: world table: not a world game: .*' world.err || fail "standard error says: $(cat world.err)"

finish "a world server out of reach changes nothing in the game"
