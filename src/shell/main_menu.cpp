// The main menu: its frames, item texts and panel drawn in their order, and the key loop that
// moves the mark. The item texts take whatever text colour the previous screen left.
#include "shell/main_menu.h"

#include <string>

#include "services/fatal_failure.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "services/texts.h"

struct Rectangle {
    int x1, y1, x2, y2;
};

struct MenuItem {
    const char* text;   // Russian, UTF-8
    int row;
    Rectangle white_frame, dark_grey_frame, mark_frame;
};

static const MenuItem ITEMS[MENU_ITEMS] = {
    {"     Игра     ", 10, {263, 143, 376, 160}, {262, 142, 377, 161}, {255, 140, 384, 163}},
    {"  Информация  ", 12, {263, 175, 376, 192}, {262, 174, 377, 193}, {255, 172, 384, 195}},
    {" Выход в  DOS ", 14, {263, 207, 376, 224}, {262, 206, 377, 225}, {255, 204, 384, 227}},
};
constexpr int ITEM_COLUMN = 34;

static void draw_frame(const Rectangle& f, int colour) { draw_box(f.x1, f.y1, f.x2, f.y2, colour); }

// The selected item's mark first, then the other two in item order in the panel's grey, which
// wipes an earlier mark.
static void draw_mark(int menu_item) {
    draw_frame(ITEMS[menu_item - 1].mark_frame, MARK_COLOUR);
    for (int item = 1; item <= MENU_ITEMS; ++item)
        if (item != menu_item) draw_frame(ITEMS[item - 1].mark_frame, 7);
}

// The keys move the mark until an item is chosen, or Escape leaves.
static Phase choose_item() {
    int menu_item = 1;
    while (true) {
        const std::string key = inkey();
        draw_mark(menu_item);
        if (key == KEY_UP) menu_item = menu_item == 1 ? 3 : menu_item - 1;
        if (key == KEY_DOWN) menu_item = menu_item == 3 ? 1 : menu_item + 1;
        if (key == KEY_ENTER) {
            if (menu_item == 1) return Phase::NEW_GAME;
            if (menu_item == 2) return Phase::HELP_PAGES;
            return Phase::END;
        }
        if (key == KEY_ESCAPE) return Phase::END;
    }
}

Phase go_to_main_menu() {
    cls();
    require_screen_mode(12);
    for (const MenuItem& item : ITEMS) {
        draw_frame(item.white_frame, 15);
        draw_frame(item.dark_grey_frame, 8);
    }
    for (const MenuItem& item : ITEMS) {
        locate(item.row, ITEM_COLUMN);
        print_text(shown_text(item.text));
        new_line();
    }
    draw_box(200, 100, 438, 267, 15);
    draw_box(201, 101, 437, 266, 8);
    paint(202, 102, 7, 8);   // stops at the dark grey frames, so the items stay black
    set_showing(Showing::MAIN_MENU);
    const Phase next = choose_item();
    set_showing(Showing::NOTHING_SPECIAL);
    return next;
}
