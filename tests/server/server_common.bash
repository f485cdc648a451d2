# Shared by the server's tests and its benchmark: a temporary folder $work, removed at exit with
# every server started and the PostgreSQL cluster; the test clock, a server started and stopped,
# the requests, and the throwaway cluster. Expects $server_build, $zelmaro, $database, fail(),
# and $fixture before the requests.
work=$(mktemp -d)
chmod 755 "$work"   # the cluster's unprivileged user reaches its folder inside
servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do kill -9 "$pid" 2> /dev/null; done
    [ "$database" = postgres ] && stop_postgres
    rm -rf "$work"
}
trap cleanup EXIT

set_clock() { echo "$1" > "$work/clock"; }

# start_server NAME ARGS...: starts the tests' build on a free port; sets $server_url,
# $server_port and $server_pid; its standard error goes to $work/NAME.log.
start_server() {
    local name=$1 i
    shift
    "$server_build" --clock-file "$work/clock" --listen 127.0.0.1:0 --game "$zelmaro" \
        --verifier-memory "${verifier_memory:-1024}" "$@" 2> "$work/$name.log" &
    server_pid=$!
    servers+=("$server_pid")
    printf -v "pid_$name" %s "$server_pid"
    for i in $(seq 100); do
        server_port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/$name.log")
        [ -n "$server_port" ] && break
        sleep 0.1
    done
    if [ -z "$server_port" ]; then
        echo "FAIL: the server $name did not start: $(cat "$work/$name.log")"
        exit 1
    fi
    server_url=http://127.0.0.1:$server_port
    url=$server_url
}

stop_server() {
    local pid_name=pid_$1
    kill "${!pid_name}"
    wait "${!pid_name}" || fail "the server $1 ended with status $?"
}

# as ADDRESS: the client address the proxy names for the requests that follow ("" none).
as() { client=$1; }
forwarded() { [ -n "$client" ] && echo "X-Forwarded-For: $client" || echo "X-Nothing: 0"; }

# post_session TICKS: sets $status and $body.
post_session() {
    body=$(curl -s -w '\n%{http_code}' -H "$(forwarded)" -d "{\"clock\": $1}" "$url/api/sessions")
    status=${body##*$'\n'}
    body=${body%$'\n'*}
}

# submit REPLAY SESSION NAME: sets $status and $body.
submit() {
    local query
    query="session=$(jq -rn --arg v "$2" '$v|@uri')&name=$(jq -rn --arg v "$3" '$v|@uri')"
    body=$(curl -s -w '\n%{http_code}' -H "$(forwarded)" -H 'Content-Type: text/plain' --data-binary "@$1" \
        "$url/api/games?$query")
    status=${body##*$'\n'}
    body=${body%$'\n'*}
}

check_answer() { [ "$3" = "$2" ] || fail "$1: status $3, not $2 (${body:-})"; }

# wait_for_verdict ID: waits until the game is no longer pending; its state in $body.
wait_for_verdict() {
    local i
    for i in $(seq 300); do
        body=$(curl -s "$url/api/games/$1")
        [ "$(jq -r .status <<< "$body")" != pending ] && return
        sleep 0.1
    done
    fail "game $1 is still pending"
}

# vary_fixture N: the fixture with another name on place 10 of its table: another replay of the
# same game.
vary_fixture() { sed "s/^place 10 5000 =.*/place 10 5000 =V$1/" "$fixture"; }

# start_postgres FOLDER: a cluster of its own in FOLDER, reached by a socket there; sets
# $postgres_address. Run as an unprivileged user when this script runs as root. 77 when
# PostgreSQL is not installed.
start_postgres() {
    postgres_folder=$1
    local bin
    bin=$(ls -d /usr/lib/postgresql/*/bin 2> /dev/null | sort -V | tail -n 1)
    if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
        echo "SKIP: PostgreSQL is not installed (scripts/install-deps installs it)"
        return 77
    fi
    postgres_user=$(id -un)
    as_postgres=()
    mkdir -p "$postgres_folder"
    if [ "$(id -u)" -eq 0 ]; then
        postgres_user=nobody
        chown nobody:nogroup "$postgres_folder"
        as_postgres=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    postgres_bin=$bin
    if ! "${as_postgres[@]}" "$bin/initdb" -D "$postgres_folder/cluster" --auth=trust -U "$postgres_user" \
            > "$work/initdb.log" 2>&1 ||
        ! "${as_postgres[@]}" "$bin/pg_ctl" -D "$postgres_folder/cluster" -l "$postgres_folder/log" -w \
            -o "-k $postgres_folder -c listen_addresses= -c fsync=off" start > /dev/null; then
        echo "FAIL: the PostgreSQL cluster did not start: $(cat "$work/initdb.log" "$postgres_folder/log" 2> /dev/null)"
        return 1
    fi
    postgres_address="postgresql:///postgres?host=$postgres_folder&user=$postgres_user"
}

stop_postgres() {
    [ -n "${postgres_bin:-}" ] &&
        "${as_postgres[@]}" "$postgres_bin/pg_ctl" -D "$postgres_folder/cluster" -m immediate stop > /dev/null 2>&1
}
