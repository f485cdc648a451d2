// The help pages read back from the text screen while each waits for its key: every row's text
// and colour, the arrow glyphs at their columns, and the way back to the menu.
#include "shell/help_pages.h"

#include <array>

#include "screen_probe.h"
#include "services/input_clock.h"
#include "test_support.h"

// Checks the two help pages against tables of the rows they should print. A page no longer stands
// on the screen once show_help_pages returns, so the fixture replaces backend.poll_input with a
// hook that copies the text screen each time a key is asked for in mode 0. run_pages queues one
// key per page and runs the pages. The tests then read the shared capture, and expect_page
// compares a captured page with its table cell by cell.
struct PageRow {
    int row;
    std::string text;   // UTF-8; the arrows as ↑ ← ↓ → ◄
    int colour;
};

// The count is of blanks to add, not a final width: size() of a UTF-8 string counts bytes, two for
// a Cyrillic letter, so a width could not be worked out from it here.
static std::string padded(std::string utf8, int blanks) { return utf8 + std::string(blanks, ' '); }

// Rows must stand in ascending order, because expect_page goes through them once from the top. A
// row left out is expected to be untouched, which differs from row 7, where 66 blanks are printed.
// In row 5 the 22 characters up to the last bar and 44 blanks also make 66.
static const std::vector<PageRow> PAGE_1 = {
    {1, std::string(30, ' ') + "Клавиши управления:", 15},
    {3, "             [ ↑ ] ─ Вверх          [ Esc ] ─ Выход в главное меню", 15},
    {4, "       [ ← ] [ ↓ ] [ → ]            [Pause] ─ Пауза               ", 15},
    {5, padded("         │     │     │", 44), 15},
    {6, padded("       Влево  Вниз Вправо", 41), 15},
    {7, std::string(66, ' '), 15},
    {8, "     Цель игры:  скосить косилкой 3 поля травы, сделав при этом как можно мень-", 15},
    {9, "шее общее количество шагов.  (В верхней части экрана пишется количество шагов, ", 15},
    {10, "сделанных косилкой на данном поле).", 15},
    {11, "     На поле находятся камни,  которые необходимо объезжать. Наехав косилкой на", 15},
    {12, "камень Вы лишаетесь одной косилки (всего дано четыре; количество оставшихся пи-", 15},
    {13, "шется в верхней части экрана).", 15},
    {14, "     По краям поля растет клубника.  Скосив клубничку, Вы также лишаетесь одной", 15},
    {15, padded("косилки.", 71), 15},
    {16, "     По мере кошения расходуется бензин (количество оставшегося бензина пишется", 15},
    {17, "в верхней  части  экрана.  Изначально дается 100 литров бензина).  Если косилка", 15},
    {18, padded("движется по скошенному, то расход бензина увеличивается в два раза.", 12), 15},
    {19, "     Пополнять запас бензина следует,  собирая бочки,  постоянно появляющиеся и", 15},
    {20, "исчезающие на поле.", 15},
    {23, "Нажмите любую клавишу для продолжения", 11},
};

// Rows 1 to 4 are absent although page 1 prints on three of them, so the comparison also proves
// that the first page was cleared away. In row 18 the 32 leading blanks are printed in colour 11
// like the text.
static const std::vector<PageRow> PAGE_2 = {
    {5, "     В каждой бочке по 100 литров бензина. Скосив первое поле, Вы переходите на", 15},
    {6, "второе; скорость движения косилки увеличивается и теперь в бочках по 75  литров", 15},
    {7, padded("бензина. Условия игры остаются прежними.", 39), 15},
    {8, "     Скосив второе поле,  Вы переходите к третьему.  Скорость движения  косилки", 15},
    {9, "опять увеличивается и теперь в бочках по 50 литров. Условия игры остаются преж-", 15},
    {10, padded("ними.", 74), 15},
    {11, "     На каждом поле косилка может делать не более 1500 шагов,  в противном слу-", 15},
    {12, padded("чае она ломается и Вы лишаетесь одной косилки.", 33), 15},
    {13, "     Если Вы  скосили  все 3 поля травы,  то появиться таблица лучших десятерых", 15},
    {14, "играков. Здесь Вы должны вписать свое имя (не более 8 символов). Если Вы хотите", 15},
    {15, "удалить предыдущий символ,  то используйте клавишу '◄─Backspace'. Для подтверж-", 15},
    {16, padded("дения своего имени нажмите клавишу '◄─┘Enter'.", 33), 15},
    {17, std::string(79, ' '), 15},
    {18, std::string(32, ' ') + "Желаю удачи !!!", 11},
    {22, "Нажмите любую клавишу для продолжения", 11},
};

