// Screen, text and drawing services: the frame buffer of palette indices, the text grid laid over
// it, the last point, and the drawing command language. Every operation writes straight into the
// buffer and marks it changed; showing it is the backend's business.
#include "services/screen.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "services/font_tables.h"

Screen screen;

struct ModeLayout {
    int mode;
    int width;
    int height;
    int rows;
    int columns;
    int cell_height;   // pixel rows of one text row; glyphs are 8 pixels wide
};

// Mode -1 is the system's text screen before the first switch: its text is kept, nothing is drawn.
static constexpr ModeLayout LAYOUTS[] = {
    {-1, 0, 0, 25, 80, 16},
    {0, 640, 400, 25, 80, 16},
    {7, 320, 200, 25, 40, 8},
    {12, 640, 480, 30, 80, 16},
};

static constexpr int DEFAULT_FOREGROUND = 15;
// Positions are held within ±COORD_LIMIT, so a wild coordinate can neither overflow the
// arithmetic nor make a line or a figure take long: only the visible part is ever walked.
static constexpr int COORD_LIMIT = 32767;
static constexpr double TWO_PI = 6.283185307179586;

static int foreground = DEFAULT_FOREGROUND;
static int text_row = 1;
static int text_column = 1;
static int last_x = 0;
static int last_y = 0;

int round_to_int(double value) {
    return static_cast<int>(std::clamp(std::nearbyint(value), double(INT_MIN), double(INT_MAX)));
}

static int clamp_coord(int value) { return std::clamp(value, -COORD_LIMIT, COORD_LIMIT); }
static int pixel_coord(double value) { return clamp_coord(round_to_int(value)); }
static uint8_t colour_index(int colour) { return static_cast<uint8_t>(colour & 15); }

static bool on_screen(int x, int y) { return x >= 0 && x < screen.width && y >= 0 && y < screen.height; }

static void plot(int x, int y, uint8_t colour) {
    if (on_screen(x, y)) screen.pixels[y * screen.width + x] = colour;
}

static void set_last_point(int x, int y) {
    last_x = x;
    last_y = y;
}

// Found from screen.mode each time, so a screen record reset to its start state is mode -1 again.
static const ModeLayout& layout() {
    for (const ModeLayout& l : LAYOUTS)
        if (l.mode == screen.mode) return l;
    return LAYOUTS[0];
}

// Modes -1 and 0 keep their characters, so the text can be read back.
static bool keeps_text_cells() { return layout().mode <= 0; }

static void clear_screen() {
    std::memset(screen.pixels, 0, sizeof screen.pixels);
    std::memset(screen.text_chars, 0, sizeof screen.text_chars);
    std::memset(screen.text_colours, 0, sizeof screen.text_colours);
    text_row = 1;
    text_column = 1;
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
    foreground = DEFAULT_FOREGROUND;
    return true;
}

void cls() { clear_screen(); }

void set_color(int colour) { foreground = colour_index(colour); }
int current_color() { return foreground; }

// The game never passes a position outside the grid; one is held at the nearest cell.
void locate(int row, int column) {
    text_row = std::clamp(row, 1, layout().rows);
    text_column = std::clamp(column, 1, layout().columns);
}

int cursor_row() { return text_row; }
int cursor_column() { return text_column; }

static void scroll_up() {
    size_t band = static_cast<size_t>(layout().cell_height) * screen.width;
    size_t size = static_cast<size_t>(screen.height) * screen.width;
    std::memmove(screen.pixels, screen.pixels + band, size - band);
    std::memset(screen.pixels + size - band, 0, band);
    if (keeps_text_cells()) {
        int last = layout().rows - 1;
        std::memmove(screen.text_chars[0], screen.text_chars[1], sizeof screen.text_chars[0] * last);
        std::memmove(screen.text_colours[0], screen.text_colours[1], sizeof screen.text_colours[0] * last);
        std::memset(screen.text_chars[last], 0, sizeof screen.text_chars[last]);
        std::memset(screen.text_colours[last], 0, sizeof screen.text_colours[last]);
    }
    screen.changed = true;
}

static void line_feed() {
    if (text_row < layout().rows) ++text_row;
    else scroll_up();
}

void new_line() {
    text_column = 1;
    line_feed();
}

// Opaque: the glyph's pixels take the foreground colour, the rest of the cell colour 0.
static void draw_glyph(unsigned char code) {
    if (keeps_text_cells()) {
        screen.text_chars[text_row - 1][text_column - 1] = code;
        screen.text_colours[text_row - 1][text_column - 1] = static_cast<uint8_t>(foreground);
    }
    int cell_height = layout().cell_height;
    int x0 = 8 * (text_column - 1);
    int y0 = cell_height * (text_row - 1);
    if (y0 + cell_height > screen.height) return;   // the system's text screen has no pixels
    const uint8_t* glyph = cell_height == 16 ? FONT_8X16[code] : FONT_8X8[code];
    for (int row = 0; row < cell_height; ++row) {
        uint8_t* pixel = screen.pixels + (y0 + row) * screen.width + x0;
        for (int bit = 0; bit < 8; ++bit)
            pixel[bit] = glyph[row] & (0x80 >> bit) ? static_cast<uint8_t>(foreground) : 0;
    }
    screen.changed = true;
}

