// The table screen: the ten best results in a window over the game screen.
#pragma once

#include "services/phase.h"

constexpr int TABLE_COLOUR = 11;

// Draws the window and lists record_table up to its first empty place, waits for a key and
// hands back MAIN_MENU.
Phase show_record_table();
