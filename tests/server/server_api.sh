#!/bin/bash
# The world table's server, whole, over HTTP: against SQLite, or against a PostgreSQL cluster
# this script starts in a temporary folder (skipped, status 77, only where PostgreSQL is not
# installed). The server is the tests' build, whose clock is a file this script writes, so a
# recorded game's session can be opened at the moment the game started.
# Usage: server_api.sh SERVER_TEST_BUILD ZELMARO SOURCE_DIR sqlite|postgres [VERIFIER_MEMORY_MIB]
set -u
server_build=$1 zelmaro=$2 source_dir=$3 database=$4 verifier_memory=${5:-1024}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
source "$(dirname "$0")/server_common.bash"

storage=(--data "$work/data")
if [ "$database" = postgres ]; then
    start_postgres "$work/postgres" || exit $?
    storage=(--database "$postgres_address")
fi

# A world game's replay ends at its result: the fixture without its name line.
fixture=$work/autoplay.replay
grep -v '^name ' "$source_dir/tests/e2e/fixtures/replays/autoplay.replay" > "$fixture"
read -r first_ticks last_ticks < <("$server_build" clock-span "$fixture")
# The day the tests play on, and the moments the fixture's game began and ended on it.
day_ms=1798761600000
started_ms=$((day_ms + (first_ticks * 10000 + 181) / 182))
ended_ms=$((started_ms + (last_ticks - first_ticks) * 10000 / 182))
set_clock "$started_ms"
mkdir "$work/site"
for file in index.html zelmaro.js zelmaro.wasm manifest.webmanifest; do echo "$file" > "$work/site/$file"; done
start_server one "${storage[@]}" --trust-proxy 127.0.0.1 --verifiers 2 --site "$work/site"

# --- the browser build's files, with their types
for case in /:text/html /zelmaro.js:text/javascript /zelmaro.wasm:application/wasm \
            /manifest.webmanifest:application/manifest+json; do
    type=$(curl -s -o /dev/null -w '%{content_type}' "$url${case%%:*}")
    [ "$type" = "${case#*:}" ] || fail "${case%%:*} is served as $type"
done
check_answer "a path out of the site" 404 "$(curl -s -o /dev/null -w '%{http_code}' --path-as-is "$url/../clock")"

# --- serving, the time, and what a fresh server shows
check_answer "health" 200 "$(curl -s -o /dev/null -w '%{http_code}' "$url/healthz")"
answer=$(curl -s -D "$work/headers" "$url/api/time")
[ "$(jq .ticks <<< "$answer")" = "$first_ticks" ] || fail "the time is $answer, not the tick $first_ticks"
grep -qi '^Cache-Control: no-store' "$work/headers" || fail "/api/time may be cached"
[ "$(curl -s "$url/api/table" | jq -c .entries)" = "[]" ] || fail "a new table is not empty"

# --- sessions: only a reading near the server's time
as 192.0.2.1
post_session $((first_ticks - 200))
check_answer "a session 11 s behind" 400 "$status"
grep -q 'behind the server' <<< "$body" || fail "a session 11 s behind: $body"
post_session $((first_ticks + 40))
check_answer "a session 2.2 s ahead" 400 "$status"
for bad in '{"clock": "x"}' 'not json' '{}' '{"clock": 1e400}'; do
    status=$(curl -s -o "$work/body" -w '%{http_code}' -H "X-Forwarded-For: 192.0.2.1" -d "$bad" "$url/api/sessions")
    check_answer "the session body $bad" 400 "$status"
    jq -e .error "$work/body" > /dev/null || fail "no reason for the session body $bad"
done

# --- a finished game, accepted and placed
post_session "$first_ticks"
check_answer "a session at the server's time" 201 "$status"
session=$(jq -r .session <<< "$body")
set_clock $((ended_ms + 1500))
submit "$fixture" "$session" 'B"<&>\'
check_answer "the finished game" 202 "$status"
game=$(jq -r .id <<< "$body")
wait_for_verdict "$game"
[ "$(jq -r .status <<< "$body")" = accepted ] || fail "the finished game: $body"
[ "$(jq -c '[.place, .total, .steps, .name]' <<< "$body")" = '[1,2011,[648,655,708],"B\"<&>\\"]' ] ||
    fail "the accepted game: $body"
