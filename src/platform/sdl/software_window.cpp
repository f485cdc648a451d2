/*
 * Scales a picture of palette indices into the window's surface and sends the result to the
 * display. Both drawing functions take their column and row axes from one shared cache, rebuilt
 * when the picture's size or fit changes. Each call asks SDL for the surface anew, because a
 * resize makes an earlier one invalid. A partial update writes only the pixels its parts reach, so
 * the rest of the surface must already hold the picture at the same fit.
 */
#include "platform/sdl/software_window.h"

#include "platform/sdl/picture_scaling.h"

// The axes of the last picture size and fit, kept while they hold.
struct Scaling {
    int width = 0, height = 0;
    PictureFit fit{};
    ScaledAxis columns, rows;
};

static Scaling scaling;

static const Scaling& scaling_for(int width, int height, const PictureFit& fit) {
    const PictureFit& kept = scaling.fit;
    // The fit's x and y are not compared: the axes count from the picture's corner and
    // picture_corner adds the position, so a picture that only moved keeps its axes.
    if (scaling.width != width || scaling.height != height || kept.width != fit.width || kept.height != fit.height ||
        kept.sharp_width != fit.sharp_width || kept.sharp_height != fit.sharp_height) {
        scaling = {width, height, fit, scale_axis(width, fit.sharp_width, fit.width),
                   scale_axis(height, fit.sharp_height, fit.height)};
    }
    return scaling;
}

// The surface's pixel at the picture's corner.
static uint32_t* picture_corner(SDL_Surface* surface, const PictureFit& fit) {
    // The pitch is in bytes, so the rows are added before the cast and x after it: with a pitch of
    // 2560, x 10 and y 2 give byte 5120 + 40.
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + fit.y * surface->pitch) + fit.x;
}

bool software_window_usable(SDL_Window* window) {
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface && (surface->format->format == SDL_PIXELFORMAT_ARGB8888 || surface->format->format == SDL_PIXELFORMAT_RGB888);
}

PictureFit software_window_fit(SDL_Window* window, int width, int height, bool square_pixels, bool whole_numbers) {
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    return fit_picture(width, height, surface ? surface->w : 0, surface ? surface->h : 0, square_pixels, whole_numbers);
}

void show_whole_picture(SDL_Window* window, const uint8_t* indices, int width, int height, const PictureFit& fit) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (width > 0 && fit.width > 0 && fit.height > 0) {
        const Scaling& scaled = scaling_for(width, height, fit);
        scale_picture(indices, width, scaled.columns, scaled.rows, 0, fit.width, 0, fit.height,
                      picture_corner(surface, fit), surface->pitch / 4);
    }
    SDL_UpdateWindowSurface(window);
}

void show_picture_parts(SDL_Window* window, const uint8_t* indices, int width, int height, const PictureFit& fit,
                        const std::vector<SDL_Rect>& parts) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || fit.width <= 0 || fit.height <= 0) return;
    const Scaling& scaled = scaling_for(width, height, fit);
    std::vector<SDL_Rect> reached;
    for (const SDL_Rect& part : parts) {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        reached_pixels(scaled.columns, part.x, part.x + part.w, &x0, &x1);
        reached_pixels(scaled.rows, part.y, part.y + part.h, &y0, &y1);
        if (x0 >= x1 || y0 >= y1) continue;
        scale_picture(indices, width, scaled.columns, scaled.rows, x0, x1, y0, y1, picture_corner(surface, fit),
                      surface->pitch / 4);
        // The ranges count from the picture's corner, while SDL wants window coordinates: with
        // fit.x 40, x0 10 and x1 30 become x 50, width 20.
        reached.push_back({fit.x + x0, fit.y + y0, x1 - x0, y1 - y0});
    }
    if (!reached.empty()) SDL_UpdateWindowSurfaceRects(window, reached.data(), static_cast<int>(reached.size()));
}
