// The commands of zelmaro-server: serving (the default), hiding a game, re-verifying the table.
#include "server/server_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/numbers.h"
#include "server/http_api.h"
#include "server/storage.h"
#include "server/verifier_pool.h"

// Reads the command line, picks one of three commands and turns its outcome into an exit status: 0
// for success, 2 for unusable options, 1 for a failure. Each command opens the storage for itself,
// which also brings the schema up to date. Serving builds the storage, the verifier pool and the
// API in that order, listens until a signal comes, and ends the pool's threads while the API they
// call still exists. Exceptions from any command end in run_server_program as one line on stderr.
static const char USAGE[] =
    "usage: zelmaro-server [--listen ADDR:PORT] [--data DIR | --database URL] [--site DIR] [--verifiers N]\n"
    "                      [--game PROGRAM] [--verifier-memory MIB] [--trust-proxy ADDR]\n"
    "       zelmaro-server hide ID --reason TEXT [--data DIR | --database URL]\n"
    "       zelmaro-server reverify [--data DIR | --database URL] [--game PROGRAM] [--verifier-memory MIB]\n"
    "\n"
    "  --listen ADDR:PORT  where to listen (default 127.0.0.1:8080; port 0 takes a free one)\n"
    "  --data DIR          the SQLite database's folder (default ./zelmaro-server-data)\n"
    "  --database URL      a PostgreSQL database instead (postgresql://USER@HOST/NAME)\n"
    "  --site DIR          serve the browser build's files from DIR too\n"
    "  --verifiers N       verifying processes at once (default: the processor's cores)\n"
    "  --game PROGRAM      the zelmaro program that verifies (default: the one beside this program)\n"
    "  --verifier-memory MIB  the address space a verifying process may take (default 1024; 0 no limit,\n"
    "                      for a build whose sanitizers reserve terabytes)\n"
    "  --trust-proxy ADDR  take the client's address from X-Forwarded-For of requests from ADDR\n"
    "  hide ID --reason TEXT  take a game out of the table (it stays kept, marked with the reason)\n"
    "  reverify            play every accepted game again and name those that no longer verify\n";

struct ServerOptions {
    std::string command = "serve";
    std::string game_id;     // hide
    std::string reason;      // hide
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string data = "zelmaro-server-data";
    std::string database;
    std::string site;
    // hardware_concurrency may return 0 when the number is unknown; one verifier is then the
    // default.
    int verifiers = std::max(1u, std::thread::hardware_concurrency());
    std::string game;
    int verifier_memory_mib = 1024;
    std::string trusted_proxy;
};

// Splits at the last colon, so an IPv6 address may hold colons of its own: "[::1]:8080" gives host
// "::1" and port 8080. An empty host, as in ":8080", is refused. The options are written once both
// parts have passed, so a refused text leaves them as they were.
static bool parse_listen(const std::string& text, ServerOptions* options) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int port = 0;
    if (!whole_number(text.substr(colon + 1), &port) || port < 0 || port > 65535) return false;
    options->host = host;
    options->port = port;
    return true;
}

// The options; false with a one-line reason in *error.
static bool parse_options(int argc, char** argv, ServerOptions* options, std::string* error) {
    // A command counts only as the first argument; without one the command stays "serve" and
    // reading starts at the options.
    int at = 1;
    if (at < argc && (std::string(argv[at]) == "hide" || std::string(argv[at]) == "reverify")) {
        options->command = argv[at++];
        if (options->command == "hide") {
            // The comma sets the message and then yields false as the return value; the refusals
            // below use the same form.
            if (at >= argc) return *error = "hide needs the game's id", false;
            options->game_id = argv[at++];
        }
    }
    for (; at < argc; ++at) {
        const std::string option = argv[at];
        // Every option takes a value, so a last argument standing alone is refused before its name
        // is looked at; the message therefore covers both cases.
        if (at + 1 >= argc) return *error = option + " is no option, or needs a value", false;
        const std::string value = argv[++at];
        int number = 0;
        // Options that belong to certain commands test the command too: "--site" after "hide"
        // matches no branch and reaches the refusal at the end. An option given twice keeps its
        // last value.
        if (option == "--listen" && options->command == "serve") {
            if (!parse_listen(value, options)) return *error = "--listen needs ADDR:PORT, not " + value, false;
        } else if (option == "--data") {
            options->data = value;
        } else if (option == "--database") {
            options->database = value;
        } else if (option == "--site" && options->command == "serve") {
            options->site = value;
        } else if (option == "--verifiers" && options->command == "serve") {
            if (!whole_number(value, &number) || number < 1 || number > 1024)
                return *error = "--verifiers needs a number from 1 to 1024", false;
            options->verifiers = number;
        } else if (option == "--game" && options->command != "hide") {
            options->game = value;
        } else if (option == "--verifier-memory" && options->command != "hide") {
            // Accepts 0 or 64 to 1048576 MiB; 63 and 1048577 are refused.
            if (!whole_number(value, &number) || (number != 0 && number < 64) || number > (1 << 20))
                return *error = "--verifier-memory needs a number of MiB from 64, or 0", false;
            options->verifier_memory_mib = number;
        } else if (option == "--trust-proxy" && options->command == "serve") {
            options->trusted_proxy = value;
        } else if (option == "--reason" && options->command == "hide") {
            options->reason = value;
        } else {
            return *error = option + " is no option of zelmaro-server " + options->command, false;
        }
    }
    if (options->command == "hide" && options->reason.empty()) return *error = "hide needs --reason TEXT", false;
    return true;
}

