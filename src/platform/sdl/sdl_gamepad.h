// Game controllers through SDL's game-controller API: plugged in and out while the game runs,
// their D-pad, left stick and buttons handed over as pad buttons.
#pragma once

#include <SDL.h>

#include <optional>

#include "platform/backend.h"

// Starts SDL's game-controller subsystem; without it the game is played from the keyboard.
void open_gamepads();
void close_gamepads();
// Turns what the controllers did since the last call into events, and finds controllers
// plugged in meanwhile; true while any is open, when a wait for events must end in time to call
// it again.
bool update_gamepads();
// The button a controller event presses, or none; opens and closes controllers as they come
// and go.
std::optional<PadButton> gamepad_button(const SDL_Event& event);