static void print_char(unsigned char code) {
    switch (code) {
        case 7:   // the bell shows nothing
            return;
        case 9: {   // tab stops every 8 columns
            int stop = (text_column - 1) / 8 * 8 + 9;
            if (stop > layout().columns) new_line();
            else text_column = stop;
            return;
        }
        case 10: line_feed(); return;
        case 11: locate(1, 1); return;
        case 12: cls(); return;
        case 13: text_column = 1; return;
        case 28: locate(text_row, text_column + 1); return;
        case 29: locate(text_row, text_column - 1); return;
        case 30: locate(text_row - 1, text_column); return;
        case 31: locate(text_row + 1, text_column); return;
        default:
            draw_glyph(code);
            if (++text_column > layout().columns) new_line();
    }
}

void print_text(std::string_view cp866_text) {
    locate(text_row, text_column);   // a screen record reset from outside may have a smaller grid
    int length = static_cast<int>(cp866_text.size());
    if (text_column - 1 + length > layout().columns && length <= layout().columns) new_line();
    for (char c : cp866_text) print_char(static_cast<unsigned char>(c));
}

std::string format_number(double value) {
    if (value == 0) value = 0;   // no "-0"
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.7G", std::fabs(value));
    std::string text = digits;
    if (text.starts_with("0.")) text.erase(0, 1);
    return (value < 0 ? "-" : " ") + text + " ";
}

void print_number(double value) { print_text(format_number(value)); }

// Bresenham, both ends included.
static void line_pixels(int x1, int y1, int x2, int y2, uint8_t colour) {
    int dx = std::abs(x2 - x1), step_x = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), step_y = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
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
    screen.changed = true;
}

void draw_line(double x1, double y1, double x2, double y2, int colour) {
    set_last_point(pixel_coord(x1), pixel_coord(y1));
    draw_line_to(x2, y2, colour);
}

void draw_line_to(double x2, double y2, int colour) {
    int x = pixel_coord(x2), y = pixel_coord(y2);
    line_pixels(last_x, last_y, x, y, colour_index(colour));
    set_last_point(x, y);
}

void draw_box(double x1, double y1, double x2, double y2, int colour) {
    int left = pixel_coord(x1), top = pixel_coord(y1), right = pixel_coord(x2), bottom = pixel_coord(y2);
    uint8_t c = colour_index(colour);
    line_pixels(left, top, right, top, c);
    line_pixels(left, bottom, right, bottom, c);
    line_pixels(left, top, left, bottom, c);
    line_pixels(right, top, right, bottom, c);
    set_last_point(right, bottom);
}

void fill_box(double x1, double y1, double x2, double y2, int colour) {
    int ax = pixel_coord(x1), ay = pixel_coord(y1), bx = pixel_coord(x2), by = pixel_coord(y2);
    int left = std::max(std::min(ax, bx), 0), right = std::min(std::max(ax, bx), screen.width - 1);
    int top = std::max(std::min(ay, by), 0), bottom = std::min(std::max(ay, by), screen.height - 1);
    for (int y = top; left <= right && y <= bottom; ++y)
        std::memset(screen.pixels + y * screen.width + left, colour_index(colour), right - left + 1);
    set_last_point(bx, by);
    screen.changed = true;
}

// Counter-clockwise angle from `from` to `to`, in [0, 2π).
static double ccw_distance(double from, double to) {
    double d = std::fmod(to - from, TWO_PI);
    return d < 0 ? d + TWO_PI : d;
}

