// The four events that cost a mower, and the message box they share with the game-over message.
#pragma once

#include "services/phase.h"

// Text row and column of the 24-character message line inside the event box.
constexpr int EVENT_ROW = 16;
constexpr int EVENT_COLUMN = 33;

// Each shows its box, icon and message, takes a mower, waits for a key and returns LEVEL_START.
Phase strawberry_event();
Phase stone_event();
Phase fuel_out_event();
Phase breakdown_event();
// The event message box in the middle of the field, without icon or message.
void show_event_box();
// The message line of the event box (its Russian text, shown in the chosen language), printed
// in the current text colour.
void print_event_message(const char* russian_message);
// The mower facing left as the box's icon; the mower's position is given up for it.
void draw_mower_icon();
