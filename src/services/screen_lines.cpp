// Lines, boxes and single pixels.
#include "services/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "services/screen_internal.h"

// Draws lines, box outlines, filled boxes and single pixels, and reads pixels back. Coordinates
// are rounded and clamped by pixel_coord, then strokes go through line_pixels and plot, which
// drops what is off the screen, while fill_box clips first and fills whole rows. The drawing calls
// other than line_pixels leave their colour and end point in the shared drawing state, where
// draw_line_to and draw_macro pick them up.
void line_pixels(int x1, int y1, int x2, int y2, uint8_t colour) {
    int dx = std::abs(x2 - x1), step_x = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), step_y = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        // Both tests use this one value, so a step can be diagonal: (0,0) to (3,1) plots (0,0),
        // (1,0), (2,1), (3,1).
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y1 += step_y;
        }
    }
}

void draw_line(double x1, double y1, double x2, double y2, int colour) {
    // Has to come first, since draw_line_to starts from the last point.
    set_last_point(pixel_coord(x1), pixel_coord(y1));
    draw_line_to(x2, y2, colour);
}

void draw_line_to(double x2, double y2, int colour) {
    int x = pixel_coord(x2), y = pixel_coord(y2);
    drawing.pen_colour = colour_index(colour);
    line_pixels(drawing.last_x, drawing.last_y, x, y, drawing.pen_colour);
    set_last_point(x, y);
}

void draw_box(double x1, double y1, double x2, double y2, int colour) {
    int left = pixel_coord(x1), top = pixel_coord(y1), right = pixel_coord(x2), bottom = pixel_coord(y2);
    drawing.pen_colour = colour_index(colour);
    line_pixels(left, top, right, top, drawing.pen_colour);
    line_pixels(left, bottom, right, bottom, drawing.pen_colour);
    line_pixels(left, top, left, bottom, drawing.pen_colour);
    line_pixels(right, top, right, bottom, drawing.pen_colour);
    set_last_point(right, bottom);
}

void fill_box(double x1, double y1, double x2, double y2, int colour) {
    int ax = pixel_coord(x1), ay = pixel_coord(y1), bx = pixel_coord(x2), by = pixel_coord(y2);
    int left = std::max(std::min(ax, bx), 0), right = std::min(std::max(ax, bx), screen.width - 1);
    int top = std::max(std::min(ay, by), 0), bottom = std::min(std::max(ay, by), screen.height - 1);
    drawing.pen_colour = colour_index(colour);
    // The left <= right test keeps a negative count from reaching fill_pixels, where it would turn
    // into a huge size_t.
    for (int y = top; left <= right && y <= bottom; ++y)
        fill_pixels(screen.pixels + y * screen.width + left, right - left + 1, drawing.pen_colour);
    // The second corner as given, not the clipped and sorted one.
    set_last_point(bx, by);
}

void pset(double x, double y, int colour) {
    set_last_point(pixel_coord(x), pixel_coord(y));
    drawing.pen_colour = colour_index(colour);
    plot(drawing.last_x, drawing.last_y, drawing.pen_colour);
}

int point(double x, double y) {
    int px = pixel_coord(x), py = pixel_coord(y);
    // -1 cannot be mistaken for a colour, as pixels are unsigned.
    return on_screen(px, py) ? screen.pixels[py * screen.width + px] : -1;
}
