// Fuel barrels: placement on a random free cell, expiry by whole-second age, removal with the
// ground repainted, and the barrel picture (also the icon of the fuel-out message).
#include "game/barrels.h"

#include <cmath>

#include "game/game_state.h"
#include "game/level_setup.h"
#include "game/mower_pictures.h"
#include "services/picture.h"
#include "services/input_clock.h"
#include "services/screen.h"

constexpr int BARREL_OFFSET = CELL_BARREL_ON_GRASS - CELL_GRASS;   // the code a barrel adds

// Offsets from the top rim's centre: white outlines, light red top, red body.
static const PictureStep BARREL[] = {
    Circle{0, 0, 9, 15, 0.25},
    Paint{0, 0, 12, 15},
    Arc{0, 14, 9, 15, 3.14, 0, 0.25},
    Line{-8, 0, -8, 14, 15},
    Line{8, 0, 8, 14, 15},
    Paint{0, 14, 4, 15},
    Arc{0, 7, 9, 15, 3.14, 0, 0.25},
};

void draw_barrel(double cx, double cy) { draw_picture(BARREL, cx, cy); }

static int whole_seconds_now() { return static_cast<int>(std::floor(timer())); }

int barrel_age(int placed, double clock_seconds) {
    const int day = static_cast<int>(SECONDS_PER_DAY);
    const int now = static_cast<int>(std::floor(clock_seconds));
    return ((now - placed) % day + day) % day;
}

void place_barrel() {
    int x, y;
    do {
        x = BARREL_MIN_COLUMN + static_cast<int>(std::floor(BARREL_COLUMNS * rnd()));
        y = BARREL_MIN_ROW + static_cast<int>(std::floor(BARREL_ROWS * rnd()));
    } while (cell_code(x, y) > 3);   // codes above 3: a stone or a barrel, never covered
    cell_code(x, y) += BARREL_OFFSET;
    field_grid.cells[x][y][LAYER_BARREL_TIME] = whole_seconds_now();
    draw_barrel(column_to_pixel(x) + 10, row_to_pixel(y) + 3);
    expire_barrels();
}

void expire_barrels() {
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 22; ++y) {
            if (cell_code(x, y) <= CELL_STONE) continue;
            if (barrel_age(field_grid.cells[x][y][LAYER_BARREL_TIME], timer()) > BARREL_MAX_AGE_SECONDS)
                remove_barrel(x, y);
        }
}

void remove_barrel(int x, int y) {
    int& code = cell_code(x, y);
    code -= BARREL_OFFSET;
    const int ground = code == CELL_MOWN ? MOWN_COLOUR : GRASS_COLOUR;
    // The cell without its top row and left column: it covers the whole barrel picture.
    fill_box(column_to_pixel(x) + 1, row_to_pixel(y) + 1, column_to_pixel(x) + 19, row_to_pixel(y) + 19, ground);
}
