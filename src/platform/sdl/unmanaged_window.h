// A window on an X display without a window manager: nobody answers SDL's request for full
// screen there, so the window would keep its size and place while SDL draws for the whole
// screen (a cropped, misplaced picture). It is then moved and sized by hand.
#pragma once

#include <SDL.h>

// Where no window manager runs, gives the X window the place and size SDL counts on: the
// display's bounds in full screen, its windowed ones otherwise. Nothing elsewhere.
void place_unmanaged_window(SDL_Window* window);
