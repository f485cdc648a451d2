// The frame's palette indices expanded into 32-bit ARGB pixels for the window's texture.
#pragma once

#include <cstddef>
#include <cstdint>

// count indices (the low four bits count) into count pixels 0xFFRRGGBB through the palette.
void expand_through_palette(const uint8_t* indices, uint32_t* pixels, size_t count);
