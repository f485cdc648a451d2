// zelmaro-server as the tests run it: the same program on a clock the test sets, so a recorded
// game's session can be opened at the moment the game started. Also tells a replay's clock.
//   server_test_build --clock-file FILE [zelmaro-server's arguments]
//       the time is the milliseconds since 1970 written in FILE (the system's while it has none)
//   server_test_build clock-span REPLAY
//       prints the replay's first and last clock readings, in ticks
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "server/server_program.h"
#include "services/replay_file.h"

static int64_t file_clock(const std::string& path) {
    std::ifstream file(path);
    int64_t ms = 0;
    if (file >> ms) return ms;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "clock-span") {
        std::ifstream file(argv[2], std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Replay replay;
        std::string error;
        if (!parse_replay(text, &replay, &error)) {
            std::fprintf(stderr, "clock-span: %s\n", error.c_str());
            return 2;
        }
        const ReplayClock clock = read_replay_clock(replay);
        std::printf("%lld %lld\n", static_cast<long long>(clock.first_ticks), static_cast<long long>(clock.last_ticks));
        return 0;
    }
    if (argc < 3 || std::string(argv[1]) != "--clock-file") {
        std::fprintf(stderr, "usage: server_test_build --clock-file FILE [ARGS] | clock-span REPLAY\n");
        return 2;
    }
    const std::string clock_path = argv[2];
    std::vector<char*> arguments = {argv[0]};
    for (int i = 3; i < argc; ++i) arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return run_server_program(static_cast<int>(arguments.size()) - 1, arguments.data(),
                              [clock_path] { return file_clock(clock_path); });
}
