// The level start's stones and the barrels' rules on the field grid alone, for the benches that
// play fields without the screen and the clock: the seconds are handed in.
#pragma once

#include <cmath>

#include "game/barrels.h"
#include "game/game_state.h"
#include "game/level_setup.h"
#include "services/input_clock.h"

// The field as the level start lays it, its stones seeded by the timer reading `clock`.
inline void lay_field(int level, double clock) {
    for (int x = 0; x <= 31; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) cell_code(x, y) = CELL_GRASS;
    cell_code(FIXED_STONE_COLUMN, FIXED_STONE_ROW) = CELL_STONE;
    game_state.cells_done = 0;
    for (int i = 1; i <= STONES_PER_LEVEL * level; ++i) {
        randomize(static_cast<float>(i) * static_cast<float>(clock));
        const float c = 30.0f * static_cast<float>(rnd());
        place_stone(i, c, 20.0f * static_cast<float>(rnd()));
    }
}

struct BarrelCell {
    int column, row;
};

// A barrel on a random cell of the barrel area that holds no stone or barrel, put down at `clock`.
inline BarrelCell put_random_barrel(double clock) {
    int x, y;
    do {
        x = BARREL_MIN_COLUMN + static_cast<int>(std::floor(BARREL_COLUMNS * rnd()));
        y = BARREL_MIN_ROW + static_cast<int>(std::floor(BARREL_ROWS * rnd()));
    } while (cell_code(x, y) > 3);
    cell_code(x, y) += CELL_BARREL_ON_GRASS - CELL_GRASS;
    field_grid.cells[x][y][LAYER_BARREL_TIME] = static_cast<int>(std::floor(clock));
    return {x, y};
}

// Takes off the barrels more than BARREL_MAX_AGE_SECONDS whole seconds old at `clock`.
inline void expire_old_barrels(double clock) {
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 22; ++y)
            if (cell_code(x, y) > CELL_STONE &&
                barrel_age(field_grid.cells[x][y][LAYER_BARREL_TIME], clock) > BARREL_MAX_AGE_SECONDS)
                cell_code(x, y) -= CELL_BARREL_ON_GRASS - CELL_GRASS;
}
