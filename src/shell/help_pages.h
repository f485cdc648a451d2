// The two help pages on the 80 × 25 text screen: the keys and the rules of the game.
#pragma once

#include "services/phase.h"

// Shows both pages, each until a key, then returns to mode 12 and hands back MAIN_MENU.
Phase show_help_pages();
