// The routes of the world table and the limits that keep the server serving: every answer to
// bad input a 4xx with its reason in JSON.
#include "server/http_api.h"

#include <openssl/evp.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/random_id.h"
#include "common/world_name.h"

using nlohmann::json;

// Serves the world table over HTTP: sessions are opened, replays are submitted against them, and
// games, replays and ranked tables are read back. install wires it together: connections pass
// through a bounded thread pool, a pre-routing step charges the rate limits and can refuse a
// request before its body is read, and then a WorldApi method answers. submit_game checks only the
// form of a replay, hands it to the storage and wakes the verifiers; get_game reports what became
// of it. The serving threads share the cached tables under tables_mutex_; where
// making_table_mutex_ is needed too, it is taken first.
constexpr size_t REPLAY_BODY_LIMIT = 1 << 20;
// Both limits are counted per client address, as client_address finds it.
constexpr size_t SESSIONS_PER_MINUTE = 30;
constexpr size_t SUBMISSIONS_PER_MINUTE = 10;
// 86,400,000 ms. The refusal text in submit_game spells out 24 h and has to change with it.
constexpr int64_t SESSION_LAPSE_MS = 24 * 3600 * 1000;
// A table is given out again for this long without asking the storage, so a new result can show up
// that much later, besides the max-age that get_table allows to caches.
constexpr int64_t TABLE_FRESH_MS = 1000;
// get_table's check for at most three digits and its message both rely on this value.
constexpr int TABLE_LONGEST = 100;
constexpr size_t SERVING_THREADS = 64;      // connections served at once
constexpr size_t WAITING_CONNECTIONS = 256; // accepted and waiting; further ones wait in the kernel's backlog
constexpr time_t READ_TIMEOUT_S = 5;
constexpr time_t WRITE_TIMEOUT_S = 5;
// A connection keeps its serving thread while it idles between requests, so this also bounds how
// long a silent client occupies one.
constexpr time_t KEEP_ALIVE_S = 5;
constexpr size_t KEEP_ALIVE_REQUESTS = 1000;   // on one connection, before it is closed
constexpr size_t SESSIONS_BETWEEN_SWEEPS = 1000;

// A pool of serving threads whose queue of accepted connections is bounded: when it is full the
// accepting thread waits, so the number of connections the server holds stays bounded.
class BoundedPool : public httplib::TaskQueue {
public:
    // The threads start in the body, when the mutex, the conditions and stopping_ declared below
    // are already built; serve uses them at once.
    BoundedPool(size_t threads, size_t waiting) : waiting_(waiting) {
        for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
    }
    void enqueue(std::function<void()> task) override {
        std::unique_lock lock(mutex_);
        // Blocks the accepting thread while the queue is full. With 64 threads and 256 places the
        // server holds at most 320 connections, plus the one waiting here. stopping_ ends the
        // wait, so a shutdown cannot leave the caller stuck.
        room_.wait(lock, [&] { return tasks_.size() < waiting_ || stopping_; });
        tasks_.push_back(std::move(task));
        ready_.notify_one();
    }
    // Lets the threads finish the queued tasks and joins them. It must run before the pool is
    // destroyed, as destroying a joinable thread ends the program, and not on a serving thread,
    // which would join itself.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        room_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

private:
    void serve() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !tasks_.empty() || stopping_; });
                // The wait ends with an empty queue only when stopping, so the tasks still queued
                // are run before a thread leaves.
                if (tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
                room_.notify_one();
            }
            // Runs outside the lock; otherwise the pool would serve one connection at a time.
            task();
        }
    }

    size_t waiting_;
    std::vector<std::thread> threads_;
    std::deque<std::function<void()>> tasks_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    bool stopping_ = false;
};

// Compact JSON on one line. Bytes that are not valid UTF-8 become the replacement character; by
// default dump would throw on them.
static std::string json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

static void answer(httplib::Response* response, int status, const json& body) {
    response->status = status;
    response->set_content(json_text(body), "application/json");
}

static void refuse(httplib::Response* response, int status, const std::string& reason) {
    answer(response, status, {{"error", reason}});
}

// The digest covers the bytes exactly as given, so replays that differ in a single newline get
// different ones.
static std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hex_text(digest, length);
}

