// The world table's HTTP interface: the time, sessions, submissions, games, their replays and
// the table, with health and metrics, and the browser build's files beside them.
#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "server/metrics.h"
#include "server/rate_limit.h"
#include "server/storage.h"
#include "server/verifier_pool.h"
#include "server/world_clock.h"

struct ApiSetup {
    ServerClock clock;
    std::string trusted_proxy;   // the address whose X-Forwarded-For names the client
    std::string site;            // the folder of the browser build, or ""
};

class WorldApi {
public:
    WorldApi(Storage* storage, Metrics* metrics, VerifierPool* verifiers, ApiSetup setup);
    // The routes and the limits on connections, bodies and time, installed on `server`.
    void install(httplib::Server* server);
    // A verdict changed the table: the next read makes it anew.
    void forget_tables();

private:
    std::string client_address(const httplib::Request& request) const;
    bool admitted(RateLimit* limit, const httplib::Request& request, httplib::Response* response);
    void get_time(const httplib::Request& request, httplib::Response* response);
    void open_session(const httplib::Request& request, httplib::Response* response);
    void submit_game(const httplib::Request& request, httplib::Response* response);
    void get_game(const httplib::Request& request, httplib::Response* response);
    void get_replay(const httplib::Request& request, httplib::Response* response);
    void get_table(const httplib::Request& request, httplib::Response* response);

    Storage* storage_;
    Metrics* metrics_;
    VerifierPool* verifiers_;
    ApiSetup setup_;
    RateLimit session_limit_;
    RateLimit submission_limit_;
    // The tables as last read, by period and length: a table read thousands of times a second
    // goes to the database about once a second.
    struct MadeTable {
        std::string body;
        std::string etag;
        int64_t made_ms = 0;   // on the steady clock
    };
    std::mutex tables_mutex_;
    std::mutex making_table_mutex_;
    std::map<std::string, MadeTable> tables_;
    std::atomic<int64_t> sessions_made_{0};
};
