// The autoplay's planning against the 18.2 Hz tick: one step's plan must take at most 1 % of a
// tick on average and at most 10 % at the slowest step. Measured over every step of a level-3
// field that the planner mows itself, with its stones, barrels and fuel, from the open grass to
// the last patches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "autoplay/planner.h"
#include "game/barrels.h"
#include "game/game_state.h"
#include "game/level_setup.h"
#include "game/mowing.h"
#include "services/input_clock.h"

struct Situation {
    FieldGrid field;
    MowerView view;
};

// The field's own rules without the screen: the stones as the level start lays them, then steps
// that charge the cell left, take its barrel, sometimes place a new one (and expire old ones)
// and move as planned, until the field is done.
static std::vector<Situation> mow_field_3() {
    const double start_clock = 43210;
    reset_field_grid();
    lay_stones(3, [&] { return start_clock; });
    const LevelParameters& field_3 = LEVEL_TABLE[2];
    const double step_seconds = std::ceil(field_3.move_delay * TICKS_PER_SECOND) / TICKS_PER_SECOND;
    MowerView view{16, 9, Facing::LEFT, 100, game_state.cells_done, field_3.barrel_litres, step_seconds, start_clock};
    std::vector<Situation> situations;
    while (view.cells_done < CELLS_TO_MOW && situations.size() < STEP_LIMIT) {
        situations.push_back({field_grid, view});
        const Facing facing = plan_step(field_grid, view);
        int& code = cell_code(view.column, view.row);
        view.cells_done += counts_when_left(code);
        view.fuel = charge_step(view.fuel, code, view.barrel_litres);
        if (std::floor(BARREL_CHANCE * rnd()) == 5) {
            lay_barrel(choose_barrel_cell(), view.clock_seconds);
            take_off_old_barrels([&] { return view.clock_seconds; });
        }
        code = CELL_MOWN;
        view.facing = facing;
        view.column += facing == Facing::LEFT ? -1 : facing == Facing::RIGHT ? 1 : 0;
        view.row += facing == Facing::UP ? -1 : facing == Facing::DOWN ? 1 : 0;
        view.clock_seconds += view.step_seconds;
    }
    return situations;
}

// tick_fraction: the share of one clock tick that one plan takes on average; worst_tick_fraction:
// that of the slowest step of the field.
static void BM_plan_step_field_3(benchmark::State& state) {
    static const std::vector<Situation> situations = mow_field_3();
    size_t next = 0;
    double seconds = 0, worst_seconds = 0;
    for (auto _ : state) {
        const Situation& situation = situations[next];
        next = (next + 1) % situations.size();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plan_step(situation.field, situation.view));
        const std::chrono::duration<double> plan = std::chrono::steady_clock::now() - start;
        seconds += plan.count();
        worst_seconds = std::max(worst_seconds, plan.count());
    }
    state.counters["tick_fraction"] = seconds * TICKS_PER_SECOND / static_cast<double>(state.iterations());
    state.counters["worst_tick_fraction"] = worst_seconds * TICKS_PER_SECOND;
    state.counters["field_steps"] = static_cast<double>(situations.size());
}
BENCHMARK(BM_plan_step_field_3);
