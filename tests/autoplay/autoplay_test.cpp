// The autoplay's driver over the headless backend: the keys it types for each wait of the
// program, a whole field driven by its arrows alone, and a key from the keyboard that stops it.
#include "autoplay/autoplay.h"

#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/level_setup.h"
#include "game/mower.h"
#include "game/mowing.h"
#include "records/record_insertion.h"
#include "common/cp866.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "shell/program_flow.h"
#include "test_support.h"

class AutoplayDriver : public FreshRun {
protected:
    void TearDown() override { set_typist(nullptr); }
};

// The first key inkey returns, polling at most `seconds` of virtual time.
static std::string next_key(double seconds) {
    const double until = run_seconds() + seconds;
    std::string key;
    while (key.empty() && run_seconds() < until) key = inkey();
    return key;
}

TEST_F(AutoplayDriver, AnswersTheMenuTheBoxesAndTheNameLikeAPlayer) {
    current_phase = Phase::MAIN_MENU;
    start_autoplay();
    EXPECT_EQ(next_key(0.99), "") << "a moment to see the menu first";
    EXPECT_EQ(next_key(0.1), KEY_ENTER);

    current_phase = Phase::GAME_OVER;
    const double before = run_seconds();
    wait_for_key();
    EXPECT_NEAR(run_seconds() - before, 1.0, 0.06);

    current_phase = Phase::RECORD_ENTRY;
    ASSERT_TRUE(set_screen_mode(12));
    EXPECT_EQ(enter_name(), to_cp866("Автомат"));
    EXPECT_TRUE(autoplay_running());
}

TEST_F(AutoplayDriver, AKeyFromTheKeyboardHandsTheGameBack) {
    current_phase = Phase::MAIN_MENU;
    start_autoplay();
    headless_push_key("x");
    EXPECT_EQ(inkey(), "x");
    EXPECT_FALSE(autoplay_running());
    EXPECT_EQ(next_key(5), "") << "the menu waits for the player now";
}

// The level start lays out field 1; from then on the autoplay's arrows, read by the movement
// loop like a player's, mow it without a loss, and a key ends the passed-field box.
TEST_F(AutoplayDriver, DrivesTheMowerOverAWholeFieldByItsArrows) {
    ASSERT_TRUE(set_screen_mode(12));
    game_state.level = 1;
    game_state.mowers_left = 3;
    game_state.total_steps = 0;
    current_phase = Phase::LEVEL_START;
    ASSERT_EQ(start_level(), Phase::PLAY);
    const int cells_to_count = CELLS_TO_MOW - game_state.cells_done;
    current_phase = Phase::PLAY;
    start_autoplay();
    EXPECT_EQ(place_mower(), Phase::LEVEL_START);
    EXPECT_EQ(game_state.level, 2) << "the field is passed";
    EXPECT_EQ(game_state.mowers_left, 3);
    EXPECT_GE(game_state.total_steps, cells_to_count - 1);
    EXPECT_LE(game_state.total_steps, cells_to_count * 6 / 5);
}
