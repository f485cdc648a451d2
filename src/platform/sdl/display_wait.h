// A wait for the window's X display that costs one system call: SDL's own wait for events pumps
// the display three times each time it wakes, too dear when a controller must be asked for its
// news once a tick.
#pragma once

#include <SDL.h>

// The socket of the window's X display; -1 for a display of another kind.
int display_socket(SDL_Window* window);
// Until the display has something to read or timeout_ms have passed (for ever when negative);
// false when it has nothing.
bool wait_for_display(int socket, int timeout_ms);
