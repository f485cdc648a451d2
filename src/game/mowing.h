// The settling of each mower step: limits, fuel, stones, costs, barrels, completion, and the
// mowing of the cell left behind with the fuel and step figures.
#pragma once

#include <optional>

#include "services/phase.h"

constexpr int STEP_LIMIT = 1500;
constexpr float FUEL_CAP = 850;
constexpr int CELLS_TO_MOW = 599;
constexpr int BARREL_CHANCE = 20;
constexpr int GRASS_COST_LITRES = 1;
constexpr int MOWN_COST_LITRES = 2;

// The litres the step off a cell of `code` costs: one off grass, two off mown grass, none off a
// barrel (which adds its litres) or a stone (which costs the mower).
int step_cost(int code);
// The tank once the step off a cell of `code` is charged, the field's rule alone: first cut to
// FUEL_CAP, then the step's cost off and a barrel's `barrel_litres` on.
float charge_step(float fuel, int code, int barrel_litres);
// Whether the step off a cell of `code` counts it done: unmown grass, with a barrel on it or not.
bool counts_when_left(int code);
// Checks and charges the step off the mower's cell. Empty: the step goes on; otherwise an
// event or the passed field has run and this is the phase it leads to.
std::optional<Phase> account_step();
// Marks the cell being left as mown, paints it and refreshes the fuel figure (never below 0).
void mow_cell();
// Counts the step just made and refreshes the step figure.
void count_step();
