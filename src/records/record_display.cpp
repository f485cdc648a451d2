// The record table screen: window, title plate, column heads and bodies, the place numbers and
// the entries. The title and heads print in the colour left by the screen before.
#include "records/record_display.h"

#include <string>

#include "services/picture.h"
#include "records/record_file.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "services/texts.h"

struct TableText {
    int row, column;
    const char* text;   // Russian, UTF-8
};

// The window and its title plate.
static const PictureStep WINDOW[] = {
    FilledBox{163, 50, 500, 333, 8},
    Box{164, 51, 499, 332, 15},
    Box{165, 52, 498, 331, 0},
    FilledBox{206, 62, 449, 97, 0},
    Box{207, 63, 448, 96, 15},
};
static const TableText TITLE[] = {
    {5, 27, " Таблица 10-и лучших играков, "},
    {6, 27, " скосивших все 3 поля травы . "},
};
// Each head: a white frame with a black frame one pixel outside it.
static const PictureStep HEAD_FRAMES[] = {
    Box{175, 127, 232, 144, 15}, Box{174, 126, 233, 145, 0},
    Box{239, 127, 320, 144, 15}, Box{238, 126, 321, 145, 0},
    Box{327, 127, 488, 144, 15}, Box{326, 126, 489, 145, 0},
};
static const TableText HEADS[] = {
    {9, 23, " Место "},
    {9, 31, "   Имя    "},
    {9, 42, " Общее кол-во шагов "},
};
// The place column is left unfilled; the grey fill of the window reaches into it.
static const PictureStep COLUMN_BODIES[] = {
    Box{175, 159, 232, 320, 15}, Box{174, 158, 233, 321, 0},
    FilledBox{238, 158, 321, 321, 0},  Box{239, 159, 320, 320, 15},
    FilledBox{326, 158, 489, 321, 0},  Box{327, 159, 488, 320, 15},
    Paint{166, 53, 7, 0},
};
constexpr int FIRST_LIST_ROW = 11;
constexpr int PLACE_COLUMN = 23;
constexpr int NAME_COLUMN = 32;
constexpr int TOTAL_COLUMN = 50;

static void print_lines(const auto& texts) {
    for (const TableText& t : texts) {
        locate(t.row, t.column);
        print_text(shown_text(t.text));
        new_line();
    }
}

Phase show_record_table() {
    draw_picture(WINDOW, 0, 0);
    print_lines(TITLE);
    draw_picture(HEAD_FRAMES, 0, 0);
    print_lines(HEADS);
    draw_picture(COLUMN_BODIES, 0, 0);
    set_color(TABLE_COLOUR);
    for (int place = 1; place <= 9; ++place) {
        locate(FIRST_LIST_ROW + place - 1, PLACE_COLUMN);
        print_text("  ");
        print_number(place);
        print_text("  ");
    }
    locate(FIRST_LIST_ROW + 9, PLACE_COLUMN);
    print_text("  10   ");
    new_line();
    for (int place = 1; place <= RECORD_PLACES; ++place) {
        const RecordEntry& entry = record_table[place - 1];
        if (entry.record_steps >= EMPTY_TOTAL) break;   // the listing stops at the first empty place
        const int row = FIRST_LIST_ROW + place - 1;
        locate(row, NAME_COLUMN);
        print_text(entry.record_name);
        locate(row, TOTAL_COLUMN);
        print_number(entry.record_steps);
        new_line();
    }
    // Keys typed before the table was shown, such as one past the name's last letter, do not end
    // it: it stays until a key pressed once it is there.
    while (!inkey().empty()) {
    }
    wait_for_key();
    return Phase::MAIN_MENU;
}
