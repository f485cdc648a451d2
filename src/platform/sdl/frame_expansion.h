// The frame's palette indices expanded into 32-bit ARGB pixels for the window's texture, and
// where that picture lies in the window.
#pragma once

#include <cstddef>
#include <cstdint>

// count indices (the low four bits count) into count pixels 0xFFRRGGBB through the palette.
void expand_through_palette(const uint8_t* indices, uint32_t* pixels, size_t count);

// Where a picture of picture_width × picture_height lies in a window of window_width ×
// window_height, and how it is enlarged.
struct PictureFit {
    int x, y, width, height;          // the picture's place in the window, centred
    int sharp_width, sharp_height;    // the whole-number enlargement, by nearest neighbour, that
                                      // one smooth step takes to width × height; equal to them
                                      // when whole numbers reach that size
};
// Every screen fills the largest 4:3 frame that fits the window (with whole_numbers only whole
// multiples of 640 × 480, unless the window is smaller than that), the 320 × 200 and 640 × 400
// screens with pixels taller than wide, or with square_pixels at their own proportions between
// black bands. The whole-number step goes just beyond the picture's size in the window on each
// axis, and the smooth step takes it back: a linear filter that enlarges blends a pixel's edge
// over a whole pixel of what it enlarges, so that a row of the 640 × 400 page at scale 1 would
// reach three window rows; shrinking by less than half blends less than one window row.
PictureFit fit_picture(int picture_width, int picture_height, int window_width, int window_height,
                       bool square_pixels, bool whole_numbers);
