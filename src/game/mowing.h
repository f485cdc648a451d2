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

// Checks and charges the step off the mower's cell. Empty: the step goes on; otherwise an
// event or the passed field has run and this is the phase it leads to.
std::optional<Phase> account_step();
// Marks the cell being left as mown, paints it and refreshes the fuel figure (never below 0).
void mow_cell();
// Counts the step just made and refreshes the step figure.
void count_step();
