// The world link as a game uses it, without the game: a whole replay sent as a world game.
//   world_link_probe URL NAME REPLAY CLOCK_FILE END_MS
// Waits for the server's time, opens the session at the replay's start clock, then sets the
// test server's clock (CLOCK_FILE) to END_MS, the moment the game ended, and sends the replay.
// Prints every outcome as it comes, on standard output, until the last; exit status 0 when the
// game was placed, 1 when not, 2 for bad arguments.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/world/world_http.h"
#include "services/replay_file.h"

// Until `done` holds, for at most 20 s.
template <typename Done>
static bool wait_for(Done done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: world_link_probe URL NAME REPLAY CLOCK_FILE END_MS\n");
        return 2;
    }
    std::ifstream file(argv[3], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    Replay replay;
    std::string error;
    if (!parse_replay(text.str(), &replay, &error)) {
        std::fprintf(stderr, "world_link_probe: %s\n", error.c_str());
        return 2;
    }
    install_world_link(argv[1], argv[2]);
    double seconds = 0;
    std::string session, outcome;
    if (!wait_for([&] { return world_link.server_time(&seconds); }) ||
        !world_link.open_session(static_cast<int64_t>(replay.start_ticks)) ||
        !wait_for([&] { return world_link.session(&session) || world_link.next_outcome(&outcome); })) {
        std::printf("no session: %s\n", outcome.c_str());
        return 1;
    }
    std::ofstream(argv[4]) << argv[5] << "\n";
    world_link.send_game(text.str());
    for (;;) {
        if (!wait_for([&] { return world_link.next_outcome(&outcome); })) return 1;
        std::printf("%s\n", outcome.c_str());
        std::fflush(stdout);
        if (outcome.rfind("world place ", 0) == 0) return 0;
        if (outcome != "sent") return 1;
    }
}
