// The game's drawing costs against the 18.2 Hz tick they must fit into: a whole field of
// level 3, one mower step with its redraw, and one event box.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "game/game_state.h"
#include "game/hazards.h"
#include "game/level_setup.h"
#include "game/mower.h"
#include "game/mower_pictures.h"
#include "platform/headless/headless.h"
#include "services/input_clock.h"
#include "services/screen.h"

// Runs the body once per iteration and reports tick_fraction: the share of one 18.2 Hz clock
// tick that one iteration takes.
template <typename Body>
static void run_in_ticks(benchmark::State& state, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["tick_fraction"] = seconds * TICKS_PER_SECOND / static_cast<double>(state.iterations());
}

static void open_game_screen() {
    std::string error;
    install_headless(HeadlessOptions{}, &error);
    set_screen_mode(12);
}

// The attempt's set-up before the drawing, as the level start makes it.
static void reset_field(int level) {
    GameState& s = game_state;
    reset_field_grid();
    lay_stones(level, timer);
    s.level = level;
    s.mowers_left = 3;
    s.barrel_litres = 50;
    s.move_delay = 1.0f / 7;
    s.fuel = 100;
    s.ink = 15;
    s.steps = 0;
}

static void BM_draw_field_level_3(benchmark::State& state) {
    open_game_screen();
    run_in_ticks(state, [] {
        reset_field(3);
        draw_field();
    });
}
BENCHMARK(BM_draw_field_level_3);

// Barrels age by the clock, which stands still here: take them off before they fill the field.
static void clear_barrels() {
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y)
            if (cell_code(x, y) > CELL_STONE) cell_code(x, y) -= CELL_BARREL_ON_GRASS;
}

// The mower shuttles between two mown cells in the middle of the field, with fuel and counts
// held where no event can come, so every iteration is a plain step.
static void BM_mower_step(benchmark::State& state) {
    open_game_screen();
    reset_field(3);
    draw_field();
    GameState& s = game_state;
    s.mower_x = START_X;
    s.mower_y = START_Y;
    Facing facing = Facing::RIGHT;
    int step = 0;
    run_in_ticks(state, [&] {
        if (++step % 256 == 0) clear_barrels();
        cell_code(pixel_to_column(s.mower_x), pixel_to_row(s.mower_y)) = CELL_MOWN;
        s.fuel = 500;
        s.steps = 0;
        s.cells_done = 0;
        benchmark::DoNotOptimize(take_step(facing));
        facing = facing == Facing::RIGHT ? Facing::LEFT : Facing::RIGHT;
        draw_mower(facing);
    });
}
BENCHMARK(BM_mower_step);

static void BM_event_box(benchmark::State& state) {
    open_game_screen();
    reset_field(3);
    draw_field();
    run_in_ticks(state, [] {
        show_event_box();
        draw_mower_icon();
        print_event_message(" a message of 24 bytes  ");
    });
}
BENCHMARK(BM_event_box);
