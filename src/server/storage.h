// What the world table keeps: sessions, games (pending, accepted or rejected) and their
// replays, in one schema made and upgraded by numbered migrations; the pending games are the
// verifiers' queue, each taken under a lease.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/database.h"

struct SessionRecord {
    std::string id;
    int64_t start_ticks = 0;
    int64_t start_ms = 0;     // the moment the reading stood for
    int64_t created_ms = 0;
};

struct NewGame {
    std::string id;
    std::string replay_hash;
    std::string session_id;
    std::string name;          // UTF-8
    std::string replay;
    int64_t arrived_ms = 0;
};

enum class SubmitOutcome { TAKEN, SAME_REPLAY, UNKNOWN_SESSION, SESSION_USED, SESSION_LAPSED };

struct GameRecord {
    std::string id;
    std::string name;
    std::string status;        // "pending", "accepted" or "rejected"
    std::string reason;        // of a rejection
    int total = 0;
    std::string steps;         // of each field, blank-separated
    int64_t arrived_ms = 0;
    bool hidden = false;
};

// A pending game taken from the queue, with what its checks need.
struct PendingGame {
    std::string id;
    std::string replay;
    int64_t arrived_ms = 0;
    int64_t start_ticks = 0;
    int64_t start_ms = 0;
};

struct Verdict {
    bool accepted = false;
    std::string reason;        // of a rejection
    int total = 0;
    std::string steps;
};

struct TableEntry {
    std::string id;
    std::string name;
    int total = 0;
    std::string steps;
    int64_t arrived_ms = 0;
};

class Storage {
public:
    // Opens connections with `connect`, applies the migrations this server knows, and refuses
    // (DatabaseError) a database newer than it.
    explicit Storage(std::function<std::unique_ptr<Database>()> connect);

    void add_session(const SessionRecord& session);
    // Takes the game unless its replay was sent before (then *id names that game), or its
    // session is unknown, used by another game, or lapsed.
    SubmitOutcome submit(const NewGame& game, int64_t session_lapse_ms, std::string* id);
    std::optional<GameRecord> game(const std::string& id);
    std::optional<std::string> replay(const std::string& id);
    // The oldest pending game no live lease holds, now leased to `owner` until `lease_until_ms`.
    std::optional<PendingGame> take_pending(const std::string& owner, int64_t now_ms, int64_t lease_until_ms);
    // Records the verdict, unless the lease was lost meanwhile; false then.
    bool record_verdict(const std::string& id, const std::string& owner, const Verdict& verdict);
    // Lets every lease go: for a server that alone uses its database, after a restart.
    void release_leases();
    int64_t pending_count();
    // Each name once, at its best game (equal totals: the earlier game first), since `since_ms`.
    std::vector<TableEntry> table(int64_t since_ms, int limit);
    // The game's place in the all-time table; none when it stands in no place there.
    std::optional<int> place(const std::string& id);
    bool hide(const std::string& id, const std::string& reason);
    // Every accepted game: id and replay.
    std::vector<std::pair<std::string, std::string>> accepted_replays();
    void drop_lapsed_sessions(int64_t before_ms);

private:
    // One connection from the pool for the length of a call.
    class Lease;
    std::unique_ptr<Database> take_connection();
    void give_back(std::unique_ptr<Database> connection);

    std::function<std::unique_ptr<Database>()> connect_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Database>> idle_;
};
