// What the parts of the screen services share: the mode layouts, the drawing state and the
// pixel helpers every drawing operation goes through. Only the screen service files include it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "services/screen.h"

struct ModeLayout {
    int mode;
    int width;
    int height;
    int rows;
    int columns;
    int cell_height;   // pixel rows of one text row; glyphs are 8 pixels wide
};

// Positions are held within ±COORD_LIMIT, so a wild coordinate can neither overflow the
// arithmetic nor make a line or a figure take long: only the visible part is ever walked.
constexpr int COORD_LIMIT = 32767;

// The colour of text and strokes after a mode change.
constexpr int DEFAULT_FOREGROUND = 15;

// What the drawing operations carry from one to the next; a mode change resets the colours.
struct DrawingState {
    int foreground = DEFAULT_FOREGROUND;   // the colour of text
    // The colour of the last drawing operation, or of a C of a command string: the colour a
    // string without C draws in.
    uint8_t pen_colour = DEFAULT_FOREGROUND;
    int last_x = 0;   // the last point, where draw_line_to and a command string go on from
    int last_y = 0;
};

extern DrawingState drawing;

// The layout of the mode in force.
const ModeLayout& layout();
// Cursor to row 1, column 1.
void home_text_cursor();
// Bresenham, both ends included.
void line_pixels(int x1, int y1, int x2, int y2, uint8_t colour);

inline int clamp_coord(int value) { return std::clamp(value, -COORD_LIMIT, COORD_LIMIT); }
inline int pixel_coord(double value) { return clamp_coord(round_to_int(value)); }
inline uint8_t colour_index(int colour) { return static_cast<uint8_t>(colour & 15); }

inline bool on_screen(int x, int y) { return x >= 0 && x < screen.width && y >= 0 && y < screen.height; }

// Writing a pixel its own colour again is no change: the game redraws marks on every pass.
inline void plot(int x, int y, uint8_t colour) {
    if (!on_screen(x, y)) return;
    uint8_t& pixel = screen.pixels[y * screen.width + x];
    if (pixel == colour) return;
    pixel = colour;
    screen.changed = true;
}

// count pixels from `pixels` on take `colour`; a change only where one had another.
inline void fill_pixels(uint8_t* pixels, size_t count, uint8_t colour) {
    if (!screen.changed) screen.changed = std::any_of(pixels, pixels + count, [colour](uint8_t p) { return p != colour; });
    std::fill(pixels, pixels + count, colour);
}

inline void set_last_point(int x, int y) {
    drawing.last_x = x;
    drawing.last_y = y;
}