// The text screen as it stands at each key wait, taken by the keyboard itself.
struct PageCapture {
    // Both vectors grow together, one entry per poll: rows holds the readable text, screens a full
    // copy with the raw codes and colours.
    std::vector<std::array<std::string, 25>> rows;
    std::vector<Screen> screens;
};
// Static because poll_input is a plain function pointer, so the hook cannot carry a fixture object
// with it.
static PageCapture capture;
static bool (*original_poll_input)(Input*);

// Copies before it polls, so the picture shows what the player sees while the page waits. Polls in
// graphics modes pass through without a copy.
static bool capture_then_poll(Input* input) {
    if (screen.mode == 0) {
        std::array<std::string, 25> rows;
        for (int row = 1; row <= 25; ++row) rows[row - 1] = text_row(row);
        capture.rows.push_back(rows);
        capture.screens.push_back(screen);
    }
    return original_poll_input(input);
}

class HelpPages : public FreshRun {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        end_runs_after(60);
        capture = {};
        // The real function has to be saved before the hook takes its place; in the other order
        // the hook would call itself without end.
        original_poll_input = backend.poll_input;
        backend.poll_input = capture_then_poll;
        ASSERT_TRUE(set_screen_mode(12));
        set_color(11);
    }

    // Runs the pages with one key for each, from mode 12 in light cyan.
    Phase run_pages() {
        // An arrow for the first page and a plain character for the second, so that both a
        // two-character and a one-character key are seen to end a page.
        push_keys({KEY_UP, "x"});
        const Phase next = show_help_pages();
        // An EXPECT, since GoogleTest's ASSERT macros cannot be used in a function that returns a
        // value. The tests therefore check the size again before they index the capture.
        EXPECT_EQ(capture.rows.size(), 2u) << "one poll per page";
        return next;
    }
};

// Each row holds exactly its text: printed blanks are code 32 in the row's colour, and the
// cells past the text's length were never printed (code 0).
static void expect_page(const std::array<std::string, 25>& rows, const Screen& shown,
                        const std::vector<PageRow>& expected) {
    // Index of the next expected row not yet met; it moves on only when its row number comes up,
    // and rows in between are compared with an empty text.
    size_t next = 0;
    for (int row = 1; row <= 25; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        std::string text;
        int colour = 15;
        if (next < expected.size() && expected[next].row == row) {
            text = expected[next].text;
            colour = expected[next].colour;
            ++next;
        }
        const std::string cp866 = to_cp866(text);
        // Padding is done in code page 866, where one byte is one column; text_row shows unprinted
        // cells as blanks, so this comparison alone cannot tell them from printed ones.
        EXPECT_EQ(rows[row - 1], from_cp866(cp866 + std::string(80 - cp866.size(), ' ')));
        const std::string cells(reinterpret_cast<const char*>(shown.text_chars[row - 1]), 80);
        EXPECT_EQ(cells, cp866 + std::string(80 - cp866.size(), '\0')) << "length " << cp866.size();
        for (size_t column = 0; column < cp866.size(); ++column)
            EXPECT_EQ(shown.text_colours[row - 1][column], colour) << "column " << column + 1;
    }
}

TEST_F(HelpPages, FirstPageRowByRow) {
    run_pages();
    ASSERT_GE(capture.rows.size(), 1u);
    expect_page(capture.rows[0], capture.screens[0], PAGE_1);
}

TEST_F(HelpPages, SecondPageRowByRow) {
    run_pages();
    ASSERT_GE(capture.rows.size(), 2u);
    expect_page(capture.rows[1], capture.screens[1], PAGE_2);
}

// The key chart: the arrow codes and the three bars stand in the columns above their names.
TEST_F(HelpPages, KeyChartCodesAndColumns) {
    run_pages();
    ASSERT_GE(capture.screens.size(), 2u);
    // The codes are written as numbers here, so this check does not lean on to_cp866, which the
    // page tables go through. Indexes count from 0: chars[2][15] is row 3, column 16.
    const auto& chars = capture.screens[0].text_chars;
    EXPECT_EQ(chars[2][15], 24);
    EXPECT_EQ(chars[3][9], 27);
    EXPECT_EQ(chars[3][15], 25);
    EXPECT_EQ(chars[3][21], 26);
    for (int column : {10, 16, 22}) EXPECT_EQ(chars[4][column - 1], 0xB3) << column;   // │
    const auto& page_2 = capture.screens[1].text_chars;
    EXPECT_EQ(page_2[14][52], 17);
    EXPECT_EQ(page_2[15][36], 17);
}

TEST_F(HelpPages, EndInWhiteOnGraphicsScreen) {
    EXPECT_EQ(run_pages(), Phase::MAIN_MENU);
    EXPECT_EQ(screen.mode, 12);
    // The fixture sets colour 11 and the last line of page 2 is printed in 11 too, so white cannot
    // be a leftover of either.
    EXPECT_EQ(current_color(), 15);
    EXPECT_TRUE(inkey().empty()) << "an arrow is one key: both its characters go with it";
}
