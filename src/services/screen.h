// Screen, text and drawing services: display modes 12, 7 and 0, the text grid, lines, boxes,
// ellipses, flood fill, images and the drawing command language. One frame buffer of palette indices.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

constexpr int SCREEN_MAX_WIDTH = FRAME_MAX_WIDTH;
constexpr int SCREEN_MAX_HEIGHT = FRAME_MAX_HEIGHT;

// What the display shows now. Mode 0 keeps its 25 × 80 cells as well, rendered into pixels
// through the 8×16 font (640 × 400), so it can be read back as text.
struct Screen {
    int mode = -1;          // -1 until the first set_screen_mode: the text screen of the system
    int width = 0;
    int height = 0;
    uint8_t pixels[SCREEN_MAX_WIDTH * SCREEN_MAX_HEIGHT] = {};
    uint8_t text_chars[TEXT_SCREEN_ROWS][TEXT_SCREEN_COLUMNS] = {};     // mode 0, and -1 before the first switch: CP866
    uint8_t text_colours[TEXT_SCREEN_ROWS][TEXT_SCREEN_COLUMNS] = {};   // text screens only
    bool changed = false;   // set by a drawing operation that changed a pixel; cleared when the frame is handed over
    Context context;        // set by the phases through set_showing and set_notice
};

extern Screen screen;

// The screen as the backend is given it.
inline Frame screen_frame() {
    return Frame{screen.width, screen.height, screen.pixels, screen.mode <= 0 ? screen.text_chars : nullptr,
                 screen.mode, screen.context};
}

// What the program shows now; a change is handed over with the next frame.
void set_showing(Showing showing);
void set_notice(std::string notice);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Switches mode 12, 7 or 0; false when the display cannot show it (the caller reports the
// display failure). Asking for the mode in force changes nothing.
bool set_screen_mode(int mode);
void cls();
// The colour of text; drawing operations always name their own.
void set_color(int foreground);
int current_color();
void locate(int row, int column);
int cursor_row();
int cursor_column();
void print_text(std::string_view cp866_text);
void print_number(double value);   // as format_number writes it
void new_line();

void draw_line(double x1, double y1, double x2, double y2, int colour);
void draw_line_to(double x2, double y2, int colour);   // from the last point
void draw_box(double x1, double y1, double x2, double y2, int colour);
void fill_box(double x1, double y1, double x2, double y2, int colour);
// Without start/end angles: a whole figure. aspect 1 is a circle.
void draw_circle(double x, double y, double radius, int colour);
void draw_circle(double x, double y, double radius, int colour, double aspect);
void draw_circle(double x, double y, double radius, int colour, double start, double end,
                 double aspect = 1.0);
void paint(double x, double y, int paint_colour, int border_colour);
void pset(double x, double y, int colour);
int point(double x, double y);   // -1 off the screen
Image get_image(double x1, double y1, double x2, double y2);
void put_image(double x, double y, const Image& image);
// Strokes without a C take the colour of the last drawing operation (a line, box, figure, pixel,
// or fill with its paint colour) or of the last C: 15 after a mode change, whatever set_color says.
void draw_macro(std::string_view commands);

int last_point_x();
int last_point_y();

// Ties to even, as every computed position becomes a pixel or an index.
int round_to_int(double value);
