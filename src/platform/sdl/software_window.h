// A window that SDL would draw in software: its renderer scales the whole picture and sends the
// whole window to the display for every change. Instead the picture is scaled straight into the
// window's surface, as the renderer would show it, and only the part that changed is scaled and
// sent.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/frame_expansion.h"

// True when the window's surface takes the picture's pixels as they are (32 bits, 0x..RRGGBB).
bool software_window_usable(SDL_Window* window);
// Where the picture of width × height lies in the window now.
PictureFit software_window_fit(SDL_Window* window, int width, int height, bool square_pixels, bool whole_numbers);
// The whole window: the picture at fit, black around it.
void show_whole_picture(SDL_Window* window, const uint8_t* indices, int width, int height, const PictureFit& fit);
// The window pixels that the picture's parts reach (rectangles of picture pixels), scaled and sent.
void show_picture_parts(SDL_Window* window, const uint8_t* indices, int width, int height, const PictureFit& fit,
                        const std::vector<SDL_Rect>& parts);
