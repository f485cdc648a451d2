/*
 * Switches the window between full screen and its former rectangle, which the caller must keep in
 * *windowed between the two calls.
 */
#include "platform/sdl/full_screen.h"

#include "platform/sdl/unmanaged_window.h"

bool toggle_fullscreen(SDL_Window* window, SDL_Rect* windowed) {
    const bool fullscreen = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!fullscreen) {
        // Read before the switch, while the window still has its windowed place and size.
        SDL_GetWindowPosition(window, &windowed->x, &windowed->y);
        SDL_GetWindowSize(window, &windowed->w, &windowed->h);
    }
    SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (fullscreen) {
        SDL_SetWindowSize(window, windowed->w, windowed->h);
        SDL_SetWindowPosition(window, windowed->x, windowed->y);
    }
    place_unmanaged_window(window);
    return !fullscreen;
}