table=$(curl -s -D "$work/headers" "$url/api/table?period=all&limit=10")
[ "$(jq -c '.entries[0] | [.place, .name, .total, .steps, .id]' <<< "$table")" = \
  "[1,\"B\\\"<&>\\\\\",2011,[648,655,708],\"$game\"]" ] || fail "the table: $table"
etag=$(sed -n 's/^ETag: \(.*\)\r$/\1/Ip' "$work/headers")
check_answer "the table not changed" 304 "$(curl -s -o /dev/null -w '%{http_code}' -H "If-None-Match: $etag" "$url/api/table?period=all&limit=10")"
[ "$(curl -s "$url/api/table?period=week" | jq '.entries | length')" = 1 ] || fail "the week's table misses the game"
curl -s "$url/api/games/$game/replay" | cmp -s - "$fixture" || fail "the replay given back is not the one sent"
# A game of the present format, ended at its result, as a world game is sent.
"$zelmaro" --headless --autoplay --games 1 --data-dir "$work/player" --record-to "$work/recorded" > /dev/null || fail "the autoplay's game failed"
sed -n '1,/^result/p' "$work"/recorded/game-*.replay > "$work/present.replay"
head -n 1 "$work/present.replay" | grep -q '^zelmaro-replay 2 ' || fail "the autoplay's game is of another version"
read -r first last < <("$server_build" clock-span "$work/present.replay")
set_clock $((day_ms + (first * 10000 + 181) / 182))
post_session "$first"
session_present=$(jq -r .session <<< "$body")
set_clock $((day_ms + (last * 10000 + 181) / 182 + 1000))
submit "$work/present.replay" "$session_present" Present
check_answer "the game of the present format" 202 "$status"
present=$(jq -r .id <<< "$body")
wait_for_verdict "$present"
[ "$(jq -r .status <<< "$body")" = accepted ] || fail "the game of the present format: $body"
submit "$fixture" "$session" Other
check_answer "the same replay again" 200 "$status"
[ "$(jq -r .id <<< "$body")" = "$game" ] || fail "the same replay is another game: $body"

# --- bad submissions, each with its reason
as 192.0.2.2
# reject_case NAME REPLAY SESSION_TICKS ARRIVAL_MS REASON: the replay, sent at ARRIVAL_MS after
# the moment its own clock ends (the fixture's end when it has none or a later one), is rejected
# for REASON.
reject_case() {
    local case_session first last arrival=$((ended_ms + $4))
    set_clock "$started_ms"
    post_session "$3"
    case_session=$(jq -r .session <<< "$body")
    if read -r first last < <("$server_build" clock-span "$2" 2> /dev/null) && ((last < last_ticks)); then
        arrival=$((started_ms + (last - first) * 10000 / 182 + $4))
    fi
    set_clock "$arrival"
    submit "$2" "$case_session" Eve
    if [ "$status" != 202 ]; then
        fail "$1: answered $status $body"
        return
    fi
    wait_for_verdict "$(jq -r .id <<< "$body")"
    [ "$(jq -r .status <<< "$body")" = rejected ] && grep -qF -- "$5" <<< "$(jq -r .reason <<< "$body")" ||
        fail "$1: $body, not \"$5\""
}
sed 's/ total 2011 readings/ total 1998 readings/' "$fixture" > "$work/forged.replay"
reject_case "a forged result" "$work/forged.replay" "$first_ticks" 1000 \
    "the replay does not come to its result: total 2011, recorded 1998"
vary_fixture 1 > "$work/other_session.replay"
reject_case "a replay of another session" "$work/other_session.replay" $((first_ticks - 18)) 1000 \
    "the replay starts at the clock reading $first_ticks, its session at $((first_ticks - 18))"
vary_fixture 2 > "$work/slowed.replay"
reject_case "a slowed clock" "$work/slowed.replay" "$first_ticks" 95000 "sent 95 s after the game ended"
vary_fixture 3 > "$work/fast.replay"
reject_case "a clock ahead of the server" "$work/fast.replay" "$first_ticks" -5000 \
    "the replay's clock runs 5 s past the moment it was sent"
