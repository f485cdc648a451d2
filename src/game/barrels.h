// Fuel barrels: marks in the field grid (code + 5 in layer 0, the second of placement in
// layer 1), placed one in twenty steps and taken off once 4 whole seconds old.
#pragma once

#include <functional>
#include <vector>

constexpr int BARREL_MIN_COLUMN = 3;
constexpr int BARREL_COLUMNS = 25;   // columns 3–27
constexpr int BARREL_MIN_ROW = 2;
constexpr int BARREL_ROWS = 19;      // rows 2–20
constexpr int BARREL_MAX_AGE_SECONDS = 3;

// The whole-second age, at the timer reading clock_seconds, of a barrel put down at the whole
// second `placed` (layer 1); taken modulo a day, so a barrel placed before midnight still ages
// after it.
int barrel_age(int placed, double clock_seconds);
struct BarrelCell {
    int column, row;
};

// The field's rules for barrels, on the grid alone:
// the next barrel's cell, column and row drawn anew until it holds no stone or barrel;
BarrelCell choose_barrel_cell();
// a barrel put down on it at the whole second of the timer reading `clock`;
void lay_barrel(BarrelCell cell, double clock);
// the barrels more than 3 whole seconds old, column by column from the left, each at a clock
// reading of its own, taken off the grid and returned.
std::vector<BarrelCell> take_off_old_barrels(const std::function<double()>& read_clock);

// Puts one barrel on a random grass or mown cell, draws it, then expires the old ones.
void place_barrel();
// Removes every barrel whose whole-second age exceeds 3, column by column from the left.
void expire_barrels();
// Takes the barrel off cell (x, y) and repaints the cell's ground.
void remove_barrel(int x, int y);
// The barrel picture with its top rim centred at (cx, cy).
void draw_barrel(double cx, double cy);
