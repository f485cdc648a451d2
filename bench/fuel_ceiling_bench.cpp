// How many games any player who does not know the future could pass without losing a mower: the
// report's two sets of games played by a generous player. It gets every freedom a real player
// lacks but foresight of where the next barrel comes: each step costs it one litre, even over
// mown ground; it need not mow, so it may stand still (and a barrel put down under it is not
// mown over); stones do not stop it; and it waits on
// the barrel area's centre, reaches every barrel by the straight way at no cost (catching every
// one it can reach before the barrel goes, however many lie about), and is back on the centre at
// once whether it caught the barrel or not. The centre is where a barrel that may come anywhere
// in the area lies nearest, for every reach at once: no player who cannot know where the next
// barrel comes catches more, so none keeps fuel more often. The barrels come as in the game:
// from the random sequence the mower's placement seeds, one chance in twenty each step, taken
// off by the placements once more than 3 whole seconds old.
//
// ceiling: the share of games (%) whose three first attempts can all be completed and in
// which the generous player keeps fuel on all three; completable: the share that can be
// completed at all; dry_field_N: the share of completable attempts on field N where it runs dry.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "autoplay/planner.h"
#include "game/barrels.h"
#include "game/game_state.h"
#include "game/level_end.h"
#include "game/level_setup.h"
#include "game/mower.h"
#include "game/mowing.h"
#include "services/clock_rate.h"
#include "services/input_clock.h"

constexpr int CENTRE_COLUMN = BARREL_MIN_COLUMN + BARREL_COLUMNS / 2;
constexpr int CENTRE_ROW = BARREL_MIN_ROW + BARREL_ROWS / 2;
constexpr long long START_PAUSE_TICKS = 29;   // the level start's 1.6 s, in whole ticks
// The report's game stride, and about how long the planner takes to pass a field, in seconds:
// where fields 2 and 3 begin does not matter, as long as each has a seed of its own.
constexpr double GAME_STRIDE_SECONDS = 40;
constexpr int FIELD_STEPS = 650;

struct Barrel {
    int column, row;
    int arrival;   // the step at whose accounting the player stands on it
};

static double seconds(long long ticks) { return static_cast<double>(ticks) / TICKS_PER_SECOND; }

static int step_ticks(int level) {
    return static_cast<int>(std::ceil(LEVEL_TABLE[level - 1].move_delay * TICKS_PER_SECOND));
}

// Whether the generous player keeps fuel through the attempt whose mower is placed at
// `placed_ticks`, on the field lay_field left: every step's accounting in the game's order (the
// empty tank, the cap, the cost, the barrel it stands on), then the chance of a barrel.
static bool keeps_fuel(int level, long long placed_ticks) {
    randomize(seconds(placed_ticks));
    rnd();   // the start facing
    const int litres = LEVEL_TABLE[level - 1].barrel_litres;
    std::vector<Barrel> barrels;
    float fuel = 100;
    for (int step = 1; step <= CELLS_TO_MOW - game_state.cells_done; ++step) {
        if (fuel <= 0) return false;
        fuel = std::min(fuel, FUEL_CAP) - GRASS_COST_LITRES;
        const double clock = seconds(placed_ticks + static_cast<long long>(step) * step_ticks(level));
        for (auto barrel = barrels.begin(); barrel != barrels.end();)
            if (barrel->arrival == step) {
                fuel += static_cast<float>(litres);
                cell_code(barrel->column, barrel->row) -= CELL_BARREL_ON_GRASS;
                barrel = barrels.erase(barrel);
            } else {
                ++barrel;
            }
        if (std::floor(BARREL_CHANCE * rnd()) != 5) continue;
        // One put down under the player is not mown over here: it stands still on it.
        const BarrelCell placed = choose_barrel_cell();
        lay_barrel(placed, clock);
        const int distance = std::abs(placed.column - CENTRE_COLUMN) + std::abs(placed.row - CENTRE_ROW);
        barrels.push_back({placed.column, placed.row, step + std::max(distance, 1)});
        take_off_old_barrels([&] { return clock; });
        std::erase_if(barrels, [](const Barrel& barrel) { return cell_code(barrel.column, barrel.row) <= CELL_STONE; });
    }
    return true;
}

struct Tally {
    int games = 0, completable = 0, clean = 0;
    int attempts[LAST_LEVEL] = {}, dry[LAST_LEVEL] = {};
};

// The games from `start_clock` on, game k entering field 1 k strides later, as the report does.
static void play_games(Tally& tally, double start_clock, int games) {
    for (int game = 1; game <= games; ++game) {
        const double enter = std::fmod(start_clock + game * GAME_STRIDE_SECONDS, SECONDS_PER_DAY);
        long long enter_ticks = std::llround(enter * TICKS_PER_SECOND);
        bool completable = true, clean = true;
        for (int level = 1; level <= LAST_LEVEL; ++level) {
            reset_field_grid();
            lay_stones(level, [&] { return seconds(enter_ticks); });
            const long long placed_ticks = enter_ticks + START_PAUSE_TICKS;
            const bool can_complete =
                attempt_completable(field_grid, START_X / CELL_SIZE, START_Y / CELL_SIZE - 2, game_state.cells_done);
            completable &= can_complete;
            if (can_complete) {
                ++tally.attempts[level - 1];
                const bool kept = keeps_fuel(level, placed_ticks);
                tally.dry[level - 1] += !kept;
                clean &= kept;
            }
            enter_ticks = placed_ticks + static_cast<long long>(FIELD_STEPS) * step_ticks(level) +
                          std::llround(GAME_STRIDE_SECONDS / 10 * TICKS_PER_SECOND);
        }
        ++tally.games;
        tally.completable += completable;
        tally.clean += completable && clean;
    }
}

static void report(benchmark::State& state, const Tally& tally) {
    state.counters["ceiling"] = 100.0 * tally.clean / tally.games;
    state.counters["completable"] = 100.0 * tally.completable / tally.games;
    for (int level = 1; level <= LAST_LEVEL; ++level)
        state.counters["dry_field_" + std::to_string(level)] =
            100.0 * tally.dry[level - 1] / tally.attempts[level - 1];
}

// The report's default games: 2000 from 43200 s.
static void BM_fuel_ceiling_default_clock(benchmark::State& state) {
    Tally tally;
    for (auto _ : state) play_games(tally, 43200, 2000);
    report(state, tally);
}
BENCHMARK(BM_fuel_ceiling_default_clock)->Iterations(1)->Unit(benchmark::kMillisecond);

// The seven other clocks, 250 games each.
static void BM_fuel_ceiling_seven_clocks(benchmark::State& state) {
    Tally tally;
    for (auto _ : state)
        for (int k = 0; k < 7; ++k) play_games(tally, 1000 + k * 12342, 250);
    report(state, tally);
}
BENCHMARK(BM_fuel_ceiling_seven_clocks)->Iterations(1)->Unit(benchmark::kMillisecond);

// What any set of games may hope for: 80 000 games, 40 runs of 2000 spread over the day.
static void BM_fuel_ceiling_many_games(benchmark::State& state) {
    Tally tally;
    for (auto _ : state)
        for (int run = 0; run < 40; ++run) play_games(tally, run * 2000 * GAME_STRIDE_SECONDS + 7 * run, 2000);
    report(state, tally);
}
BENCHMARK(BM_fuel_ceiling_many_games)->Iterations(1)->Unit(benchmark::kMillisecond);
