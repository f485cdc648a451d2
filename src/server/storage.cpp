// The world table's statements, the same for SQLite and PostgreSQL, and its migrations.
#include "server/storage.h"

#include <utility>

// Migration N makes schema version N; a database that is at a version above the last one here
// was made by a newer server.
static const std::vector<std::vector<std::string>> MIGRATIONS = {
    {
        "CREATE TABLE sessions (id TEXT PRIMARY KEY, start_ticks BIGINT NOT NULL, start_ms BIGINT NOT NULL,"
        " created_ms BIGINT NOT NULL, game_id TEXT)",
        "CREATE INDEX sessions_created ON sessions (created_ms)",
        "CREATE TABLE games (id TEXT PRIMARY KEY, replay_hash TEXT NOT NULL UNIQUE, session_id TEXT NOT NULL,"
        " name TEXT NOT NULL, replay TEXT NOT NULL, arrived_ms BIGINT NOT NULL, status TEXT NOT NULL,"
        " reason TEXT, total INTEGER, steps TEXT, lease_owner TEXT, lease_until_ms BIGINT, hidden_reason TEXT)",
        "CREATE INDEX games_status ON games (status, arrived_ms)",
    },
};

// Each name's best game among the accepted ones still shown, ranked.
static const std::string RANKED_GAMES =
    "WITH best AS (SELECT id, name, total, steps, arrived_ms,"
    " ROW_NUMBER() OVER (PARTITION BY name ORDER BY total, arrived_ms, id) AS name_rank FROM games"
    " WHERE status = 'accepted' AND hidden_reason IS NULL AND arrived_ms >= CAST($1 AS BIGINT)),"
    " ranked AS (SELECT id, name, total, steps, arrived_ms,"
    " ROW_NUMBER() OVER (ORDER BY total, arrived_ms, id) AS place FROM best WHERE name_rank = 1) ";

// Holds one database connection for the length of a scope: taken from the storage when made, given
// back when destroyed, also when an exception passes through. Each storage method makes its own,
// so two threads never share a connection, and a transaction stays on the one it began on.
class Storage::Lease {
public:
    explicit Lease(Storage* storage) : storage_(storage), connection_(storage->take_connection()) {}
    ~Lease() { storage_->give_back(std::move(connection_)); }
    Database& operator*() { return *connection_; }
    Database* operator->() { return connection_.get(); }

private:
    Storage* storage_;
    std::unique_ptr<Database> connection_;
};

// Runs `work` in a transaction on `database`: committed when it returns, rolled back when it throws.
template <typename Work>
static auto in_transaction(Database& database, bool schema_change, Work work) {
    if (schema_change) database.begin_schema_change();
    else database.begin();
    try {
        // The result is kept in a variable until the commit is through, so `work` must return a
        // value; a failed commit also leads to the rollback and is thrown on.
        auto result = work();
        database.commit();
        return result;
    } catch (...) {
        database.rollback();
        throw;
    }
}

// SQL null reads as 0; text that does not start with a number makes stoll throw.
static int64_t number(const DatabaseValue& value) { return value ? std::stoll(*value) : 0; }

// Brings the schema up to date in a single transaction, so a failing migration leaves the database
// as it was. A new database has version 0 and runs MIGRATIONS[0], then records version 1; at the
// next start the version is 1, equal to the list's size, and the loop does nothing.
Storage::Storage(std::function<std::unique_ptr<Database>()> connect) : connect_(std::move(connect)) {
    Lease database(this);
    in_transaction(*database, true, [&] {
        database->run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const auto rows = database->run("SELECT MAX(version) FROM schema_version");
        // MAX over an empty table still returns one row, holding null, which number turns into 0.
        const int64_t version = number(rows.at(0).at(0));
        if (version > static_cast<int64_t>(MIGRATIONS.size()))
            throw DatabaseError("the database is at schema version " + std::to_string(version) +
                                ", newer than this server knows (" + std::to_string(MIGRATIONS.size()) + ")");
        for (size_t next = static_cast<size_t>(version); next < MIGRATIONS.size(); ++next) {
            for (const std::string& statement : MIGRATIONS[next]) database->run(statement);
            // Each migration adds a row instead of changing one, which is why the version is read
            // as the maximum.
            database->run("INSERT INTO schema_version (version) VALUES (CAST($1 AS INTEGER))", {std::to_string(next + 1)});
        }
        // in_transaction needs a value to return; this one is ignored.
        return 0;
    });
}

// Reuses the connection given back last, or opens a new one. The mutex is released before
// connecting, so a slow connect does not hold up threads that could take or return an idle one.
std::unique_ptr<Database> Storage::take_connection() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            std::unique_ptr<Database> connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    return connect_();
}

