// The main menu: where each key sequence leads, the mark, the pixels of its frames and panel,
// and the text colour it inherits.
#include "shell/main_menu.h"

#include "screen_probe.h"
#include "services/input_clock.h"
#include "shell/help_pages.h"
#include "test_support.h"

// Runs the main menu on keys queued beforehand and checks the phase it returns and the screen it
// leaves. The item texts, rows and mark positions below are shared by the tests: one parameterised
// group follows key sequences, another the inherited text colour, and the MainMenu tests read
// single pixels and the way back from the help pages. Keys must be queued before go_to_main_menu
// is called, since it returns only when one of them leaves the menu.
static const std::string ITEM_TEXTS[3] = {to_cp866("     Игра     "), to_cp866("  Информация  "),
                                          to_cp866(" Выход в  DOS ")};
// Text rows count from 1 and are 16 pixels high, so row 10 starts at y = 16 * 9 = 144.
constexpr int ITEM_ROWS[3] = {10, 12, 14};
// Four pixels above the top of the item's text: 144 - 4 = 140 for the first item.
constexpr int MARK_TOPS[3] = {140, 172, 204};

// The colour of each item's mark frame, read at its four corners and two edge midpoints.
static int mark_colour(int item) {
    // A mark is 24 pixels high: for item 1 it runs from y = 140 to 163, four pixels beyond the
    // text's 144 to 159 on both sides.
    const int top = MARK_TOPS[item - 1], bottom = top + 23;
    const int colour = point(255, top);
    // A frame of mixed colours gives -1, which equals neither a colour of the mark nor the panel's
    // grey, so a half-drawn or half-erased mark fails the comparison.
    for (auto [x, y] : {std::pair{384, top}, {255, bottom}, {384, bottom}, {320, top}, {255, top + 12}})
        if (point(x, y) != colour) return -1;
    return colour;
}

struct MenuCase {
    const char* name;
    // The last key has to be one that leaves the menu; the keys before it move the mark or are
    // ignored.
    std::vector<std::string> keys;
    Phase phase;
    int marked;   // the item whose mark shows at the end
};

class MenuKeys : public ::testing::TestWithParam<MenuCase> {
protected:
    void SetUp() override {
        start_fresh_run();
        end_runs_after(60);
    }
};

// Checking all three items, not just the marked one, shows that moving the mark also erased it
// from the item it left, back to the panel's grey 7.
TEST_P(MenuKeys, LeadToPhaseWithMark) {
    for (const std::string& key : GetParam().keys) headless_push_key(key);
    EXPECT_EQ(go_to_main_menu(), GetParam().phase);
    for (int item = 1; item <= 3; ++item)
        EXPECT_EQ(mark_colour(item), item == GetParam().marked ? MARK_COLOUR : 7) << "item " << item;
    // Arrow keys are two characters long, so this also catches a menu that takes only the first of
    // them.
    EXPECT_TRUE(inkey().empty()) << "the menu left a key behind";
}

// The mark starts on item 1. Going up it passes 3, 2 and 1, going down 2, 3 and 1, so three steps
// either way come back to the game item. Escape gives Phase::END from any item and leaves the mark
// where it was.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuKeys,
    ::testing::Values(MenuCase{"EscapeAtOnce", {KEY_ESCAPE}, Phase::END, 1},
                      MenuCase{"EnterAtOncePlays", {KEY_ENTER}, Phase::NEW_GAME, 1},
                      MenuCase{"DownEnterHelp", {KEY_DOWN, KEY_ENTER}, Phase::HELP_PAGES, 2},
                      MenuCase{"DownDownEnterExits", {KEY_DOWN, KEY_DOWN, KEY_ENTER}, Phase::END, 3},
                      MenuCase{"UpWrapsToExit", {KEY_UP, KEY_ENTER}, Phase::END, 3},
                      MenuCase{"UpUpHelp", {KEY_UP, KEY_UP, KEY_ENTER}, Phase::HELP_PAGES, 2},
                      MenuCase{"UpThriceBackToPlay", {KEY_UP, KEY_UP, KEY_UP, KEY_ENTER}, Phase::NEW_GAME, 1},
                      MenuCase{"DownWrapsToPlay", {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, Phase::NEW_GAME, 1},
                      MenuCase{"EscapeFromExitItem", {KEY_DOWN, KEY_DOWN, KEY_ESCAPE}, Phase::END, 3},
                      MenuCase{"EscapeFromHelpItem", {KEY_DOWN, KEY_ESCAPE}, Phase::END, 2},
                      MenuCase{"OtherKeysDoNothing",
                               {"a", KEY_LEFT, KEY_RIGHT, " ", KEY_BACKSPACE, KEY_PAUSE, KEY_ENTER},
                               Phase::NEW_GAME,
                               1}),
    name_field);

class MainMenu : public FreshRun {
protected:
    void SetUp() override {
        FreshRun::SetUp();
        end_runs_after(60);
    }
};

