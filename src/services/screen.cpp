// Screen services: the screen record, the display modes, clearing, the foreground colour and the
// last point that relative drawing continues from. Every operation writes straight into the
// buffer and marks it changed where a pixel took a new colour; showing it is the backend's
// business. The text grid, lines, figures, fill, images and the drawing command language each
// have a file of their own.
#include "services/screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "services/screen_internal.h"

Screen screen;

// Mode -1 is the system's text screen before the first switch: its text is kept, nothing is drawn.
static constexpr ModeLayout LAYOUTS[] = {
    {-1, 0, 0, 25, 80, 16},
    {0, 640, 400, 25, 80, 16},
    {7, 320, 200, 25, 40, 8},
    {12, 640, 480, 30, 80, 16},
};

DrawingState drawing;

int round_to_int(double value) {
    return static_cast<int>(std::clamp(std::nearbyint(value), double(INT_MIN), double(INT_MAX)));
}

// Found from screen.mode each time, so a screen record reset to its start state is mode -1 again.
const ModeLayout& layout() {
    for (const ModeLayout& l : LAYOUTS)
        if (l.mode == screen.mode) return l;
    return LAYOUTS[0];
}

static void clear_screen() {
    std::memset(screen.pixels, 0, sizeof screen.pixels);
    std::memset(screen.text_chars, 0, sizeof screen.text_chars);
    std::memset(screen.text_colours, 0, sizeof screen.text_colours);
    home_text_cursor();
    set_last_point(screen.width / 2, screen.height / 2);
    screen.changed = true;
}

bool set_screen_mode(int mode) {
    if (mode == screen.mode) return true;   // the picture, colour, cursor and last point all stay
    const ModeLayout* found = std::find_if(std::begin(LAYOUTS), std::end(LAYOUTS),
                                           [mode](const ModeLayout& l) { return l.mode == mode; });
    if (found == std::end(LAYOUTS) || mode < 0) return false;
    screen.mode = mode;
    screen.width = found->width;
    screen.height = found->height;
    clear_screen();
    drawing.foreground = DEFAULT_FOREGROUND;
    drawing.pen_colour = DEFAULT_FOREGROUND;
    return true;
}

void cls() { clear_screen(); }

void set_showing(Showing showing) {
    if (showing == screen.context.showing) return;
    screen.context.showing = showing;
    screen.changed = true;
}

void set_notice(std::string notice) {
    if (notice == screen.context.notice) return;
    screen.context.notice = std::move(notice);
    screen.changed = true;
}

void set_color(int colour) { drawing.foreground = colour_index(colour); }
int current_color() { return drawing.foreground; }

int last_point_x() { return drawing.last_x; }
int last_point_y() { return drawing.last_y; }
