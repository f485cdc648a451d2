// The mower: placing it and the movement loop.
#pragma once

#include <optional>

#include "game/game_state.h"
#include "services/phase.h"

constexpr int START_X = 320;
constexpr int START_Y = 220;

// Puts the mower on its start cell with a random facing and drives it until an event, Escape
// or a passed field decides the next phase.
Phase place_mower();
// The movement loop for the given first facing; returns the phase that ends the attempt.
Phase drive_mower(Facing facing);
// One due step: the edge ring test, account_step, mow_cell, the move, count_step. Empty while
// the mower runs on; otherwise the phase the attempt's end leads to.
std::optional<Phase> take_step(Facing facing);
