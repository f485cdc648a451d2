/*
 * Applies a sound key to the window's settings and words the outcome.
 */
#include "platform/sdl/sound_keys.h"

#include <algorithm>

constexpr int VOLUME_STEP = 10;

bool is_sound_key(SDL_Keycode key) { return key == SDLK_F7 || key == SDLK_F8 || key == SDLK_F9; }

std::string change_sound(SDL_Keycode key, WindowSettings* settings) {
    if (key == SDLK_F9) {
        settings->sound = !settings->sound;
    } else {
        // Any key but F9 and F8 lowers the volume, so ask is_sound_key first; F7 at 5 stops at 0.
        settings->volume = std::clamp(settings->volume + (key == SDLK_F8 ? VOLUME_STEP : -VOLUME_STEP), 0, MAX_VOLUME);
        settings->sound = true;
    }
    return settings->sound ? "volume " + std::to_string(settings->volume) + "%" : "sound off";
}
