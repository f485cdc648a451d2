// The main menu: the grey panel with its three framed items and the light cyan mark.
#pragma once

#include "services/phase.h"

constexpr int MENU_ITEMS = 3;
constexpr int MARK_COLOUR = 11;

// Draws the menu afresh with item 1 selected and runs it: NEW_GAME for item 1, HELP_PAGES for
// item 2, END for item 3 or Escape.
Phase go_to_main_menu();
