// The code page 866 glyphs, made at build time from the console fonts: one byte per glyph row,
// the leftmost pixel in the highest bit.
#pragma once

#include <cstdint>

extern const uint8_t FONT_8X16[256][16];
extern const uint8_t FONT_8X8[256][8];