head -n 14 "$fixture" > "$work/cut.replay"
reject_case "a cut file" "$work/cut.replay" "$first_ticks" 1000 "cut short before its result"
head -c 1000 "$fixture" > "$work/cut_in_item.replay"
reject_case "a file cut in an item" "$work/cut_in_item.replay" "$first_ticks" 1000 "cut short before its result"
sed 's/^clock .*/clock 786361/' "$source_dir/tests/e2e/fixtures/replays/losses.replay" > "$work/lost.replay"
reject_case "a lost game" "$work/lost.replay" "$first_ticks" 1000 "not a finished game"
sed 's/^zelmaro-replay 1 /zelmaro-replay 3 /' "$fixture" > "$work/version3.replay"
reject_case "another format version" "$work/version3.replay" "$first_ticks" 1000 "version 3"
# A day of ticks repeated 33 million times.
{ head -n 12 "$fixture"; echo '0k%0D 1t1572480*33554430'
  grep '^result' "$fixture" | sed 's/readings .*/readings 33554431/'; } > "$work/hostile.replay"
reject_case "a hostile clock" "$work/hostile.replay" "$first_ticks" 1000 "more clock than any game takes"
# Ticks of a day: the clock runs far past the moment the game was sent.
{ head -n 12 "$fixture"; echo '0k%0D 1t1572480'; grep '^result' "$fixture" | sed 's/readings .*/readings 2/'; } \
    > "$work/hostile_day.replay"
reject_case "a clock of a day" "$work/hostile_day.replay" "$first_ticks" 1000 "past the moment it was sent"
# 60 ticks (3.3 s) at one reading on the last field while the mower runs: the game comes to its
# result all the same, on time with the clock it was sent by, but no clock jumps so in play.
sed '465s/ 166t 165t 162t 166t$/ 166t 165t 162t60 166t/' "$fixture" > "$work/jump.replay"
cmp -s "$fixture" "$work/jump.replay" && fail "the jump was not made"
reject_case "a clock that jumps in play" "$work/jump.replay" "$first_ticks" 4300 \
    "the clock jumps 3.3 s between two readings in play, more than 2 s"