// A quoted tag of the body, for If-None-Match (FNV-1a: a change, not an attacker, is what it tells).
static std::string etag_of(const std::string& body) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
    // Needs 19 characters: two quotes, 16 hex digits and the ending zero.
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

static std::string iso_date(int64_t unix_ms) {
    // Whole seconds only: 1999 ms gives 1970-01-01T00:00:01Z.
    const time_t seconds = static_cast<time_t>(unix_ms / 1000);
    tm utc{};
    // gmtime would share one static result among the serving threads.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Monday 00:00 UTC of the week of `unix_ms` (1 January 1970 was a Thursday).
static int64_t week_start_ms(int64_t unix_ms) {
    const int64_t day = unix_ms / MS_PER_DAY;
    // The remainder is the number of days since Monday. Day 4, 5 January 1970, gives (4 + 3) % 7 =
    // 0 and stays; day 10, the Sunday after, gives 6 and goes back to day 4.
    return (day - (day + 3) % 7) * MS_PER_DAY;
}

// Turns numbers parted by single spaces into a JSON array: "12 7 30" becomes [12,7,30], and an
// empty string an empty array. std::stoi throws on a piece that does not start with a number.
static json steps_json(const std::string& steps) {
    json list = json::array();
    for (size_t at = 0; at < steps.size();) {
        // After the last number find gives npos, which min cuts to the length; at then passes the
        // end and the loop stops.
        const size_t end = std::min(steps.find(' ', at), steps.size());
        list.push_back(std::stoi(steps.substr(at, end - at)));
        at = end + 1;
    }
    return list;
}

constexpr size_t GAME_ID_BYTES = 12;
constexpr size_t SESSION_ID_BYTES = 16;

// An id as random_id(bytes) makes it; anything else is asked of no database.
static bool is_id(const std::string& id, size_t bytes) {
    // Two lower-case hex digits a byte: 24 characters for a game, 32 for a session. Upper case is
    // refused.
    return id.size() == 2 * bytes && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A replay is text: its lines hold only printable ASCII (other bytes are written %XX).
static bool replay_bytes(const std::string& body) {
    for (unsigned char c : body)
        if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
    return true;
}

WorldApi::WorldApi(Storage* storage, Metrics* metrics, VerifierPool* verifiers, ApiSetup setup)
    : storage_(storage), metrics_(metrics), verifiers_(verifiers), setup_(std::move(setup)),
      session_limit_(SESSIONS_PER_MINUTE), submission_limit_(SUBMISSIONS_PER_MINUTE) {}

// Drops the cached tables whatever their age, so a change need not wait for TABLE_FRESH_MS to
// pass.
void WorldApi::forget_tables() {
    std::lock_guard lock(tables_mutex_);
    tables_.clear();
}

// The address that the rate limits count by. The header is read only when the connection comes
// from the configured proxy; any other client could write what it likes there and escape its
// limit.
std::string WorldApi::client_address(const httplib::Request& request) const {
    if (setup_.trusted_proxy.empty() || request.remote_addr != setup_.trusted_proxy ||
        !request.has_header("X-Forwarded-For"))
        return request.remote_addr;
    // The proxy appends the address it was reached from: the last one is the one it saw.
    const std::string forwarded = request.get_header_value("X-Forwarded-For");
    // From "a, b" this takes " b" and then strips the spaces. Without a comma the whole header is
    // taken, and one that ends up empty falls back to the connection's address.
    std::string last = forwarded.substr(forwarded.rfind(',') == std::string::npos ? 0 : forwarded.rfind(',') + 1);
    last.erase(0, last.find_first_not_of(' '));
    last.erase(last.find_last_not_of(' ') + 1);
    return last.empty() ? request.remote_addr : last;
}

// Charges one request to the client's address. Zero seconds back lets it go on; otherwise the 429
// answer is complete and the caller must stop there.
bool WorldApi::admitted(RateLimit* limit, const httplib::Request& request, httplib::Response* response) {
    const int64_t wait_s = limit->charge(client_address(request), setup_.clock());
    if (wait_s == 0) return true;
    response->set_header("Retry-After", std::to_string(wait_s));
    response->set_header("Connection", "close");   // the body is never read
    refuse(response, 429, "too many requests; try again in " + std::to_string(wait_s) + " s");
    return false;
}

void WorldApi::get_time(const httplib::Request&, httplib::Response* response) {
    // One reading serves both values, so ticks and unix_ms tell the same moment.
    const int64_t now = setup_.clock();
    response->set_header("Cache-Control", "no-store");
    answer(response, 200, {{"ticks", world_ticks(now)}, {"ticks_per_day", TICKS_PER_DAY}, {"unix_ms", now}});
}

void WorldApi::open_session(const httplib::Request& request, httplib::Response* response) {
    response->set_header("Cache-Control", "no-store");
    // Parsing without exceptions: malformed JSON gives a discarded value, which is no object and
    // so gets the 400 below.
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("clock") || !body["clock"].is_number_integer())
        return refuse(response, 400, "the body must be {\"clock\": TICKS}, the clock reading the game starts from");
    const int64_t ticks = body["clock"].get<int64_t>();
    // The check of the reading, the moment worked out from it and the session's creation time all
    // use this one reading of the clock.
    const int64_t now = setup_.clock();
    if (const std::string fault = session_reading_fault(ticks, now); !fault.empty()) return refuse(response, 400, fault);
    const SessionRecord session{random_id(SESSION_ID_BYTES), ticks, moment_of_ticks(ticks, now), now};
    storage_->add_session(session);
    // Each 1000th session made also clears out old ones, with the moment 24 h ago as the limit, so
    // no separate timer is needed.
    if (++sessions_made_ % SESSIONS_BETWEEN_SWEEPS == 0) storage_->drop_lapsed_sessions(now - SESSION_LAPSE_MS);
    answer(response, 201, {{"session", session.id}, {"clock", ticks}});
}

void WorldApi::submit_game(const httplib::Request& request, httplib::Response* response) {
    metrics_->count_submission();
    const int64_t arrived = setup_.clock();
    // Matches the start, so a charset after the type makes no difference. The library parses a
    // form body into the parameters, where its fields would mix with the session and name of the
    // query.
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        return refuse(response, 415, "the replay is sent as text/plain");
    if (request.body.size() > REPLAY_BODY_LIMIT) return refuse(response, 413, "the replay is larger than 1 MiB");
    if (request.body.empty()) return refuse(response, 400, "the body must be the replay");
    if (!replay_bytes(request.body)) return refuse(response, 400, "the replay holds bytes that no replay has");
    const std::string session = request.get_param_value("session");
    const std::string name = request.get_param_value("name");
    if (session.empty()) return refuse(response, 400, "the game names no session (?session=)");
    // The same answer as for a well-formed id that the storage does not know.
    if (!is_id(session, SESSION_ID_BYTES)) return refuse(response, 400, "no such session");
    if (const std::string fault = world_name_fault(name); !fault.empty()) return refuse(response, 400, fault);
    std::string id;
    // The id made here is only a proposal: the answers below use the one that submit puts into id.
    const SubmitOutcome outcome = storage_->submit(
        {random_id(GAME_ID_BYTES), sha256_hex(request.body), session, name, request.body, arrived}, SESSION_LAPSE_MS, &id);
    switch (outcome) {
        case SubmitOutcome::TAKEN:
            // Woken after submit has returned, so that the verifiers find the game in the storage.
            verifiers_->wake();
            return answer(response, 202, {{"id", id}, {"status", "pending"}});
        case SubmitOutcome::SAME_REPLAY:
            return answer(response, 200, {{"id", id}, {"same_replay", true}});
        case SubmitOutcome::UNKNOWN_SESSION: return refuse(response, 400, "no such session");
        case SubmitOutcome::SESSION_USED: return refuse(response, 409, "the session has been used by another game");
        case SubmitOutcome::SESSION_LAPSED: return refuse(response, 410, "the session lapsed after 24 h");
    }
}

void WorldApi::get_game(const httplib::Request& request, httplib::Response* response) {
    const std::string id = request.matches[1];
    // A malformed id gets the same 404 as an unknown one, without a query.
    const std::optional<GameRecord> game = is_id(id, GAME_ID_BYTES) ? storage_->game(id) : std::nullopt;
    if (!game) return refuse(response, 404, "no such game");
    json body = {{"id", game->id}, {"name", game->name}, {"status", game->status}, {"date", iso_date(game->arrived_ms)}};
    // The fields depend on the status: a reason only for a rejected game, total, steps and place
    // only for an accepted one. A pending game has neither.
    if (game->status == "rejected") body["reason"] = game->reason;
    if (game->status == "accepted") {
        body["total"] = game->total;
        body["steps"] = steps_json(game->steps);
        const std::optional<int> place = storage_->place(id);
        // An accepted game without a place gets null, so the field is there in either case.
        body["place"] = place ? json(*place) : json(nullptr);
        if (game->hidden) body["hidden"] = true;
    }
    // Caches must ask again each time, since a pending game later changes its status.
    response->set_header("Cache-Control", "no-cache");
    answer(response, 200, body);
}

void WorldApi::get_replay(const httplib::Request& request, httplib::Response* response) {
    const std::string id = request.matches[1];
    const std::optional<std::string> replay = is_id(id, GAME_ID_BYTES) ? storage_->replay(id) : std::nullopt;
    if (!replay) return refuse(response, 404, "no such game");
    response->set_header("Cache-Control", "public, max-age=31536000, immutable");   // a game's replay never changes
    response->set_header("Content-Disposition", "attachment; filename=\"world-" + id + ".replay\"");
    response->set_content(*replay, "text/plain; charset=us-ascii");
}

void WorldApi::get_table(const httplib::Request& request, httplib::Response* response) {
    const std::string period = request.has_param("period") ? request.get_param_value("period") : "all";
    if (period != "all" && period != "week") return refuse(response, 400, "period is all or week");
    int limit = TABLE_LONGEST;
    if (request.has_param("limit")) {
        const std::string text = request.get_param_value("limit");
        // The length and digit checks come first, so std::stoi can neither throw nor overflow. "0"
        // and "101" are refused, "100" passes.
        if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(text) < 1 || std::stoi(text) > TABLE_LONGEST)
            return refuse(response, 400, "limit is a number from 1 to 100");
        limit = std::stoi(text);
    }
    const int64_t now = setup_.clock();
    // The age of a table is measured on the steady clock, which a correction of the system time
    // does not move; now serves only to find the week.
    const int64_t made_at = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch()).count();
    // Built from the parsed number, so limit=7 and limit=007 share a table. Two periods and 100
    // limits keep the cache to 200 entries at most.
    const std::string key = period + " " + std::to_string(limit);
    // The table is made by one request at a time; those that waited for it take what it made.
    const auto fresh_table = [&](MadeTable* table) {
        std::lock_guard lock(tables_mutex_);
        const auto it = tables_.find(key);
        // A table made at 5000 is given out to a request of 5999 but not of 6000. For a request
        // that waited, the table may be newer than its made_at; the negative age counts as fresh.
        if (it == tables_.end() || made_at - it->second.made_ms >= TABLE_FRESH_MS) return false;
        *table = it->second;
        return true;
    };
    MadeTable table;
    if (!fresh_table(&table)) {
        std::lock_guard making(making_table_mutex_);
        // Looks again, as another request may have made the table while this one waited. Requests
        // that find a fresh table at first never take making_table_mutex_, so a slow query does
        // not hold them up.
        if (!fresh_table(&table)) {
            json entries = json::array();
            int place = 0;
            // The week's table starts at Monday 00:00 UTC, the other at 0, the beginning of 1970.
            // Places are numbered in the order the storage gives.
            for (const TableEntry& entry : storage_->table(period == "week" ? week_start_ms(now) : 0, limit))
                entries.push_back({{"place", ++place}, {"name", entry.name}, {"total", entry.total},
                                   {"steps", steps_json(entry.steps)}, {"date", iso_date(entry.arrived_ms)},
                                   {"id", entry.id}});
            table.body = json_text({{"period", period}, {"entries", entries}});
            table.etag = etag_of(table.body);
            table.made_ms = made_at;
            std::lock_guard lock(tables_mutex_);
            tables_[key] = table;
        }
    }
    response->set_header("ETag", table.etag);
    response->set_header("Cache-Control", "public, max-age=5");
    // The client already has this body: the 304 carries the tag and no content.
    if (request.get_header_value("If-None-Match") == table.etag) {
        response->status = 304;
        return;
    }
    response->set_content(table.body, "application/json");
}

