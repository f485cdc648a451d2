/*
 * Lets a caller sleep on the X connection's own socket: display_socket finds the descriptor that
 * wait_for_display polls.
 */
#include "platform/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

int display_socket(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in beforehand.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
    return ConnectionNumber(info.info.x11.display);
}

bool wait_for_display(int socket, int timeout_ms) {
    pollfd display{socket, POLLIN, 0};
    return poll(&display, 1, timeout_ms) != 0;
}