// Connections are kept for reuse, so their number grows to the most ever needed at one time.
void Storage::give_back(std::unique_ptr<Database> connection) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
}

// game_id is left null, which marks the session as unused until submit fills it.
void Storage::add_session(const SessionRecord& session) {
    Lease database(this);
    database->run("INSERT INTO sessions (id, start_ticks, start_ms, created_ms) VALUES ($1, CAST($2 AS BIGINT),"
                  " CAST($3 AS BIGINT), CAST($4 AS BIGINT))",
                  {session.id, std::to_string(session.start_ticks), std::to_string(session.start_ms),
                   std::to_string(session.created_ms)});
}

// Stores a game as pending and uses up its session, both or neither. *id is set for TAKEN and for
// SAME_REPLAY, where it names the game already stored; the other outcomes leave it alone.
SubmitOutcome Storage::submit(const NewGame& game, int64_t session_lapse_ms, std::string* id) {
    Lease database(this);
    const auto same_replay = [&] {
        const auto same = database->run("SELECT id FROM games WHERE replay_hash = $1", {game.replay_hash});
        if (!same.empty()) *id = *same[0][0];
        return !same.empty();
    };
    return in_transaction(*database, false, [&] {
        // Asked before the session is looked at, so a client that sends its game again after
        // losing the answer gets the id back, although its session is now used.
        if (same_replay()) return SubmitOutcome::SAME_REPLAY;
        // Where lock_rows supplies the lock, a second submission under this session waits here
        // until the first commits, and then finds game_id set.
        const auto session = database->run(
            "SELECT created_ms, game_id FROM sessions WHERE id = $1" + database->lock_rows("FOR UPDATE"),
            {game.session_id});
        if (session.empty()) return SubmitOutcome::UNKNOWN_SESSION;
        if (session[0][1]) return SubmitOutcome::SESSION_USED;
        // Measured to the game's arrival, and the limit itself still counts: with a lapse of 1000
        // ms, an age of 1000 is taken and 1001 is not.
        if (game.arrived_ms - number(session[0][0]) > session_lapse_ms) return SubmitOutcome::SESSION_LAPSED;
        // The same replay sent at once under another session: the first to be stored is the game.
        const auto inserted = database->run(
            "INSERT INTO games (id, replay_hash, session_id, name, replay, arrived_ms, status)"
            " VALUES ($1, $2, $3, $4, $5, CAST($6 AS BIGINT), 'pending') ON CONFLICT (replay_hash) DO NOTHING RETURNING id",
            {game.id, game.replay_hash, game.session_id, game.name, game.replay, std::to_string(game.arrived_ms)});
        // No returned row means the replay's hash was stored by another submission after the first
        // check. Its id is looked up, and this session stays unused.
        if (inserted.empty()) {
            same_replay();
            return SubmitOutcome::SAME_REPLAY;
        }
        database->run("UPDATE sessions SET game_id = $1 WHERE id = $2", {game.id, game.session_id});
        *id = game.id;
        return SubmitOutcome::TAKEN;
    });
}

// Nulls become plain values: a game without a verdict has total 0 and empty steps, so the status
// must be read before the total. The hidden reason is passed on only as a yes or no.
std::optional<GameRecord> Storage::game(const std::string& id) {
    Lease database(this);
    const auto rows = database->run(
        "SELECT id, name, status, reason, total, steps, arrived_ms, hidden_reason FROM games WHERE id = $1", {id});
    if (rows.empty()) return std::nullopt;
    const DatabaseRow& row = rows[0];
    return GameRecord{*row[0],        *row[1], *row[2], row[3].value_or(""), static_cast<int>(number(row[4])),
                      row[5].value_or(""), number(row[6]), row[7].has_value()};
}

// Gives the replay whatever the game's status, hidden games included.
std::optional<std::string> Storage::replay(const std::string& id) {
    Lease database(this);
    const auto rows = database->run("SELECT replay FROM games WHERE id = $1", {id});
    if (rows.empty()) return std::nullopt;
    return rows[0][0];
}

