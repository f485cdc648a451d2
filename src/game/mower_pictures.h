// The mower's four pictures and where the message boxes draw it as their icon.
#pragma once

#include "game/game_state.h"

// The colour of a mown cell; every mower picture lies on a box of it.
constexpr int MOWN_COLOUR = 8;
// Where the message boxes draw the mower as their icon.
constexpr int ICON_X = 210;
constexpr int ICON_Y = 235;

// Draws the picture for the facing in the cell at (mower_x, mower_y).
void draw_mower(Facing facing);
