// Replays: a whole game checked by `zelmaro --verify` (the autoplay's three fields, as a player
// starts it, process and all), and what recording adds to one keyboard poll of the game, whose
// loops poll a few times per 18.2 Hz tick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/headless/headless.h"
#include "services/input_clock.h"
#include "services/replay.h"

extern char** environ;

static void BM_verify_whole_game(benchmark::State& state) {
    const std::string replay = ZELMARO_SOURCE_DIR "/tests/e2e/fixtures/replays/autoplay.replay";
    char* const arguments[] = {const_cast<char*>(ZELMARO_PROGRAM), const_cast<char*>("--verify"),
                               const_cast<char*>(replay.c_str()), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        int status = -1;
        if (posix_spawn(&child, ZELMARO_PROGRAM, &quiet, nullptr, arguments, environ) != 0 ||
            waitpid(child, &status, 0) != child || status != 0) {
            state.SkipWithError("zelmaro --verify failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_verify_whole_game)->Unit(benchmark::kMillisecond);

// One poll with nothing typed, as the game's loops make them, recorded or not.
static void BM_poll(benchmark::State& state) {
    std::string error;
    install_headless(HeadlessOptions{}, &error);
    const bool recorded = state.range(0) != 0;
    if (recorded) {
        Replay head;
        head.table.assign(REPLAY_TABLE_PLACES, {"No Name", 5000});
        begin_recording(::open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null", head, clock_ticks());
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(inkey());
        benchmark::DoNotOptimize(timer());
    }
    if (recorded) end_recording(std::nullopt);
}
BENCHMARK(BM_poll)->ArgName("recorded")->Arg(0)->Arg(1);
