// The text grid laid over the screen: the cursor, printing with its control codes, numbers and
// scrolling.
#include "services/screen.h"

#include <algorithm>
#include <cstring>

#include "services/font_tables.h"
#include "services/format_number.h"
#include "services/screen_internal.h"

static int text_row = 1;
static int text_column = 1;

void home_text_cursor() {
    text_row = 1;
    text_column = 1;
}

// Modes -1 and 0 keep their characters, so the text can be read back.
static bool keeps_text_cells() { return layout().mode <= 0; }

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
        uint8_t& character = screen.text_chars[text_row - 1][text_column - 1];
        uint8_t& colour = screen.text_colours[text_row - 1][text_column - 1];
        if (character != code || colour != drawing.foreground) screen.changed = true;
        character = code;
        colour = static_cast<uint8_t>(drawing.foreground);
    }
    int cell_height = layout().cell_height;
    int x0 = 8 * (text_column - 1);
    int y0 = cell_height * (text_row - 1);
    if (y0 + cell_height > screen.height) return;   // the system's text screen has no pixels
    const uint8_t* glyph = cell_height == 16 ? FONT_8X16[code] : FONT_8X8[code];
    for (int row = 0; row < cell_height; ++row) {
        uint8_t cells[8];
        for (int bit = 0; bit < 8; ++bit)
            cells[bit] = glyph[row] & (0x80 >> bit) ? static_cast<uint8_t>(drawing.foreground) : 0;
        // The row is compared once, so the same glyph printed again is no change.
        uint8_t* pixel = screen.pixels + (y0 + row) * screen.width + x0;
        if (std::memcmp(pixel, cells, sizeof cells) == 0) continue;
        std::memcpy(pixel, cells, sizeof cells);
        screen.changed = true;
    }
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

void print_number(double value) { print_text(format_number(value)); }
