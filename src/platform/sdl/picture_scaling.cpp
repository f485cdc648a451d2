/*
 * Scales a palette picture in two stages: scale_axis works out which picture pixels each window
 * pixel blends along one axis, and scale_picture combines a column and a row table to draw a
 * rectangle. reached_pixels goes the other way, from picture pixels to the window pixels that show
 * them. The tables depend on sizes alone, so they can be reused while those stay the same.
 */
#include "platform/sdl/picture_scaling.h"

#include <algorithm>
#include <cmath>

#include "common/palette.h"

// sharp_size must be a whole multiple of picture_size, at least once it. For sizes 2, 4 and 3, the
// middle window pixel lies at 1.5 on the enlarged picture and blends picture pixels 0 and 1 with
// weight 128.
ScaledAxis scale_axis(int picture_size, int sharp_size, int shown_size) {
    ScaledAxis axis;
    const int enlargement = sharp_size / picture_size;
    for (int pixel = 0; pixel < shown_size; ++pixel) {
        // The window pixel's middle, on the enlarged picture; the filter blends its two
        // neighbouring pixels there.
        const double middle = std::max(0.0, (pixel + 0.5) * sharp_size / shown_size - 0.5);
        const int left = std::min(static_cast<int>(middle), sharp_size - 1);
        const int right = std::min(left + 1, sharp_size - 1);
        const bool nearest = sharp_size == shown_size;
        axis.first.push_back((nearest ? pixel : left) / enlargement);
        axis.second.push_back((nearest ? pixel : right) / enlargement);
        axis.weight.push_back(nearest ? 0 : static_cast<int>(std::lround((middle - left) * 256)));
    }
    return axis;
}

// Both scans rely on first and second never decreasing along the axis. With first 0, 0, 1 and
// second 0, 1, 1, picture pixels [1, 2) reach window pixels [1, 3).
void reached_pixels(const ScaledAxis& axis, int from, int to, int* begin, int* end) {
    const int size = static_cast<int>(axis.first.size());
    *begin = 0;
    while (*begin < size && axis.second[*begin] < from) ++*begin;
    *end = *begin;
    while (*end < size && axis.first[*end] < to) ++*end;
}

// a and b, 0xRRGGBB, blended: weight 256ths of b.
static uint32_t blend(uint32_t a, uint32_t b, int weight) {
    if (weight == 0 || a == b) return a;
    uint32_t blended = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int low = (a >> shift) & 0xFF, high = (b >> shift) & 0xFF;
        // The weights add up to 256, so the shift keeps a channel within a byte: 0 and 255 at
        // weight 128 give 127.
        blended |= static_cast<uint32_t>((low * (256 - weight) + high * weight) >> 8) << shift;
    }
    return blended;
}

void scale_picture(const uint8_t* indices, int width, const ScaledAxis& columns, const ScaledAxis& rows, int x0,
                   int x1, int y0, int y1, uint32_t* target, int pitch) {
    for (int y = y0; y < y1; ++y) {
        const uint8_t* upper = indices + rows.first[y] * width;
        const uint8_t* lower = indices + rows.second[y] * width;
        uint32_t* out = target + y * pitch;
        for (int x = x0; x < x1; ++x) {
            const int left = columns.first[x], right = columns.second[x], weight = columns.weight[x];
            const uint32_t top = blend(PALETTE_RGB[upper[left] & 15], PALETTE_RGB[upper[right] & 15], weight);
            const uint32_t bottom = blend(PALETTE_RGB[lower[left] & 15], PALETTE_RGB[lower[right] & 15], weight);
            out[x] = 0xFF000000u | blend(top, bottom, rows.weight[y]);
        }
    }
}
