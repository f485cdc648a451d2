// The generous player's attempt on a field: the barrels the game's placement sequence brings,
// each caught if the player on the barrel area's centre reaches it before it goes.
#include "autoplay/generous_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/barrels.h"
#include "game/game_state.h"
#include "game/level_setup.h"
#include "game/mowing.h"
#include "services/input_clock.h"

constexpr int CENTRE_COLUMN = BARREL_MIN_COLUMN + BARREL_COLUMNS / 2;
constexpr int CENTRE_ROW = BARREL_MIN_ROW + BARREL_ROWS / 2;

struct Barrel {
    BarrelCell cell;
    int arrival;   // the step at whose accounting the player stands on it
};

// The timer reading at a whole tick: the game's steps fall due on whole ticks.
static double seconds_at(long long ticks) { return static_cast<double>(ticks % TICKS_PER_DAY) / TICKS_PER_SECOND; }

static bool keeps_fuel(int level, int cells_done, long long placed_ticks) {
    const LevelParameters& parameters = LEVEL_TABLE[level - 1];
    // A step falls due on the first tick at which the move delay has passed.
    const long long step_ticks = static_cast<long long>(std::ceil(parameters.move_delay * TICKS_PER_SECOND));
    randomize(seconds_at(placed_ticks));
    rnd();   // the start facing
    std::vector<Barrel> barrels;
    float fuel = 100;
    for (int step = 1; step <= CELLS_TO_MOW - cells_done; ++step) {
        if (fuel <= 0) return false;
        // Where it stands on barrels the step costs nothing and each adds its litres.
        const int caught = static_cast<int>(std::erase_if(barrels, [&](const Barrel& b) {
            if (b.arrival != step) return false;
            cell_code(b.cell.column, b.cell.row) = CELL_GRASS;
            return true;
        }));
        fuel = charge_step(fuel, caught > 0 ? CELL_BARREL_ON_GRASS : CELL_GRASS, caught * parameters.barrel_litres);
        if (std::floor(BARREL_CHANCE * rnd()) != 5) continue;
        const double clock = seconds_at(placed_ticks + step * step_ticks);
        const BarrelCell cell = choose_barrel_cell();
        lay_barrel(cell, clock);
        const int distance = std::abs(cell.column - CENTRE_COLUMN) + std::abs(cell.row - CENTRE_ROW);
        barrels.push_back({cell, step + std::max(distance, 1)});
        take_off_old_barrels([&] { return clock; });
        std::erase_if(barrels, [](const Barrel& b) { return cell_code(b.cell.column, b.cell.row) <= CELL_STONE; });
    }
    return true;
}

bool generous_player_keeps_fuel(int level, int cells_done, long long placed_ticks) {
    const FieldGrid laid = field_grid;
    const RandomState sequence = random_state_now();
    const bool kept = keeps_fuel(level, cells_done, placed_ticks);
    field_grid = laid;
    restore_random_state(sequence);
    return kept;
}