// Leases the longest-waiting pending game to `owner`, or returns nothing. A lease until 5000 still
// holds at 5000 and is free at 5001, so a game whose verifier died comes back by itself. SKIP
// LOCKED lets verifiers asking at once take different games instead of queueing for the same one.
std::optional<PendingGame> Storage::take_pending(const std::string& owner, int64_t now_ms, int64_t lease_until_ms) {
    Lease database(this);
    return in_transaction(*database, false, [&]() -> std::optional<PendingGame> {
        const auto rows = database->run(
            "SELECT g.id, g.replay, g.arrived_ms, s.start_ticks, s.start_ms FROM games g"
            " JOIN sessions s ON s.id = g.session_id WHERE g.status = 'pending'"
            " AND (g.lease_until_ms IS NULL OR g.lease_until_ms < CAST($1 AS BIGINT)) ORDER BY g.arrived_ms LIMIT 1" +
                database->lock_rows("FOR UPDATE OF g SKIP LOCKED"),
            {std::to_string(now_ms)});
        if (rows.empty()) return std::nullopt;
        const DatabaseRow& row = rows[0];
        // The status stays 'pending'; the lease alone keeps others off until record_verdict
        // settles the game.
        database->run("UPDATE games SET lease_owner = $1, lease_until_ms = CAST($2 AS BIGINT) WHERE id = $3",
                      {owner, std::to_string(lease_until_ms), *row[0]});
        return PendingGame{*row[0], *row[1], number(row[2]), number(row[3]), number(row[4])};
    });
}

// Writes the verdict only while the game is pending and leased to `owner`, and returns whether it
// did. If the lease ran out and another verifier took the game, the late verdict matches no row
// and gives false. A lease that has run out but was not taken over still counts.
bool Storage::record_verdict(const std::string& id, const std::string& owner, const Verdict& verdict) {
    Lease database(this);
    if (verdict.accepted)
        return !database
                    ->run("UPDATE games SET status = 'accepted', total = CAST($1 AS INTEGER), steps = $2,"
                          " lease_owner = NULL, lease_until_ms = NULL"
                          " WHERE id = $3 AND lease_owner = $4 AND status = 'pending' RETURNING id",
                          {std::to_string(verdict.total), verdict.steps, id, owner})
                    .empty();
    return !database
                ->run("UPDATE games SET status = 'rejected', reason = $1, lease_owner = NULL, lease_until_ms = NULL"
                      " WHERE id = $2 AND lease_owner = $3 AND status = 'pending' RETURNING id",
                      {verdict.reason, id, owner})
                .empty();
}

// Frees leases whoever holds them, so it may be called only when no other server is working on the
// database.
void Storage::release_leases() {
    Lease database(this);
    database->run("UPDATE games SET lease_owner = NULL, lease_until_ms = NULL WHERE status = 'pending'");
}

// Games being verified right now are counted too, as they are still pending.
int64_t Storage::pending_count() {
    Lease database(this);
    return number(database->run("SELECT COUNT(*) FROM games WHERE status = 'pending'").at(0).at(0));
}

// Lower totals rank first, and a name appears once: with totals 40 and 35 under one name, the 35
// is listed. Equal totals go to the earlier arrival, then the smaller id. since_ms is applied
// before the best is picked, so a name's older, better game does not displace its best within the
// period.
std::vector<TableEntry> Storage::table(int64_t since_ms, int limit) {
    Lease database(this);
    const auto rows = database->run(RANKED_GAMES + "SELECT id, name, total, steps, arrived_ms FROM ranked"
                                                   " ORDER BY place LIMIT CAST($2 AS INTEGER)",
                                    {std::to_string(since_ms), std::to_string(limit)});
    std::vector<TableEntry> entries;
    for (const DatabaseRow& row : rows)
        entries.push_back({*row[0], *row[1], static_cast<int>(number(row[2])), row[3].value_or(""), number(row[4])});
    return entries;
}

// The place over all time, as since is 0. Nothing is returned for a game that is unknown, pending,
// rejected or hidden, nor for one its own name has beaten.
std::optional<int> Storage::place(const std::string& id) {
    Lease database(this);
    const auto rows = database->run(RANKED_GAMES + "SELECT place FROM ranked WHERE id = $2", {"0", id});
    if (rows.empty()) return std::nullopt;
    return static_cast<int>(number(rows[0][0]));
}

// Leaves the status untouched, since RANKED_GAMES filters on hidden_reason. Hiding a game again
// replaces the reason; false means no game has the id.
bool Storage::hide(const std::string& id, const std::string& reason) {
    Lease database(this);
    return !database->run("UPDATE games SET hidden_reason = $1 WHERE id = $2 RETURNING id", {reason, id}).empty();
}

std::vector<std::pair<std::string, std::string>> Storage::accepted_replays() {
    Lease database(this);
    std::vector<std::pair<std::string, std::string>> games;
    for (const DatabaseRow& row : database->run("SELECT id, replay FROM games WHERE status = 'accepted' ORDER BY arrived_ms"))
        games.emplace_back(*row[0], *row[1]);
    return games;
}

// Sessions with a game are kept however old: take_pending joins them for the start values, and a
// pending game without its session would never be picked.
void Storage::drop_lapsed_sessions(int64_t before_ms) {
    Lease database(this);
    database->run("DELETE FROM sessions WHERE game_id IS NULL AND created_ms < CAST($1 AS BIGINT)",
                  {std::to_string(before_ms)});
}