// Sets up the server before it listens. The handlers keep this, so the WorldApi must outlive the
// server's run.
void WorldApi::install(httplib::Server* server) {
    // The library takes ownership of the pool and calls its shutdown when listening ends.
    server->new_task_queue = [] { return new BoundedPool(SERVING_THREADS, WAITING_CONNECTIONS); };
    server->set_payload_max_length(REPLAY_BODY_LIMIT);
    server->set_tcp_nodelay(true);   // an answer goes out whole at once, not after the client's delayed ACK
    server->set_read_timeout(READ_TIMEOUT_S, 0);
    server->set_write_timeout(WRITE_TIMEOUT_S, 0);
    server->set_keep_alive_timeout(KEEP_ALIVE_S);
    server->set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);
    // The limits per address count every request to their endpoints, before its body is read.
    server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        RateLimit* limit = request.method != "POST"             ? nullptr
                           : request.path == "/api/sessions"    ? &session_limit_
                           : request.path == "/api/games"       ? &submission_limit_
                                                                : nullptr;
        // Charged before the length check, so a POST refused with 411 counts as well. Handled ends
        // the request here, without its route.
        if (limit && !admitted(limit, request, &response)) return httplib::Server::HandlerResponse::Handled;
        // The library caps a body only by its Content-Length: one sent in chunks is refused unread.
        if (request.method == "POST" && !request.has_header("Content-Length")) {
            refuse(&response, 411, "the body is sent with its Content-Length, at most 1 MiB");
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Lets pages of other origins read the answers, including the two headers that a browser would
    // otherwise hide from their scripts.
    server->set_default_headers({{"Access-Control-Allow-Origin", "*"},
                                 {"Access-Control-Expose-Headers", "ETag, Retry-After"}});
    using Handler = void (WorldApi::*)(const httplib::Request&, httplib::Response*);
    const auto route = [this](Handler handler) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
            (this->*handler)(request, &response);
        };
    };
    server->Get("/api/time", route(&WorldApi::get_time));
    server->Post("/api/sessions", route(&WorldApi::open_session));
    server->Post("/api/games", route(&WorldApi::submit_game));
    // The id cannot contain a slash, so a path ending in /replay falls to the next route.
    server->Get("/api/games/([^/]+)", route(&WorldApi::get_game));
    server->Get("/api/games/([^/]+)/replay", route(&WorldApi::get_replay));
    server->Get("/api/table", route(&WorldApi::get_table));
    // The browser's preflight question, asked before a cross-origin request with If-None-Match or
    // a JSON content type; it may keep the answer for a day.
    server->Options("/api/.*", [](const httplib::Request&, httplib::Response& response) {
        response.status = 204;
        response.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        response.set_header("Access-Control-Allow-Headers", "Content-Type, If-None-Match");
        response.set_header("Access-Control-Max-Age", "86400");
    });
    // Asks nothing of the storage: it tells that the process serves, not that the database works.
    server->Get("/healthz", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_content("ok\n", "text/plain");
    });
    server->Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_content(metrics_->text(storage_->pending_count()), "text/plain; version=0.0.4");
    });
    if (!setup_.site.empty()) {
        // The library looks for a mounted file before it tries the Get routes, so a site file at
        // the path of a route would hide it.
        server->set_mount_point("/", setup_.site);
        // Browsers compile WebAssembly while it streams in only under this type, and run module
        // scripts only under a JavaScript one.
        server->set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
        server->set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
        server->set_file_extension_and_mimetype_mapping("mjs", "text/javascript");
        server->set_file_extension_and_mimetype_mapping("js", "text/javascript");
    }
    server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // An answer that already has its reason, from refuse, stays as it is; this fills in the
        // errors the library raises itself.
        if (!response.body.empty()) return;
        const char* reason = response.status == 404   ? "not found"
                             : response.status == 413 ? "the body is too large: a replay is sent as text/plain, at most 1 MiB"
                             : response.status == 405 ? "the method is not allowed here"
                                                      : "the request cannot be answered";
        refuse(&response, response.status, reason);
    });
    // Reached when a handler throws, as with a DatabaseError. The details go to standard error;
    // the client gets only a general 503.
    server->set_exception_handler([](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& what) {
            std::fprintf(stderr, "zelmaro-server: %s %s: %s\n", request.method.c_str(), request.path.c_str(), what.what());
        } catch (...) {
        }
        refuse(&response, 503, "the server cannot answer now; try again later");
    });
}
