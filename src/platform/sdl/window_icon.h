// The window's icon: the game's mower, as the desktop entry's icon shows it, drawn at build time
// by tools/make_icon into a table of palette indices.
#pragma once

#include <cstdint>

struct SDL_Window;   // so that tools/make_icon needs no SDL

constexpr int WINDOW_ICON_SIZE = 128;
extern const uint8_t WINDOW_ICON_PIXELS[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];

// Sets it, for taskbars and switchers that read the window's own icon.
void set_window_icon(SDL_Window* window);