as 192.0.2.3
for hostile in "$source_dir"/fuzz/corpus/replay/*; do
    reject_case "the fuzz corpus's $(basename "$hostile")" "$hostile" "$first_ticks" 1000 ""
done

# A session that is no id, of a byte no text holds, is asked of no database.
as 192.0.2.5
vary_fixture 7 > "$work/seventh.replay"
status=$(curl -s -o "$work/body" -w '%{http_code}' -H "$(forwarded)" -H 'Content-Type: text/plain' \
    --data-binary "@$work/seventh.replay" "$url/api/games?session=%FF&name=Eve")
check_answer "a session of the byte FF" 400 "$status"
grep -q 'no such session' "$work/body" || fail "a session of the byte FF: $(cat "$work/body")"

# A body in chunks, whose length no header tells, is refused before it is read.
as 192.0.2.6
status=$(curl -s -o "$work/body" -w '%{http_code}' -H "$(forwarded)" -H 'Content-Type: text/plain' \
    -H 'Transfer-Encoding: chunked' --data-binary "@$work/seventh.replay" "$url/api/games?session=%FF&name=Eve")
check_answer "a body in chunks" 411 "$status"
grep -q 'Content-Length' "$work/body" || fail "a body in chunks: $(cat "$work/body")"

# The same replay sent at once under eight sessions, from eight addresses: one game, and each
# other sender told that it is that one.
set_clock "$started_ms"
vary_fixture 8 > "$work/at_once.replay"
sessions_at_once=() senders=()
for i in $(seq 8); do
    as "203.0.113.$i"
    post_session "$first_ticks"
    sessions_at_once+=("$(jq -r .session <<< "$body")")
done
for i in $(seq 8); do
    curl -s -o "$work/at_once-$i" -w '%{http_code}\n' -H "X-Forwarded-For: 203.0.113.$i" -H 'Content-Type: text/plain' \
        --data-binary "@$work/at_once.replay" "$url/api/games?session=${sessions_at_once[i - 1]}&name=Same" \
        > "$work/at_once-$i.status" &
    senders+=($!)
done
wait "${senders[@]}"
[ "$(cat "$work"/at_once-*.status | sort | uniq -c | tr -s ' ' | tr '\n' ' ')" = " 7 200  1 202 " ] ||
    fail "the same replay at once: answered $(cat "$work"/at_once-*.status | tr '\n' ' ')"
[ "$(jq -r .id "$work"/at_once-? | sort -u | wc -l)" = 1 ] || fail "the same replay at once made more games: $(cat "$work"/at_once-?)"

as 192.0.2.4
set_clock "$started_ms"
post_session "$first_ticks"
session=$(jq -r .session <<< "$body")
head -c $((1024 * 1024 + 1)) /dev/zero | tr '\0' 'x' > "$work/big.replay"
submit "$work/big.replay" "$session" Eve
check_answer "1 MiB + 1" 413 "$status"
for name in '' '123456789' '   ' $'a\tb' '☺'; do
    submit "$fixture" "$session" "$name"
    check_answer "the name \"$name\"" 400 "$status"
done
printf 'zelmaro-replay 1\0\n' > "$work/binary.replay"
submit "$work/binary.replay" "$session" Eve
check_answer "a replay with a NUL byte" 400 "$status"
vary_fixture 5 > "$work/fifth.replay"
submit "$work/fifth.replay" nosuchsession Eve
check_answer "an unknown session" 400 "$status"
vary_fixture 6 > "$work/lapsed.replay"
set_clock $((started_ms + 25 * 3600 * 1000))
submit "$work/lapsed.replay" "$session" Eve
check_answer "a session of 25 h ago" 410 "$status"
set_clock "$started_ms"
vary_fixture 4 > "$work/second.replay"
submit "$work/second.replay" "$(jq -r .id <<< "$(curl -s "$url/api/table" | jq '.entries[0]')")" Eve
check_answer "a game's id as its session" 400 "$status"
for path in /api/games/0123 /api/games/zzzzzzzzzzzzzzzzzzzzzzzz/replay "/api/table?limit=101" "/api/table?limit=-1" \
            "/api/table?period=year" /nothing; do
    status=$(curl -s -o "$work/body" -w '%{http_code}' "$url$path")
    [[ "$status" == 4?? ]] && jq -e .error "$work/body" > /dev/null || fail "GET $path: $status $(cat "$work/body")"
done
status=$(curl -s -o /dev/null -w '%{http_code}' -D "$work/headers" -X OPTIONS -H 'Origin: http://example.invalid' \
    -H 'Access-Control-Request-Method: POST' "$url/api/games")
check_answer "a cross-origin preflight" 204 "$status"
grep -qi '^Access-Control-Allow-Methods: .*POST' "$work/headers" || fail "the preflight allows no POST"

# --- the limits per address, counted from the proxy's forwarding header
as 198.51.100.1
for i in $(seq 30); do post_session "$first_ticks"; [ "$status" = 201 ] || fail "session $i of the minute: $status"; done
status=$(curl -s -o /dev/null -w '%{http_code}' -D "$work/headers" -H "X-Forwarded-For: 203.0.113.9, 198.51.100.1" \
    -d "{\"clock\": $first_ticks}" "$url/api/sessions")
check_answer "the 31st session of the minute" 429 "$status"
grep -qi '^Retry-After: [1-9]' "$work/headers" || fail "a 429 without Retry-After"
as 198.51.100.2
post_session "$first_ticks"
check_answer "another address's session" 201 "$status"
for i in $(seq 10); do submit "$work/big.replay" x Eve; done
submit "$work/fifth.replay" x Eve
check_answer "the 11th submission of the minute" 429 "$status"

# --- a connection that stalls is closed
exec 3<> "/dev/tcp/127.0.0.1/$server_port"
printf 'GET /api/time HTTP/1.1\r\nHost: x\r\n' >&3
if ! timeout 15 cat <&3 > /dev/null; then fail "a stalled connection stays open"; fi
exec 3<&-
check_answer "health after the bad input" 200 "$(curl -s -o /dev/null -w '%{http_code}' "$url/healthz")"
curl -s "$url/metrics" | grep -q '^zelmaro_rejections_total{reason="verification"} [1-9]' ||
    fail "the metrics count no rejection by verification"

# --- taking a game out, re-verifying
"$server_build" --clock-file "$work/clock" hide "$game" --reason "a test" "${storage[@]}" > /dev/null ||
    fail "hide failed"
sleep 1.1   # the table another process changed is read anew after a second
[ "$(curl -s "$url/api/table" | jq --arg id "$game" '[.entries[] | select(.id == $id)] | length')" = 0 ] ||
    fail "a hidden game stays in the table"
stop_server one
"$server_build" --clock-file "$work/clock" reverify "${storage[@]}" --game "$zelmaro" \
    --verifier-memory "$verifier_memory" > "$work/reverify" ||
    fail "reverify: $(cat "$work/reverify")"
printf '#!/bin/sh\necho "differs from the recorded result: total 1, recorded 2"\nexit 3\n' > "$work/changed_rules"
chmod +x "$work/changed_rules"
if "$server_build" --clock-file "$work/clock" reverify "${storage[@]}" --game "$work/changed_rules" > "$work/reverify"; then
    fail "reverify under changed rules passed"
fi
grep -q "game $game no longer verifies: the replay does not come to its result: total 1, recorded 2" "$work/reverify" ||
    fail "reverify: $(cat "$work/reverify")"

# --- killed with games pending, then started again: nothing lost, every pending game verified
set_clock "$started_ms"
printf '#!/bin/sh\nsleep 1\nexec "%s" "$@"\n' "$zelmaro" > "$work/slow_zelmaro"   # so games wait in the queue
chmod +x "$work/slow_zelmaro"
start_server two "${storage[@]}" --verifiers 1 --game "$work/slow_zelmaro"
as ""
sessions=()
for i in $(seq 10); do post_session "$first_ticks"; sessions+=("$(jq -r .session <<< "$body")"); done
set_clock $((ended_ms + 1000))
pending=()
for i in $(seq 0 9); do
    vary_fixture $((i + 10)) > "$work/many.replay"
    submit "$work/many.replay" "${sessions[$i]}" "P$i"
    pending+=("$(jq -r .id <<< "$body")")
done
[ "$(curl -s "$url/metrics" | sed -n 's/^zelmaro_queue_length //p')" -ge 8 ] || fail "the games were not pending at the kill"
kill -9 "$server_pid"
wait "$server_pid" 2> /dev/null
# SQLite's one server lets the leases go at its start; on PostgreSQL, which other servers share,
# a dead server's leases end after 60 s.
[ "$database" = postgres ] && set_clock $((ended_ms + 62000))
start_server three "${storage[@]}" --verifiers 4
for id in "${pending[@]}"; do
    wait_for_verdict "$id"
    [ "$(jq -r .status <<< "$body")" = accepted ] || fail "a game pending at the kill: $body"
done
[ "$(jq -r .status <<< "$(curl -s "$url/api/games/$game")")" = accepted ] || fail "the first game was lost at the kill"
[ "$(curl -s "$url/api/table?limit=100" | jq '.entries | length')" = 11 ] || fail "the table after the restart"
stop_server three

# --- two servers on one PostgreSQL share one queue, and no game is verified twice
if [ "$database" = postgres ]; then
    set_clock "$started_ms"
    start_server four "${storage[@]}" --verifiers 2
    url_four=$server_url
    start_server five "${storage[@]}" --verifiers 2
    url_five=$server_url
    sessions=()
    for i in $(seq 0 19); do url=$url_four post_session "$first_ticks"; sessions+=("$(jq -r .session <<< "$body")"); done
    set_clock $((ended_ms + 1000))
    shared=()
    for i in $(seq 0 19); do
        vary_fixture $((i + 40)) > "$work/shared.replay"
        if ((i % 2)); then url=$url_four; else url=$url_five; fi
        submit "$work/shared.replay" "${sessions[$i]}" "Q$i"
        shared+=("$(jq -r .id <<< "$body")")
    done
    for id in "${shared[@]}"; do wait_for_verdict "$id"; done
    verdicts=$(cat "$work/four.log" "$work/five.log" | grep -c ' accepted, \| rejected: ')
    [ "$verdicts" = 20 ] || fail "two servers gave $verdicts verdicts on 20 games"
    for log in four five; do
        grep -q ' accepted, ' "$work/$log.log" || fail "server $log verified none of the shared queue"
    done
fi

# --- a database made by a newer server is refused
if [ "$database" = sqlite ]; then
    sqlite3 "$work/data/world.sqlite" 'INSERT INTO schema_version VALUES (99)'
    if "$server_build" --clock-file "$work/clock" --listen 127.0.0.1:0 "${storage[@]}" --game "$zelmaro" \
        2> "$work/newer.log"; then fail "a newer database was served"; fi
    grep -q 'schema version 99, newer than this server knows' "$work/newer.log" || fail "newer: $(cat "$work/newer.log")"
fi

[ "$failures" -eq 0 ] && echo "server_api ($database): all checks passed"
exit $((failures > 0))
