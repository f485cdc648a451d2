// The level start: a fresh attempt at the current field, and the stone and strawberry pictures.
#pragma once

#include <functional>

#include "services/phase.h"

constexpr int FIXED_STONE_COLUMN = 11;
constexpr int FIXED_STONE_ROW = 8;
constexpr int STONES_PER_LEVEL = 10;
constexpr double START_PAUSE_SECONDS = 1.6;
constexpr int GRASS_COLOUR = 2;

struct LevelParameters {
    int barrel_litres;
    float move_delay;
};

// Fields 1 to 3.
constexpr LevelParameters LEVEL_TABLE[] = {{100, 1.0f / 4}, {75, 1.0f / 5}, {50, 1.0f / 7}};

// Sends a lost game to the game-over phase; otherwise builds the field and returns PLAY.
Phase start_level();
// Layer 0 of columns 0–31 back to grass, and the fixed stone: what every field starts from.
void reset_field_grid();
// The level's random stones, the i-th seeded by i times the clock read for it, stored and
// counted in cells_done, which starts again from 0.
void lay_stones(int level, const std::function<double()>& read_clock);
// Draws the attempt's field over the screen: the panel, the grass, the stone picture stamped on
// every stone cell, and the strawberries. Expects the field laid and the attempt's figures set,
// as start_level does first.
void draw_field();
// Stores the i-th random stone drawn at real column c, row r, after the replacement of values
// up to 1, and counts it in cells_done. A stone beyond the grid is counted but not stored.
void place_stone(int i, float c, float r);
void draw_strawberry(double x0, double y0);
// The stone outline started at (x, y) instead of the fixed stone's corner, for the stone icon.
void draw_stone_outline_at(int x, int y);