// The figure is the set of pixels lying strictly inside the ideal curve widened by half a pixel;
// its outline is every pixel of the set with a horizontal or vertical neighbour outside it. That
// outline is one pixel wide and closed against the 4-way flood fill however small the figure is.
// An arc keeps the outline pixels whose parametric angle lies between start and end.
static void draw_figure(double x, double y, double radius, int colour, double aspect, bool is_arc,
                        double start, double end) {
    int cx = pixel_coord(x), cy = pixel_coord(y);
    set_last_point(cx, cy);
    screen.changed = true;
    if (!(radius >= 0)) return;
    radius = std::min(radius, double(COORD_LIMIT));
    aspect = std::fabs(aspect);
    double reach_x = (aspect < 1 ? radius : radius / aspect) + 0.5;
    double reach_y = (aspect < 1 ? radius * aspect : radius) + 0.5;
    int rows = static_cast<int>(std::ceil(reach_y - 1e-9)) - 1;
    // Largest |dx| of the set in row dy; -1 for a row outside it.
    auto half_width = [&](int dy) {
        if (std::abs(dy) > rows) return -1;
        double f = 1 - (dy / reach_y) * (dy / reach_y);
        return std::max(static_cast<int>(std::ceil(reach_x * std::sqrt(std::max(f, 0.0)) - 1e-9)) - 1, 0);
    };

    bool line_from_start = start < 0, line_to_end = end < 0;
    start = std::fabs(start);
    end = std::fabs(end);
    // Half a pixel of slack keeps the end pixels of arcs whose angles come from 3.14 rather than π.
    double slack = 0.5 / std::max(reach_x, reach_y);
    double span = end - start;
    if (span < 0) span += TWO_PI;   // an arc whose end is below its start passes through 0
    bool whole = !is_arc || span + 2 * slack >= TWO_PI;
    auto in_arc = [&](int dx, int dy) {
        if (whole) return true;
        double angle = std::atan2(-dy / reach_y, dx / reach_x);   // the y axis points down
        return ccw_distance(start - slack, angle) <= span + 2 * slack;
    };

    uint8_t c = colour_index(colour);
    int first_row = std::max(-rows, -cy), last_row = std::min(rows, screen.height - 1 - cy);
    for (int dy = first_row; dy <= last_row; ++dy) {
        int outer = half_width(dy);
        int inner = std::min(half_width(dy - 1), half_width(dy + 1)) + 1;
        inner = std::min(inner, outer);
        uint8_t* row = screen.pixels + (cy + dy) * screen.width;
        for (int side : {1, -1}) {
            int from = cx + side * inner, to = cx + side * outer;
            if (from > to) std::swap(from, to);
            for (int px = std::max(from, 0); px <= std::min(to, screen.width - 1); ++px)
                if (in_arc(px - cx, dy)) row[px] = c;
        }
    }
    auto radius_line = [&](double angle) {
        line_pixels(cx, cy, cx + round_to_int((reach_x - 0.5) * std::cos(angle)),
                    cy - round_to_int((reach_y - 0.5) * std::sin(angle)), c);
    };
    if (is_arc && line_from_start) radius_line(start);
    if (is_arc && line_to_end) radius_line(end);
}

void draw_circle(double x, double y, double radius, int colour) {
    draw_figure(x, y, radius, colour, 1.0, false, 0, 0);
}

void draw_circle(double x, double y, double radius, int colour, double aspect) {
    draw_figure(x, y, radius, colour, aspect, false, 0, 0);
}

void draw_circle(double x, double y, double radius, int colour, double start, double end, double aspect) {
    draw_figure(x, y, radius, colour, aspect, true, start, end);
}

struct Span {
    int y, left, right;
    int parent_y, parent_left, parent_right;   // the span it was found from, already filled
};

// First x in [x, end) whose pixel is not `colour`, or end; eight pixels at a time.
static int skip_colour(const uint8_t* row, int x, int end, uint8_t colour) {
    const uint64_t pattern = 0x0101010101010101ull * colour;
    for (uint64_t word; x + 8 <= end; x += 8) {
        std::memcpy(&word, row + x, 8);
        if (word != pattern) break;
    }
    while (x < end && row[x] == colour) ++x;
    return x;
}

// Scanline fill. Each span of the region is found row by row and at once given the border colour,
// so the pixels already reached stop the search like the border does; the list of spans is both
// the work queue and the record from which the paint colour is finally laid.
void paint(double x, double y, int paint_colour, int border_colour) {
    int sx = pixel_coord(x), sy = pixel_coord(y);
    set_last_point(sx, sy);
    uint8_t border = colour_index(border_colour);
    if (!on_screen(sx, sy) || screen.pixels[sy * screen.width + sx] == border) return;
    const int width = screen.width;
    std::vector<Span> spans;
    auto take_span = [&](int x0, int y0, const Span& parent) {
        uint8_t* row = screen.pixels + y0 * width;
        int left = x0;
        while (left > 0 && row[left - 1] != border) --left;
        auto* stop = static_cast<uint8_t*>(std::memchr(row + x0, border, width - x0));
        int right = stop ? static_cast<int>(stop - row) - 1 : width - 1;
        std::memset(row + left, border, right - left + 1);
        spans.push_back({y0, left, right, parent.y, parent.left, parent.right});
    };
    // Every open run of row ny between from and to starts a span.
    auto take_runs = [&](int ny, int from, int to, const Span& parent) {
        const uint8_t* row = screen.pixels + ny * width;
        for (int nx = skip_colour(row, from, to + 1, border); nx <= to;) {
            take_span(nx, ny, parent);
            nx = skip_colour(row, spans.back().right + 1, to + 1, border);
        }
    };
    const Span no_parent{-2, 0, -1, 0, 0, 0};   // lies next to no row of the screen
    take_span(sx, sy, no_parent);
    for (size_t i = 0; i < spans.size(); ++i) {
        Span span = spans[i];
        for (int ny : {span.y - 1, span.y + 1}) {
            if (ny < 0 || ny >= screen.height) continue;
            if (ny != span.parent_y) {
                take_runs(ny, span.left, span.right, span);
            } else {   // the parent's own pixels need no second look
                take_runs(ny, span.left, span.parent_left - 1, span);
                take_runs(ny, span.parent_right + 1, span.right, span);
            }
        }
    }
    for (const Span& span : spans)
        std::memset(screen.pixels + span.y * width + span.left, colour_index(paint_colour),
                    span.right - span.left + 1);
    screen.changed = true;
}

