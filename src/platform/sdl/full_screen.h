// The window in full screen and back (Alt+Enter or F11).
#pragma once

#include <SDL.h>

// Toggles full screen; *windowed keeps the window's place and size for the way back, which SDL
// alone does not restore where no window manager runs. True when the window is now full screen.
bool toggle_fullscreen(SDL_Window* window, SDL_Rect* windowed);
