// Replays: a whole game checked by `zelmaro --verify` (the autoplay's three fields, as a player
// starts it, process and all); the worst files the format allows, checked and played headless,
// in time and peak memory; and what recording adds to one keyboard poll of the game, whose
// loops poll a few times per 18.2 Hz tick.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>
#include <string>

#include "platform/headless/headless.h"
#include "services/input_clock.h"
#include "services/replay_recorder.h"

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

// The worst files under the cap: one long line of one-tick items (the most items), the most
// readings at a standing clock, and the most clock a replay may cover (two days) at the most
// readings. Each has the head of the autoplay's game and a result that differs.
static std::string worst_file(int which) {
    std::ifstream fixture(ZELMARO_SOURCE_DIR "/tests/e2e/fixtures/replays/autoplay.replay");
    std::string text, line;
    for (int lines = 0; lines < 12 && std::getline(fixture, line); ++lines) text += line + "\n";
    const std::string lost = "result lost level 1 lost 4 steps - total 0 readings ";
    if (which == 0) {
        text += "0k%0D";
        const size_t items = ((4 << 20) - text.size() - 100) / 3;
        for (size_t i = 0; i < items; ++i) text += " 1t";
        return text + "\n" + lost + std::to_string(items + 10) + "\n";
    }
    const std::string readings = std::to_string(REPLAY_MAX_READINGS - 1);
    if (which == 1) return text + "0k%0D\n" + lost + readings + "\n";
    return text + "0k%0D 1t1572480*2\n" + lost + readings + "\n";
}

// Runs the program on the file under /usr/bin/time, which measures the peak memory of its child
// alone (a child spawned from this process would count the bench's own); the peak in MiB, or -1
// when the program did not end with the status a differing result gives.
static double run_on_file(const std::string& path, bool verify) {
    const std::string peak_path = path + ".peak";
    std::vector<std::string> words = {"/usr/bin/time", "-f", "%M", "-o", peak_path, ZELMARO_PROGRAM};
    if (!verify) words.push_back("--headless");
    words.insert(words.end(), {verify ? "--verify" : "--replay", path});
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int status = -1;
    const bool ran = posix_spawn(&child, arguments[0], &quiet, nullptr, arguments.data(), environ) == 0 &&
                     waitpid(child, &status, 0) == child;
    posix_spawn_file_actions_destroy(&quiet);
    // time(1) says first that its child's status was not 0, then the peak.
    std::ifstream peak_file(peak_path);
    std::string peak_line, last_line;
    while (std::getline(peak_file, peak_line)) last_line = peak_line;
    const double peak_kib = std::atof(last_line.c_str());
    ::unlink(peak_path.c_str());
    return ran && WIFEXITED(status) && WEXITSTATUS(status) == 3 && peak_kib > 0 ? peak_kib / 1024 : -1;
}

static void BM_worst_file(benchmark::State& state) {
    char folder[] = "/tmp/zelmaro-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no folder for the file");
        return;
    }
    const std::string path = std::string(folder) + "/worst.replay";
    std::ofstream(path) << worst_file(static_cast<int>(state.range(0)));
    double peak = 0;
    for (auto _ : state) {
        peak = run_on_file(path, state.range(1) != 0);
        if (peak < 0) {
            state.SkipWithError("the program did not find the result differing");
            break;
        }
    }
    state.counters["peak_MiB"] = peak;
    ::unlink(path.c_str());
    ::rmdir(folder);
}
BENCHMARK(BM_worst_file)
    ->ArgNames({"file", "verify"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
