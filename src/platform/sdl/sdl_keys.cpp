#include "platform/sdl/sdl_keys.h"

#include "platform/backend.h"

// With NumLock off the keypad's 8, 2, 4 and 6 are the arrows, as on the original keyboard; with
// it on they type their digits as text.
static std::string keypad_arrow(const SDL_Keysym& key) {
    if (key.mod & KMOD_NUM) return "";
    switch (key.scancode) {
        case SDL_SCANCODE_KP_8: return KEY_UP;
        case SDL_SCANCODE_KP_2: return KEY_DOWN;
        case SDL_SCANCODE_KP_4: return KEY_LEFT;
        case SDL_SCANCODE_KP_6: return KEY_RIGHT;
        default: return "";
    }
}

std::string key_without_text(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_UP: return KEY_UP;
        case SDLK_DOWN: return KEY_DOWN;
        case SDLK_LEFT: return KEY_LEFT;
        case SDLK_RIGHT: return KEY_RIGHT;
        case SDLK_RETURN: case SDLK_KP_ENTER: return KEY_ENTER;
        case SDLK_ESCAPE: return KEY_ESCAPE;
        case SDLK_BACKSPACE: return KEY_BACKSPACE;
        case SDLK_TAB: return KEY_TAB;
        case SDLK_PAUSE: return KEY_PAUSE;
        default:
            if (key.sym >= SDLK_F1 && key.sym <= SDLK_F6) return function_key(1 + (key.sym - SDLK_F1));
            if (key.sym == SDLK_F10) return function_key(10);
            return keypad_arrow(key);   // F7, F8, F9 (the sound), F11 and F12 belong to the window
    }
}
