// The keyboard's keys that bring no text, in inkey form. Printable keys come as text input
// instead, so none is delivered twice.
#pragma once

#include <SDL.h>

#include <string>

// The key's inkey form, or "" for a key the game does not see.
std::string key_without_text(const SDL_Keysym& key);
