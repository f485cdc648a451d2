// The table screen: its window, heads and bodies, the place numbers, the listing that stops at
// the first empty place, the inherited colours of title and heads, and the key wait.
#include "records/record_display.h"

#include "screen_probe.h"
#include "records/record_file.h"
#include "services/input_clock.h"
#include "test_support.h"

static const std::string TITLE_1 = to_cp866(" Таблица 10-и лучших играков, ");
static const std::string TITLE_2 = to_cp866(" скосивших все 3 поля травы . ");
static const std::string HEAD_PLACE = to_cp866(" Место ");
static const std::string HEAD_NAME = to_cp866("   Имя    ");
static const std::string HEAD_TOTAL = to_cp866(" Общее кол-во шагов ");

// A player who presses "k" once the table waits for its key.
struct KeyOnceWaiting {
    static inline bool pressed = false;
    static inline void (*headless_idle)(double) = nullptr;
    static void idle(double next_tick_seconds) {
        headless_idle(next_tick_seconds);
        if (waiting_for_key() && !pressed) {
            pressed = true;
            headless_push_key("k");
        }
    }
};

class TableScreen : public FreshRun {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        end_runs_after(60);
        KeyOnceWaiting::headless_idle = backend.idle;
        backend.idle = KeyOnceWaiting::idle;
        ASSERT_TRUE(set_screen_mode(12));
        fill_box(0, 0, 639, 479, 2);   // the last field
        record_table = RecordTable{};
    }
    // Shows the table in the colour in force and takes the key that ends it.
    void show(int colour_before) {
        set_color(colour_before);
        KeyOnceWaiting::pressed = false;
        EXPECT_EQ(show_record_table(), Phase::MAIN_MENU);
        EXPECT_TRUE(KeyOnceWaiting::pressed);
        EXPECT_TRUE(inkey().empty()) << "the key was taken";
    }
};

// True when nothing but black lies in the name and total bodies on this list row.
static bool list_row_blank(int row) {
    for (int y = 16 * (row - 1); y < 16 * row; ++y) {
        for (int x = 240; x <= 319; ++x)
            if (point(x, y) != 0) return false;
        for (int x = 328; x <= 487; ++x)
            if (point(x, y) != 0) return false;
    }
    return true;
}

TEST_F(TableScreen, ListsUntilTheFirstEmptyPlace) {
    record_table[0] = {"ABC", 812};
    record_table[1] = {to_cp866("Ёжик"), 950};
    record_table[2] = {"Z", 4500};
    record_table[3] = {"EMPTY", EMPTY_TOTAL};
    record_table[4] = {"LATER", 100};   // below an empty place: never listed
    show(15);
    EXPECT_TRUE(text_shows(11, 32, "ABC", 11));
    EXPECT_TRUE(text_shows(11, 50, " 812 ", 11)) << "the total's digits begin at column 51";
    EXPECT_TRUE(text_shows(12, 32, to_cp866("Ёжик"), 11));
    EXPECT_TRUE(text_shows(12, 50, " 950 ", 11));
    EXPECT_TRUE(text_shows(13, 50, " 4500 ", 11));
    for (int row = 14; row <= 20; ++row) EXPECT_TRUE(list_row_blank(row)) << "row " << row;
}

TEST_F(TableScreen, PlaceNumbersAndPlaceTen) {
    show(15);
    for (int place = 1; place <= 9; ++place)
        EXPECT_TRUE(text_shows(10 + place, 23, "   " + std::to_string(place) + "   ", 11)) << place;
    EXPECT_TRUE(text_shows(20, 23, "  10   ", 11));
    for (int row = 11; row <= 20; ++row) EXPECT_TRUE(list_row_blank(row)) << "an empty table lists nothing";
}

// The title and heads take the colour in force: white after a lost game, light cyan after the
// name window. The numbers and entries are always light cyan.
TEST_F(TableScreen, TitleAndHeadsInheritTheColour) {
    record_table[0] = {"ABC", 812};
    for (int colour : {15, 11}) {
        SCOPED_TRACE(colour);
        show(colour);
        EXPECT_TRUE(text_shows(5, 27, TITLE_1, colour));
        EXPECT_TRUE(text_shows(6, 27, TITLE_2, colour));
        EXPECT_TRUE(text_shows(9, 23, HEAD_PLACE, colour));
        EXPECT_TRUE(text_shows(9, 31, HEAD_NAME, colour));
        EXPECT_TRUE(text_shows(9, 42, HEAD_TOTAL, colour));
        EXPECT_TRUE(text_shows(11, 32, "ABC", 11));
        EXPECT_EQ(current_color(), TABLE_COLOUR);
    }
}

TEST_F(TableScreen, WindowFramesAndFill) {
    show(15);
    const struct {
        int x, y, colour;
    } probes[] = {
        {163, 50, 8},   {500, 333, 8},  {162, 50, 2},   {501, 333, 2},                   // window ground
        {164, 51, 15},  {499, 332, 15}, {165, 52, 0},   {498, 331, 0},                   // its frames
        {166, 53, 7},   {497, 330, 7},  {200, 110, 7},  {180, 330, 7},                   // grey fill
        {206, 62, 0},   {207, 63, 15},  {448, 96, 15},  {449, 97, 0},                    // title plate
        {175, 127, 15}, {174, 126, 0},  {239, 127, 15}, {238, 126, 0}, {327, 127, 15},   // heads
        {326, 126, 0},  {489, 145, 0},  {488, 144, 15},
        {175, 159, 15}, {174, 158, 0},  {232, 320, 15}, {233, 321, 0},                   // place body
        {238, 158, 0},  {239, 159, 15}, {320, 320, 15}, {321, 321, 0},                   // name body
        {326, 158, 0},  {327, 159, 15}, {488, 320, 15}, {489, 321, 0},                   // total body
        {176, 300, 0},  {235, 200, 7},  {323, 200, 7},  {240, 300, 0},  {400, 300, 0},
    };
    for (const auto& p : probes) EXPECT_EQ(point(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// A name is printed whole; a total at column 50 covers what of it reaches that far.
TEST_F(TableScreen, LongNameRunsOutUnderTheTotal) {
    record_table[0] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1200};
    show(15);
    EXPECT_TRUE(text_shows(11, 32, "ABCDEFGHIJKLMNOPQR", 11));
    EXPECT_TRUE(text_shows(11, 50, " 1200 ", 11));
    EXPECT_TRUE(text_shows(11, 56, "YZ", 11)) << "the name's tail beyond the total stays";
}

// A key typed past a name's eighth letter, already waiting when the table appears, does not
// end it: the table stays for a key pressed once it is shown.
TEST_F(TableScreen, KeysWaitingBeforeItAppearAreDiscarded) {
    push_keys({"9", KEY_ENTER});
    show(11);
    EXPECT_TRUE(text_shows(5, 27, TITLE_1, 11)) << "the table was drawn";
}
