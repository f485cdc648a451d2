#!/bin/bash
# The world table's server on loopback: table reads a second and their latency at 50
# connections (wrk, 10 s), verifications a second with one verifier and with one per core, the
# queue under 100 submissions a second, the memory at rest and under load; with SQLite, then
# with PostgreSQL (a cluster of its own in a temporary folder), one server and two on it.
# Prints its figures; never a timed test.
# Usage: bench/server_bench.sh [BUILD_DIR]   (after cmake --build BUILD_DIR)
set -u
build=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
server_build=$build/tests/server_test_build zelmaro=$build/zelmaro
database=sqlite
fail() { echo "bench: $*" >&2; exit 1; }
source "$source_dir/tests/server/server_common.bash"
fixture=$work/autoplay.replay   # a world game's replay ends at its result
grep -v '^name ' "$source_dir/tests/e2e/fixtures/replays/autoplay.replay" > "$fixture"
cores=$(nproc)
read -r first_ticks last_ticks < <("$server_build" clock-span "$fixture")
started_ms=$((1798761600000 + (first_ticks * 10000 + 181) / 182))
ended_ms=$((started_ms + (last_ticks - first_ticks) * 10000 / 182))
game_number=0

resident_kib() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$1/status"; }

# queue_games COUNT URL...: opens COUNT sessions, then sends COUNT other replays of the
# fixture's game, 20 at a time, spread over the URLs, each from an address of its own (the
# servers trust 127.0.0.1); $queued_ns is when the first was sent.
queue_games() {
    local count=$1 i sessions=()
    shift
    local urls=("$@")
    set_clock "$started_ms"
    for i in $(seq "$count"); do
        url=${urls[$((i % ${#urls[@]}))]}
        as "10.$((i / 256 % 256)).$((i % 256)).$((game_number % 256))"
        post_session "$first_ticks"
        sessions+=("$(jq -r .session <<< "$body")")
        vary_fixture "$((game_number + i))" > "$work/game.$i"
    done
    set_clock $((ended_ms + 1000))
    queued_ns=$(date +%s%N)
    local batch=()
    for i in $(seq "$count"); do
        (url=${urls[$((i % ${#urls[@]}))]}; as "11.$((i / 256 % 256)).$((i % 256)).$((game_number % 256))"
         submit "$work/game.$i" "${sessions[$((i - 1))]}" "N$((game_number + i))") &
        batch+=($!)
        if ((i % 20 == 0)); then wait "${batch[@]}"; batch=(); fi
    done
    ((${#batch[@]} == 0)) || wait "${batch[@]}"
    game_number=$((game_number + count))
}

queue_length() { curl -s "$1/metrics" | sed -n 's/^zelmaro_queue_length //p'; }

wait_for_empty_queue() {
    while [ "$(queue_length "$1")" != 0 ]; do sleep 0.05; done
}

# table_reads LABEL PID URL...: wrk on each URL at once, 50 connections in all.
table_reads() {
    local label=$1 pid=$2 i total=0 report
    shift 2
    local per=$((50 / $#)) peak=0 kib loads=()
    for i in $(seq $#); do
        wrk -t2 -c"$per" -d10s --latency "${!i}/api/table?period=all&limit=100" > "$work/wrk.$i" &
        loads+=($!)
    done
    for i in $(seq 20); do
        sleep 0.5
        kib=$(resident_kib "$pid")
        ((kib > peak)) && peak=$kib
    done
    wait "${loads[@]}"
    for i in $(seq $#); do
        report=$work/wrk.$i
        total=$(awk -v t="$total" '/^Requests\/sec:/ { printf "%.0f", t + $2 }' "$report")
    done
    echo "$label: table reads $total/s; p50 $(awk '$1 == "50%" { print $2 }' "$work/wrk.1")," \
        "p99 $(awk '$1 == "99%" { print $2 }' "$work/wrk.1") (first server); memory under load $((peak / 1024)) MiB"
}

# verifications LABEL URL COUNT: the queue's throughput on COUNT games sent as fast as they go.
verifications() {
    local label=$1 url_of=$2 count=$3 finished
    queue_games "$count" "$url_of"
    wait_for_empty_queue "$url_of"
    finished=$(date +%s%N)
    echo "$label: $count games verified in $(((finished - queued_ns) / 1000000)) ms from the first sent:" \
        "$(awk -v n="$count" -v ns=$((finished - queued_ns)) 'BEGIN { printf "%.1f", n / (ns / 1e9) }')/s"
}

# steady_queue URL: 100 submissions a second for 5 s; the longest queue seen and the time it
# takes to empty after the last.
steady_queue() {
    local url_of=$1 i longest=0 length started finished
    set_clock "$started_ms"
    local sessions=()
    for i in $(seq 500); do
        url=$url_of
        as "11.0.$((i / 256)).$((i % 256))"
        post_session "$first_ticks"
        sessions+=("$(jq -r .session <<< "$body")")
    done
    set_clock $((ended_ms + 1000))
    for i in $(seq 500); do vary_fixture "$((100000 + game_number + i))" > "$work/steady.$i"; done
    game_number=$((game_number + 500))
    local senders=()
    for i in $(seq 500); do
        (url=$url_of; as "12.0.$((i / 256)).$((i % 256))"; submit "$work/steady.$i" "${sessions[$((i - 1))]}" "S$i") &
        senders+=($!)
        if ((i % 10 == 0)); then
            sleep 0.1
            length=$(queue_length "$url_of")
            ((length > longest)) && longest=$length
        fi
    done
    wait "${senders[@]}"
    started=$(date +%s%N)
    wait_for_empty_queue "$url_of"
    finished=$(date +%s%N)
    echo "  100 submissions/s for 5 s: the queue at most $longest games; empty $(((finished - started) / 1000000)) ms after the last"
}

run_set() {   # LABEL STORAGE...
    local label=$1
    shift
    set_clock "$started_ms"
    start_server "${label}_1" "$@" --trust-proxy 127.0.0.1 --verifiers 1
    local one=$server_url one_pid=$server_pid
    echo "$label: memory at rest $(($(resident_kib "$one_pid") / 1024)) MiB"
    verifications "$label, 1 verifier" "$one" 100
    stop_server "${label}_1"
    start_server "${label}_n" "$@" --trust-proxy 127.0.0.1 --verifiers "$cores"
    one=$server_url one_pid=$server_pid
    verifications "$label, $cores verifiers" "$one" 300
    steady_queue "$one"
    table_reads "$label, one server" "$one_pid" "$one"
    if [ "$label" = postgres ]; then
        start_server "${label}_second" "$@" --trust-proxy 127.0.0.1 --verifiers "$cores"
        table_reads "$label, two servers" "$one_pid" "$one" "$server_url"
        verifications "$label, two servers of $cores verifiers" "$one" 300
    fi
    echo "$label: memory after the load $(($(resident_kib "$one_pid") / 1024)) MiB"
}

echo "on $cores cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'))"
run_set sqlite --data "$work/data"
database=postgres
start_postgres "$work/postgres" || exit 0
run_set postgres --database "$postgres_address"
