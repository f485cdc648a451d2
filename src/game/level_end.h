// The two ways a game leaves the field in play: a passed field and the end of the mowers.
#pragma once

#include "services/phase.h"

constexpr int LAST_LEVEL = 3;

// Shows the passed-field box, adds the field's steps to the score and returns LEVEL_START for
// the next field, or RECORD_ENTRY after the last one.
Phase field_passed();
// Shows the game-over box over the last field and returns RECORD_TABLE.
Phase game_over();
