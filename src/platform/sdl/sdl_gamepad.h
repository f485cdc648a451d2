// Game controllers through SDL's game-controller API: plugged in and out while the game runs,
// their D-pad, left stick and buttons typed as keys in inkey form.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/backend.h"

// Starts SDL's game-controller subsystem; without it the game is played from the keyboard.
void open_gamepads();
void close_gamepads();
// The key a controller event types on a picture showing `play`, or "" for none; opens and
// closes controllers as they come and go.
std::string gamepad_key(const SDL_Event& event, Play play);
