// The sound keys: F9 turns the sound off and on, F7 and F8 the volume down and up by a tenth
// (which turns the sound on).
#pragma once

#include <SDL.h>

#include <string>

#include "platform/sdl/window_settings.h"

bool is_sound_key(SDL_Keycode key);
// Changes the sound and the volume of *settings by the key; what the title tells of it.
std::string change_sound(SDL_Keycode key, WindowSettings* settings);
