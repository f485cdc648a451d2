// How many games any player who does not know the future could pass without losing a mower: the
// generous player of the autoplay (autoplay/generous_player.h) on the report's own two sets of
// games, which the report mode plays and prints beside the autoplay's share, and on 80 000 games
// spread over the day, the ceiling for any set.
//
// ceiling: the share of games (%) whose three first attempts can all be completed and in which
// the generous player keeps fuel on all three; completable: the share that can be completed at
// all. On the report's sets also autoplay, its share without a loss, their ratio, and
// autoplay_beyond, the games the autoplay passed without a loss where the generous player ran
// dry (it is the better on average, not game by game); on the 80 000, dry_field_N: the share of
// completable attempts on field N where it runs dry.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "autoplay/generous_player.h"
#include "autoplay/planner.h"
#include "game/game_state.h"
#include "game/level_end.h"
#include "game/level_setup.h"
#include "game/mower.h"
#include "services/clock_rate.h"

extern char** environ;

namespace fs = std::filesystem;

struct ReportShares {
    int games = 0, autoplay_clean = 0, completable = 0, generous_clean = 0, autoplay_beyond = 0;
};

// Reads the report's counts from its summary lines; false when one is missing.
static bool read_report(FILE* output, ReportShares* shares) {
    int found = 0, games = 0;
    char line[512];
    while (std::fgets(line, sizeof line, output)) {
        int count = 0, of = 0, beyond = 0;
        if (std::sscanf(line, "without losing a mower: %*f %% (%d of %d)", &count, &of) == 2) {
            shares->autoplay_clean += count;
            games = of;
            ++found;
        } else if (std::sscanf(line, "all three first attempts completable: %*f %% (%d of", &count) == 1) {
            shares->completable += count;
            ++found;
        } else if (std::sscanf(line, "a generous player who cannot foresee the barrels: %*f %% (%d of %*d) "
                                     "without a loss; the autoplay's share %*f of it; %d games", &count, &beyond) == 2) {
            shares->generous_clean += count;
            shares->autoplay_beyond += beyond;
            ++found;
        }
    }
    shares->games += games;
    return found == 3;
}

