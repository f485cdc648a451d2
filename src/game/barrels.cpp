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

int barrel_age(int placed, double clock_seconds) {
    const int day = static_cast<int>(SECONDS_PER_DAY);
    const int now = static_cast<int>(std::floor(clock_seconds));
    return ((now - placed) % day + day) % day;
}

BarrelCell choose_barrel_cell() {
    BarrelCell cell;
    do {
        cell.column = BARREL_MIN_COLUMN + static_cast<int>(std::floor(BARREL_COLUMNS * rnd()));
        cell.row = BARREL_MIN_ROW + static_cast<int>(std::floor(BARREL_ROWS * rnd()));
    } while (cell_code(cell.column, cell.row) > 3);   // codes above 3: a stone or a barrel, never covered
    return cell;
}

void lay_barrel(BarrelCell cell, double clock) {
    cell_code(cell.column, cell.row) += BARREL_OFFSET;
    field_grid.cells[cell.column][cell.row][LAYER_BARREL_TIME] = static_cast<int>(std::floor(clock));
}

std::vector<BarrelCell> take_off_old_barrels(const std::function<double()>& read_clock) {
    std::vector<BarrelCell> taken_off;
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 22; ++y) {
            if (cell_code(x, y) <= CELL_STONE) continue;
            if (barrel_age(field_grid.cells[x][y][LAYER_BARREL_TIME], read_clock()) <= BARREL_MAX_AGE_SECONDS) continue;
            cell_code(x, y) -= BARREL_OFFSET;
            taken_off.push_back({x, y});
        }
    return taken_off;
}

// The cell without its top row and left column: it covers the whole barrel picture.
static void repaint_ground(BarrelCell cell) {
    const int ground = cell_code(cell.column, cell.row) == CELL_MOWN ? MOWN_COLOUR : GRASS_COLOUR;
    const int x = column_to_pixel(cell.column), y = row_to_pixel(cell.row);
    fill_box(x + 1, y + 1, x + 19, y + 19, ground);
}

void place_barrel() {
    const BarrelCell cell = choose_barrel_cell();
    lay_barrel(cell, timer());
    draw_barrel(column_to_pixel(cell.column) + 10, row_to_pixel(cell.row) + 3);
    expire_barrels();
}

// Each removal repaints a cell of its own, so the cells are repainted after the scan.
void expire_barrels() {
    for (BarrelCell cell : take_off_old_barrels(timer)) repaint_ground(cell);
}

void remove_barrel(int x, int y) {
    cell_code(x, y) -= BARREL_OFFSET;
    repaint_ground({x, y});
}