// The zelmaro program beside this one, as the build and an install put them.
static std::string game_beside_server() {
    // The link /proc/self/exe gives the running program's real path, whatever the current folder
    // or the name it was started by. If it cannot be read, the bare name is returned, which
    // verifier_setup then resolves against the current folder.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? "zelmaro" : (self.parent_path() / "zelmaro").string();
}

// Storage keeps the function and calls it whenever it needs another connection, so the function
// holds its own copy of the address or path. A database URL takes precedence over the data folder,
// which is then not created.
static std::unique_ptr<Storage> open_storage(const ServerOptions& options) {
    if (!options.database.empty()) {
        const std::string address = options.database;
        return std::make_unique<Storage>([address] { return open_postgres(address); });
    }
    std::filesystem::create_directories(options.data);
    const std::string path = (std::filesystem::path(options.data) / "world.sqlite").string();
    return std::make_unique<Storage>([path] { return open_sqlite(path); });
}

// The data folder's lock, held while this server serves: one server at a time on a SQLite file,
// so the leases it finds after a start are a dead server's.
static bool lock_data_folder(const std::string& folder) {
    const std::string path = (std::filesystem::path(folder) / "server.lock").string();
    // The lock belongs to the open file, and a child that inherited it could hold the lock after
    // this server ended; O_CLOEXEC closes it at exec. O_NOFOLLOW refuses a symbolic link in the
    // file's place.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // LOCK_NB makes a second server fail at once instead of waiting. The kernel drops the lock
    // when the program ends, even by a crash, so a leftover server.lock file blocks nobody.
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;   // kept open until the program ends
}

// The verifier's setup; a program that cannot be run is refused before any game waits for it.
static VerifierSetup verifier_setup(const ServerOptions& options) {
    VerifierSetup setup;
    // The verifier starts in a folder of its own: the program is named from the root.
    setup.game = std::filesystem::absolute(options.game.empty() ? game_beside_server() : options.game).string();
    if (access(setup.game.c_str(), X_OK) != 0)
        throw std::runtime_error("the game's program " + setup.game + " cannot be run (--game PROGRAM names it)");
    // Widened before the shift: the default 1024 MiB becomes 1073741824 bytes, and the largest
    // allowed value, 2^40 bytes, would overflow an int. 0 stays 0.
    setup.limits.memory_bytes = int64_t{options.verifier_memory_mib} << 20;
    return setup;
}