// The report mode's games from `clock` on, in a folder of their own with the shipped table.
static bool play_report(double clock, int games, ReportShares* shares) {
    std::string folder = (fs::temp_directory_path() / "zelmaro-ceiling-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return false;
    std::error_code failure;
    fs::copy_file(ZELMARO_SOURCE_DIR "/data/TOP10.TBL", fs::path(folder) / "TOP10.TBL", failure);
    const std::string games_text = std::to_string(games), clock_text = std::to_string(clock);
    const char* const arguments[] = {ZELMARO_PROGRAM, "--headless", "--autoplay", "--games", games_text.c_str(),
                                     "--clock", clock_text.c_str(), "--data-dir", folder.c_str(), nullptr};
    int pipe_ends[2];
    bool read = false;
    if (!failure && ::pipe(pipe_ends) == 0) {
        posix_spawn_file_actions_t to_pipe;
        posix_spawn_file_actions_init(&to_pipe);
        posix_spawn_file_actions_adddup2(&to_pipe, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&to_pipe, pipe_ends[0]);
        pid_t child = 0;
        const bool spawned = posix_spawn(&child, ZELMARO_PROGRAM, &to_pipe, nullptr,
                                         const_cast<char* const*>(arguments), environ) == 0;
        posix_spawn_file_actions_destroy(&to_pipe);
        ::close(pipe_ends[1]);
        FILE* output = ::fdopen(pipe_ends[0], "r");
        read = output && read_report(output, shares);
        if (output) std::fclose(output);
        int status = -1;
        read = read && spawned && ::waitpid(child, &status, 0) == child && status == 0;
    }
    fs::remove_all(folder, failure);
    return read;
}

static void report_shares(benchmark::State& state, const ReportShares& shares) {
    state.counters["ceiling"] = 100.0 * shares.generous_clean / shares.games;
    state.counters["autoplay"] = 100.0 * shares.autoplay_clean / shares.games;
    state.counters["ratio"] = static_cast<double>(shares.autoplay_clean) / shares.generous_clean;
    state.counters["completable"] = 100.0 * shares.completable / shares.games;
    state.counters["autoplay_beyond"] = shares.autoplay_beyond;
}

// The report's default games: 2000 from 43200 s.
static void BM_fuel_ceiling_default_clock(benchmark::State& state) {
    ReportShares shares;
    for (auto _ : state)
        if (!play_report(43200, 2000, &shares)) state.SkipWithError("the report mode failed");
    if (shares.games > 0) report_shares(state, shares);
}
BENCHMARK(BM_fuel_ceiling_default_clock)->Iterations(1)->Unit(benchmark::kMillisecond);

// The seven other clocks, 250 games each.
static void BM_fuel_ceiling_seven_clocks(benchmark::State& state) {
    ReportShares shares;
    for (auto _ : state)
        for (int k = 0; k < 7; ++k)
            if (!play_report(1000 + k * 12342, 250, &shares)) state.SkipWithError("the report mode failed");
    if (shares.games > 0) report_shares(state, shares);
}
BENCHMARK(BM_fuel_ceiling_seven_clocks)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr long long START_PAUSE_TICKS = 29;   // the level start's 1.6 s, in whole ticks
// The report's game stride, and about how long the autoplay takes to pass a field, in seconds:
// where fields 2 and 3 begin does not matter here, as long as each has a seed of its own.
constexpr double GAME_STRIDE_SECONDS = 40;
constexpr int FIELD_STEPS = 650;

struct Tally {
    int games = 0, completable = 0, clean = 0;
    int attempts[LAST_LEVEL] = {}, dry[LAST_LEVEL] = {};
};

// The games from `start_clock` on, game k entering field 1 k strides later, at the tick the
// clock then reads, as the report does.
static void play_games(Tally& tally, double start_clock, int games) {
    for (int game = 1; game <= games; ++game) {
        const double enter = std::fmod(start_clock + game * GAME_STRIDE_SECONDS, SECONDS_PER_DAY);
        auto enter_ticks = static_cast<long long>(std::floor(enter * TICKS_PER_SECOND));
        bool completable = true, clean = true;
        for (int level = 1; level <= LAST_LEVEL; ++level) {
            reset_field_grid();
            lay_stones(level, [&] { return static_cast<double>(enter_ticks) / TICKS_PER_SECOND; });
            const long long placed_ticks = enter_ticks + START_PAUSE_TICKS;
            const bool can_complete =
                attempt_completable(field_grid, START_X / CELL_SIZE, START_Y / CELL_SIZE - 2, game_state.cells_done);
            completable &= can_complete;
            if (can_complete) {
                ++tally.attempts[level - 1];
                const bool kept = generous_player_keeps_fuel(level, game_state.cells_done, placed_ticks);
                tally.dry[level - 1] += !kept;
                clean &= kept;
            }
            const auto step_ticks = static_cast<long long>(std::ceil(LEVEL_TABLE[level - 1].move_delay * TICKS_PER_SECOND));
            enter_ticks = placed_ticks + FIELD_STEPS * step_ticks + std::llround(GAME_STRIDE_SECONDS / 10 * TICKS_PER_SECOND);
        }
        ++tally.games;
        tally.completable += completable;
        tally.clean += completable && clean;
    }
}

// What any set of games may hope for: 80 000 games, 40 runs of 2000 spread over the day.
static void BM_fuel_ceiling_many_games(benchmark::State& state) {
    Tally tally;
    for (auto _ : state)
        for (int run = 0; run < 40; ++run) play_games(tally, run * 2000 * GAME_STRIDE_SECONDS + 7 * run, 2000);
    state.counters["ceiling"] = 100.0 * tally.clean / tally.games;
    state.counters["completable"] = 100.0 * tally.completable / tally.games;
    for (int level = 1; level <= LAST_LEVEL; ++level)
        state.counters["dry_field_" + std::to_string(level)] =
            100.0 * tally.dry[level - 1] / tally.attempts[level - 1];
}
BENCHMARK(BM_fuel_ceiling_many_games)->Iterations(1)->Unit(benchmark::kMillisecond);
