/*
 * Expands the icon's palette indices into a temporary surface for SDL.
 */
#include "platform/sdl/window_icon.h"

#include <SDL.h>

#include "platform/sdl/frame_expansion.h"

void set_window_icon(SDL_Window* window) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    // Row by row, since the pitch may exceed a row's pixels.
    for (int y = 0; y < WINDOW_ICON_SIZE; ++y)
        expand_through_palette(WINDOW_ICON_PIXELS + y * WINDOW_ICON_SIZE,
                               reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch),
                               WINDOW_ICON_SIZE);
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so this one can go.
    SDL_FreeSurface(icon);
}
