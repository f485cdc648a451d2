// The title sequence shown once before the first menu: the credits card, the presentation card
// (both on the 320×200 screen, with the caption stretch) and the title picture on 640×480.
#pragma once

#include "services/phase.h"

// Runs the two cards and the title picture until a key is taken (and discarded); returns MAIN_MENU.
// A key during a card ends the sequence there, leaving the 320×200 screen for the menu to replace.
Phase show_title_screen();
// Redraws the dark grey caption of a card twice as tall in white, polling the keyboard after each
// source row; true when a key ended it.
bool stretch_caption();