TEST_F(MainMenu, DrawsFramesPanelAndTexts) {
    headless_push_key(KEY_ESCAPE);
    go_to_main_menu();
    EXPECT_EQ(screen.mode, 12);
    for (int item = 0; item < 3; ++item) {
        // The 14 characters from column 34 cover x = 264 to 375, since 8 * 33 = 264. The white
        // frame is thus at x = 263 and 376, the dark grey one at 262 and 377.
        const int text_top = 16 * (ITEM_ROWS[item] - 1);
        SCOPED_TRACE(item + 1);
        // White frame one pixel outside the text cells, dark grey one further out.
        for (auto [x, y] : {std::pair{263, text_top - 1}, {376, text_top + 16}, {263, text_top + 16},
                            {376, text_top - 1}, {320, text_top - 1}, {263, text_top + 8}}) {
            EXPECT_EQ(point(x, y), 15) << x << "," << y;
        }
        for (auto [x, y] : {std::pair{262, text_top - 2}, {377, text_top + 17}, {320, text_top + 17},
                            {377, text_top + 8}}) {
            EXPECT_EQ(point(x, y), 8) << x << "," << y;
        }
        // Between the dark grey frame and the mark lies the panel's grey.
        EXPECT_EQ(point(258, text_top + 8), 7);
        // For the first item this is y = 141, the single line between the mark's top at 140 and
        // the dark grey frame's at 142.
        EXPECT_EQ(point(320, text_top - 3), 7);
        EXPECT_TRUE(text_shows(ITEM_ROWS[item], 34, ITEM_TEXTS[item], 15));
    }
    // The panel: white frame, dark grey frame, grey inside; black all round it.
    for (auto [x, y] : {std::pair{200, 100}, {438, 267}, {200, 267}, {438, 100}, {319, 100}})
        EXPECT_EQ(point(x, y), 15) << x << "," << y;
    for (auto [x, y] : {std::pair{201, 101}, {437, 266}, {201, 200}, {300, 266}})
        EXPECT_EQ(point(x, y), 8) << x << "," << y;
    for (auto [x, y] : {std::pair{202, 102}, {436, 265}, {320, 250}, {220, 150}})
        EXPECT_EQ(point(x, y), 7) << x << "," << y;
    // The first four points lie one pixel outside the white frame, which spans 200 to 438 across
    // and 100 to 267 down; a panel drawn one pixel too large would fail here.
    for (auto [x, y] : {std::pair{199, 100}, {439, 267}, {320, 99}, {320, 268}, {0, 0}, {639, 479}})
        EXPECT_EQ(point(x, y), 0) << x << "," << y;
}

// The menu sets no text colour: a colour left in mode 12 stays, a mode change makes it white.
struct InheritedColour {
    const char* name;
    int mode_before;
    int colour_before;
    // Differs from colour_before only where entering the menu changes the mode: from mode 0 a
    // colour of 11 becomes 15, while in mode 12 it stays 11.
    int item_colour;
};

class MenuTextColour : public ::testing::TestWithParam<InheritedColour> {
protected:
    void SetUp() override {
        start_fresh_run();
        end_runs_after(60);
    }
};

TEST_P(MenuTextColour, IsInherited) {
    ASSERT_TRUE(set_screen_mode(GetParam().mode_before));
    set_color(GetParam().colour_before);
    headless_push_key(KEY_ESCAPE);
    go_to_main_menu();
    for (int item = 0; item < 3; ++item)
        EXPECT_TRUE(text_shows(ITEM_ROWS[item], 34, ITEM_TEXTS[item], GetParam().item_colour)) << item + 1;
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuTextColour,
                         ::testing::Values(InheritedColour{"LightCyanAfterTable", 12, 11, 11},
                                           InheritedColour{"WhiteAfterPlay", 12, 15, 15},
                                           InheritedColour{"WhiteAfterHelpMode", 0, 11, 15}),
                         name_field);

TEST_F(MainMenu, HelpComesBackWithFirstItemMarked) {
    // The first two keys are for the menu, the next two end one help page each, and Escape is for
    // the second menu. A character left over from the arrow would reach that menu ahead of Escape.
    push_keys({KEY_DOWN, KEY_ENTER, "x", KEY_UP, KEY_ESCAPE});
    ASSERT_EQ(go_to_main_menu(), Phase::HELP_PAGES);
    ASSERT_EQ(show_help_pages(), Phase::MAIN_MENU);
    EXPECT_EQ(screen.mode, 12);
    EXPECT_EQ(go_to_main_menu(), Phase::END);
    // The first visit ended on item 2, so the choice is not remembered between visits.
    EXPECT_EQ(mark_colour(1), MARK_COLOUR);
    EXPECT_EQ(mark_colour(2), 7);
    EXPECT_TRUE(text_shows(ITEM_ROWS[0], 34, ITEM_TEXTS[0], 15));
}
