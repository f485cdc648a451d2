// Step accounting in its fixed order (step limit, fuel, cap, stone, cost, barrel, chance of a
// new barrel, completion, click), the mowing of a cell and the step count.
#include "game/mowing.h"

#include <cmath>

#include "game/barrels.h"
#include "game/game_state.h"
#include "game/hazards.h"
#include "game/level_end.h"
#include "game/mower_pictures.h"
#include "game/status_panel.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "services/sound.h"

static const char* const BARREL_TUNE = "MBO0L16>CCCE";
constexpr double CLICK_HZ = 250;
constexpr double CLICK_TICKS = 0.5;

static int& mower_cell() {
    return cell_code(pixel_to_column(game_state.mower_x), pixel_to_row(game_state.mower_y));
}

int step_cost(int code) { return code == CELL_GRASS ? GRASS_COST_LITRES : code == CELL_MOWN ? MOWN_COST_LITRES : 0; }

float charge_step(float fuel, int code, int barrel_litres) {
    if (fuel >= FUEL_CAP) fuel = FUEL_CAP;
    fuel -= step_cost(code);
    if (code > CELL_STONE) fuel += barrel_litres;
    return fuel;
}

bool counts_when_left(int code) { return code == CELL_GRASS || code == CELL_BARREL_ON_GRASS; }

std::optional<Phase> account_step() {
    GameState& s = game_state;
    if (s.steps >= STEP_LIMIT) return breakdown_event();
    if (s.fuel <= 0) return fuel_out_event();
    const int code = mower_cell();
    if (code == CELL_STONE) return stone_event();
    s.fuel = charge_step(s.fuel, code, s.barrel_litres);
    s.cells_done += counts_when_left(code);
    // The barrel is taken here; mow_cell then marks its cell mown.
    if (code > CELL_STONE) play_music(BARREL_TUNE);
    if (std::floor(BARREL_CHANCE * rnd()) == 5) place_barrel();
    // The completing step is neither clicked, mowed, moved nor counted.
    if (s.cells_done >= CELLS_TO_MOW) return field_passed();
    sound(CLICK_HZ, CLICK_TICKS);
    return std::nullopt;
}

void mow_cell() {
    GameState& s = game_state;
    fill_box(s.mower_x, s.mower_y, s.mower_x + CELL_SIZE, s.mower_y + CELL_SIZE, MOWN_COLOUR);
    mower_cell() = CELL_MOWN;   // also over a barrel placed under the mower this step: it gives nothing
    if (s.fuel <= 0) s.fuel = 0;
    print_fuel_figure();
}

void count_step() {
    ++game_state.steps;
    print_steps_figure();
}
