// The data the whole game shares: the field grid with its cell codes, the cell/pixel rules and
// the game's global figures.
#pragma once

#include <cmath>
#include <vector>

constexpr int GRID_COLUMNS = 33;
constexpr int GRID_ROWS = 24;
constexpr int GRID_LAYERS = 3;
constexpr int CELL_SIZE = 20;

constexpr int LAYER_CODE = 0;
constexpr int LAYER_BARREL_TIME = 1;

constexpr int CELL_GRASS = 0;
constexpr int CELL_MOWN = 1;
constexpr int CELL_STONE = 4;
constexpr int CELL_BARREL_ON_GRASS = 5;
constexpr int CELL_BARREL_ON_MOWN = 6;

struct FieldGrid {
    int cells[GRID_COLUMNS][GRID_ROWS][GRID_LAYERS] = {};
};

enum class Facing { LEFT, RIGHT, UP, DOWN };

constexpr int STARTING_MOWERS = 3;

struct GameState {
    int level = 0;
    int mowers_left = 0;
    int total_steps = 0;
    std::vector<int> field_steps;   // the steps of each field passed in this game
    int steps = 0;
    float fuel = 0;
    int cells_done = 0;
    int barrel_litres = 0;
    float move_delay = 0;
    int ink = 15;
    int mower_x = 0;
    int mower_y = 0;
    double step_clock = 0;   // timer reading right after the mower was last drawn
    Facing facing = Facing::LEFT;   // the way the mower drives, as last drawn
};

extern FieldGrid field_grid;
extern GameState game_state;

// The mowers lost in this game.
inline int mowers_lost() { return STARTING_MOWERS - game_state.mowers_left; }

inline int& cell_code(int column, int row) { return field_grid.cells[column][row][LAYER_CODE]; }

// Cell of a pixel position that is a cell's top-left corner, rounded ties to even.
inline int pixel_to_column(double x) { return static_cast<int>(std::nearbyint(x / CELL_SIZE)); }
inline int pixel_to_row(double y) { return static_cast<int>(std::nearbyint(y / CELL_SIZE - 2)); }
inline int column_to_pixel(int column) { return CELL_SIZE * column; }
inline int row_to_pixel(int row) { return CELL_SIZE * row + 40; }