static int serve(const ServerOptions& options, const ServerClock& clock) {
    // SIGINT and SIGTERM are taken by one thread, which stops the server; every other thread,
    // started after this, has them blocked (a verifying child unblocks them before its exec).
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of ending the
    // whole server.
    signal(SIGPIPE, SIG_IGN);
    // Checked before the storage is opened, so a mistyped folder creates no database.
    if (!options.site.empty() && !std::filesystem::is_directory(options.site)) {
        std::fprintf(stderr, "zelmaro-server: --site %s is no folder\n", options.site.c_str());
        return 2;
    }
    std::unique_ptr<Storage> storage = open_storage(options);
    // The lock and the release apply to SQLite alone. A PostgreSQL database may serve several
    // servers, whose leases can be live; there a dead server's leases run out by time.
    if (options.database.empty()) {
        if (!lock_data_folder(options.data)) {
            std::fprintf(stderr, "zelmaro-server: another server uses %s\n", options.data.c_str());
            return 1;
        }
        // Must follow the lock: before it, these leases could belong to a server still at work.
        storage->release_leases();
    }
    const VerifierSetup setup = verifier_setup(options);
    Metrics metrics;
    httplib::Server server;
    // The verifiers' threads tell the API of each verdict: they are started before it is made, and
    // ended (the pool reset) before it goes.
    std::atomic<WorldApi*> api_for_verdicts = nullptr;
    // A verdict that comes before the pointer is set finds null and is passed over; the API has
    // read no table by then that could be out of date.
    auto verifiers = std::make_unique<VerifierPool>(storage.get(), &metrics, clock, setup, options.verifiers, [&] {
        if (WorldApi* api = api_for_verdicts.load()) api->forget_tables();
    });
    WorldApi api(storage.get(), &metrics, verifiers.get(), {clock, options.trusted_proxy, options.site});
    api_for_verdicts = &api;
    api.install(&server);
    // For port 0 the system picks a port and binding is already done here; a negative result means
    // failure. A given port is bound in the condition below.
    const int port = options.port == 0 ? server.bind_to_any_port(options.host) : options.port;
    if (port < 0 || (options.port != 0 && !server.bind_to_port(options.host, port))) {
        std::fprintf(stderr, "zelmaro-server: cannot listen on %s:%d\n", options.host.c_str(), options.port);
        // Locals are destroyed in reverse order, so the API would go before the pool; a verifier
        // thread could then call into a destroyed object.
        verifiers.reset();
        return 1;
    }
    // sigwait takes a signal that is blocked in every thread, and server.stop makes
    // listen_after_bind return. The thread is detached because a signal may never come, and
    // joining it would then wait forever.
    std::thread stopper([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        server.stop();
    });
    stopper.detach();
    // Prints the port actually bound, which is how a caller that asked for port 0 learns it.
    std::fprintf(stderr, "zelmaro-server: listening on http://%s:%d/\n", options.host.c_str(), port);
    std::fflush(stderr);
    server.listen_after_bind();
    // Ends the verifier threads before the API, for the same reason as in the failed start above.
    verifiers.reset();
    return 0;
}

// An id the table of games does not hold gives exit status 1.
static int hide(const ServerOptions& options) {
    if (!open_storage(options)->hide(options.game_id, options.reason)) {
        std::fprintf(stderr, "zelmaro-server: no game %s\n", options.game_id.c_str());
        return 1;
    }
    std::printf("game %s taken out of the table: %s\n", options.game_id.c_str(), options.reason.c_str());
    return 0;
}

// Plays the games one after another and changes none of them: a failure is printed and counted,
// and the game stays accepted. Hidden games are included, since accepted_replays does not filter
// them. The status is 1 if at least one game failed.
static int reverify(const ServerOptions& options) {
    std::unique_ptr<Storage> storage = open_storage(options);
    const VerifierSetup setup = verifier_setup(options);
    // judge_replay needs counters to write to; these are dropped at the end.
    Metrics metrics;
    int failed = 0;
    const auto games = storage->accepted_replays();
    for (const auto& [id, replay] : games) {
        const Judgement judgement = judge_replay(replay, setup, &metrics);
        if (judgement.verdict.accepted) continue;
        std::printf("game %s no longer verifies: %s\n", id.c_str(), judgement.verdict.reason.c_str());
        ++failed;
    }
    std::printf("%zu accepted games, %d no longer verify\n", games.size(), failed);
    return failed == 0 ? 0 : 1;
}

int run_server_program(int argc, char** argv, const ServerClock& clock) {
    // Help is recognised only as the sole argument and goes to stdout with status 0; a usage error
    // prints the same text to stderr with status 2.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    ServerOptions options;
    std::string error;
    if (!parse_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "zelmaro-server: %s\n%s", error.c_str(), USAGE);
        return 2;
    }
    try {
        if (options.command == "hide") return hide(options);
        if (options.command == "reverify") return reverify(options);
        return serve(options, clock);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zelmaro-server: %s\n", failure.what());
        return 1;
    }
}
