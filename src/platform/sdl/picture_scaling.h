// The picture scaled into the window's own pixels, as the renderer would show it through
// fit_picture's two steps, for a window drawn in software: any part of it alone, so that only
// what changed is scaled and sent.
#pragma once

#include <cstdint>
#include <vector>

// One axis: for each window pixel the two picture pixels it blends and the second's weight in
// 256ths, the picture enlarged by whole numbers to sharp_size by nearest neighbour and then
// taken to shown_size by a linear filter (by nearest neighbour alone when sharp_size is
// shown_size).
struct ScaledAxis {
    std::vector<int> first, second, weight;
};
ScaledAxis scale_axis(int picture_size, int sharp_size, int shown_size);
// The window pixels [*begin, *end) of the axis that blend any of the picture pixels [from, to).
void reached_pixels(const ScaledAxis& axis, int from, int to, int* begin, int* end);
// Writes the window pixels [x0, x1) × [y0, y1) of the shown picture (counted from its corner)
// as 0xFFRRGGBB into target, whose rows are pitch pixels apart, starting at the corner's.
void scale_picture(const uint8_t* indices, int width, const ScaledAxis& columns, const ScaledAxis& rows, int x0,
                   int x1, int y0, int y1, uint32_t* target, int pitch);