void pset(double x, double y, int colour) {
    set_last_point(pixel_coord(x), pixel_coord(y));
    plot(last_x, last_y, colour_index(colour));
    screen.changed = true;
}

int point(double x, double y) {
    int px = pixel_coord(x), py = pixel_coord(y);
    return on_screen(px, py) ? screen.pixels[py * screen.width + px] : -1;
}

// The part of the rectangle that lies on the screen.
Image get_image(double x1, double y1, double x2, double y2) {
    int ax = pixel_coord(x1), ay = pixel_coord(y1), bx = pixel_coord(x2), by = pixel_coord(y2);
    int left = std::max(std::min(ax, bx), 0), right = std::min(std::max(ax, bx), screen.width - 1);
    int top = std::max(std::min(ay, by), 0), bottom = std::min(std::max(ay, by), screen.height - 1);
    Image image;
    if (left > right || top > bottom) return image;
    image.width = right - left + 1;
    image.height = bottom - top + 1;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int row = 0; row < image.height; ++row)
        std::memcpy(&image.pixels[static_cast<size_t>(row) * image.width],
                    screen.pixels + (top + row) * screen.width + left, image.width);
    return image;
}

void put_image(double x, double y, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height)
        return;
    int left = pixel_coord(x), top = pixel_coord(y);
    int from_x = std::max(0, -left), to_x = std::min(image.width, screen.width - left);
    for (int row = std::max(0, -top); row < std::min(image.height, screen.height - top); ++row) {
        if (from_x >= to_x) break;
        std::memcpy(screen.pixels + (top + row) * screen.width + left + from_x,
                    &image.pixels[static_cast<size_t>(row) * image.width + from_x], to_x - from_x);
    }
    screen.changed = true;
}

// A command that lacks its numbers, or a letter that is no command, is skipped.
void draw_macro(std::string_view commands) {
    size_t at = 0;
    uint8_t pen_colour = static_cast<uint8_t>(foreground);
    bool blank_move = false;
    auto skip_blanks = [&] {
        while (at < commands.size() && commands[at] == ' ') ++at;
    };
    auto read_number = [&](int& value) {
        skip_blanks();
        if (at >= commands.size() || commands[at] < '0' || commands[at] > '9') return false;
        value = 0;
        for (; at < commands.size() && commands[at] >= '0' && commands[at] <= '9'; ++at)
            value = std::min(value * 10 + (commands[at] - '0'), COORD_LIMIT);
        return true;
    };
    auto read_pair = [&](int& first, int& second) {
        if (!read_number(first)) return false;
        skip_blanks();
        if (at >= commands.size() || commands[at] != ',') return false;
        ++at;
        return read_number(second);
    };
    auto move_pen = [&](int x, int y) {
        x = clamp_coord(x);
        y = clamp_coord(y);
        if (!blank_move) line_pixels(last_x, last_y, x, y, pen_colour);
        set_last_point(x, y);
        blank_move = false;
    };
    // Steps of the eight direction letters, in the order U D L R E F G H.
    static constexpr int STEPS[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    static constexpr std::string_view DIRECTIONS = "UDLREFGH";
    int n, m;
    for (skip_blanks(); at < commands.size(); skip_blanks()) {
        char command = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[at++])));
        size_t direction = DIRECTIONS.find(command);
        if (direction != std::string_view::npos) {
            if (read_number(n)) move_pen(last_x + STEPS[direction][0] * n, last_y + STEPS[direction][1] * n);
        } else if (command == 'M') {
            if (read_pair(n, m)) move_pen(n, m);
        } else if (command == 'B') {
            blank_move = true;
        } else if (command == 'C') {
            if (read_number(n)) pen_colour = colour_index(n);
        } else if (command == 'P') {
            if (read_pair(n, m)) paint(last_x, last_y, n, m);
        }
    }
    screen.changed = true;
}

int last_point_x() { return last_x; }
int last_point_y() { return last_y; }
