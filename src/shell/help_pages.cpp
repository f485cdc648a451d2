// The help pages: their fixed texts, row by row in white and light cyan, and the key waits.
// Each row is one or more print_text portions followed by one new_line.
#include "shell/help_pages.h"

#include <string>
#include <vector>

#include "services/fatal_failure.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "services/texts.h"

using HelpRow = std::vector<std::string>;

// One page as two runs of rows, split where the colour changes, so show_page switches colour once
// between them. The runs follow each other on the screen: a row added to white_rows moves the cyan
// ones, and with them the key prompt, down by one.
struct HelpPage {
    std::vector<HelpRow> white_rows;   // from row 1
    std::vector<HelpRow> cyan_rows;    // right after them
};

// The second argument asks for blanks after the text, which brings short rows to the width of
// their neighbours: "косилки." has 8 characters and asks for 71, "ними." has 5 and asks for 74,
// both making 79.
static std::string text(const char* utf8, int trailing_blanks = 0) { return shown_text(utf8, trailing_blanks); }

static std::string prompt() { return text("Нажмите любую клавишу для продолжения"); }

// The pages are made when shown, in the chosen language. Row 4 prints the code 26 arrow on its
// own, between the two other portions; rows 10 and 13 end with an empty portion.
static HelpPage page_1() {
    // 20 white rows and 3 cyan ones put the prompt on row 23 of the 25.
    return {
        {
            {std::string(30, ' ') + text("Клавиши управления:")},
            {""},
            {text("             [ ↑ ] ─ Вверх          [ Esc ] ─ Выход в главное меню")},
            {text("       [ ← ] [ ↓ ] [ "), text("→"), text(" ]            [Pause] ─ Пауза", 15)},
            {text("         │     │     │", 44)},
            {text("       Влево  Вниз Вправо", 41)},
            {std::string(66, ' ')},
            {text("     Цель игры:  скосить косилкой 3 поля травы, сделав при этом как можно мень-")},
            {text("шее общее количество шагов.  (В верхней части экрана пишется количество шагов, ")},
            {text("сделанных косилкой на данном поле)."), ""},
            {text("     На поле находятся камни,  которые необходимо объезжать. Наехав косилкой на")},
            {text("камень Вы лишаетесь одной косилки (всего дано четыре; количество оставшихся пи-")},
            {text("шется в верхней части экрана)."), ""},
            {text("     По краям поля растет клубника.  Скосив клубничку, Вы также лишаетесь одной")},
            {text("косилки.", 71)},
            {text("     По мере кошения расходуется бензин (количество оставшегося бензина пишется")},
            {text("в верхней  части  экрана.  Изначально дается 100 литров бензина).  Если косилка")},
            {text("движется по скошенному, то расход бензина увеличивается в два раза.", 12)},
            {text("     Пополнять запас бензина следует,  собирая бочки,  постоянно появляющиеся и")},
            {text("исчезающие на поле.")},
        },
        {{""}, {""}, {prompt()}},
    };
}

static HelpPage page_2() {
    // Four empty rows push the text down to row 5; 17 white rows and 5 cyan ones put the prompt on
    // row 22.
    return {
        {
            {""},
            {""},
            {""},
            {""},
            {text("     В каждой бочке по 100 литров бензина. Скосив первое поле, Вы переходите на")},
            {text("второе; скорость движения косилки увеличивается и теперь в бочках по 75  литров")},
            {text("бензина. Условия игры остаются прежними.", 39)},
            {text("     Скосив второе поле,  Вы переходите к третьему.  Скорость движения  косилки")},
            {text("опять увеличивается и теперь в бочках по 50 литров. Условия игры остаются преж-")},
            {text("ними.", 74)},
            {text("     На каждом поле косилка может делать не более 1500 шагов,  в противном слу-")},
            {text("чае она ломается и Вы лишаетесь одной косилки.", 33)},
            {text("     Если Вы  скосили  все 3 поля травы,  то появиться таблица лучших десятерых")},
            {text("играков. Здесь Вы должны вписать свое имя (не более 8 символов). Если Вы хотите")},
            {text("удалить предыдущий символ,  то используйте клавишу '◄─Backspace'. Для подтверж-")},
            {text("дения своего имени нажмите клавишу '◄─┘Enter'.", 33)},
            {std::string(79, ' ')},
        },
        {{std::string(32, ' ') + text("Желаю удачи !!!")}, {""}, {""}, {""}, {prompt()}},
    };
}

// Sets neither colour nor position: the rows start at the cursor, in the colour the caller has
// set.
static void print_rows(const std::vector<HelpRow>& rows) {
    for (const HelpRow& row : rows) {
        // The portions of a row join without a gap, as the row is left only by the new_line after
        // them.
        for (const std::string& portion : row) print_text(portion);
        new_line();
    }
}

static void show_page(const HelpPage& page) {
    print_rows(page.white_rows);
    set_color(11);
    print_rows(page.cyan_rows);
    // Back to white for the next page, since print_rows sets no colour; go_to_main_menu sets none
    // before its item texts either.
    set_color(15);
    wait_for_key();
}

Phase show_help_pages() {
    require_screen_mode(0);
    set_color(15);
    show_page(page_1());
    // Page 2 counts its rows from the top as well: below the 23 rows of page 1, its 22 would run
    // past the end of the screen.
    cls();
    show_page(page_2());
    // Waits until the second key has come, because leaving the text mode earlier would take the
    // page away unread.
    require_screen_mode(12);
    return Phase::MAIN_MENU;
}
