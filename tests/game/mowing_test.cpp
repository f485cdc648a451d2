// The step accounting in its order, the costs and the fuel cap, the figures after a step, the
// fuel that runs out one step later, completion, and a barrel dropped under the mower.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game_state.h"
#include "game/mower.h"
#include "game/mowing.h"
#include "game/status_panel.h"
#include "game_test_support.h"
#include "common/cp866.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "test_support.h"

namespace {

// A seed after which floor(20 × rnd()) is 5 (a barrel is due) or is not.
double seed_for_barrel_chance(bool barrel) {
    for (double seed = 1;; ++seed) {
        randomize(seed);
        if ((std::floor(BARREL_CHANCE * rnd()) == 5) == barrel) return seed;
    }
}

void no_barrel_this_step() { randomize(seed_for_barrel_chance(false)); }

// Field 1 laid out, then every inner cell given `code`, the mower on cell (16, 9).
void start_step_test(int mower_cell_code) {
    start_fresh_run();
    start_attempt(1);
    fill_field(CELL_MOWN);
    put_mower(16, 9);
    cell_code(16, 9) = mower_cell_code;
    delay(0.5);   // the start tune ends, so the tone log holds only what the step queues
}

struct OrderCase {
    const char* name;
    int steps;
    float fuel;
    int code;
    int cells_done;
    const char* message;   // the event's line in the box
};

class AccountStepOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(AccountStepOrder, TheFirstConditionTestedWins) {
    const OrderCase& c = GetParam();
    start_step_test(c.code);
    GameState& s = game_state;
    s.steps = c.steps;
    s.fuel = c.fuel;
    s.cells_done = c.cells_done;
    no_barrel_this_step();
    push_keys({" "});
    const std::optional<Phase> next = account_step();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, Phase::LEVEL_START);
    EXPECT_TRUE(shows_text(16, 33, to_cp866(c.message), 15));
    EXPECT_EQ(s.mowers_left, 2);
    EXPECT_EQ(s.steps, c.steps);
    EXPECT_EQ(cell_code(16, 9), c.code) << "the cell is not marked";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountStepOrder,
    ::testing::Values(
        OrderCase{"LimitBeforeFuelAndStone", 1500, 0, CELL_STONE, 100, " Ваша косилка сломалась "},
        OrderCase{"FuelBeforeStone", 1499, 0, CELL_STONE, 100, " У Вас кончился бензин! "},
        OrderCase{"NegativeFuel", 10, -1, CELL_GRASS, 100, " У Вас кончился бензин! "},
        OrderCase{"Stone", 1499, 1, CELL_STONE, 100, " Вы наехали на камень ! "},
        OrderCase{"BarrelDoesNotHelpAnEmptyTank", 10, 0, CELL_BARREL_ON_GRASS, 100, " У Вас кончился бензин! "},
        OrderCase{"LimitBeforeCompletion", 1500, 50, CELL_GRASS, 598, " Ваша косилка сломалась "}),
    name_field);

struct ChargeCase {
    const char* name;
    float fuel_before;
    int code;
    float fuel_after;    // after account_step
    int counted;         // cells_done added
    bool pickup_tune;
    const char* shown;   // the fuel figure after mow_cell
};

class Charging : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(Charging, LeavingACellCostsCountsAndShows) {
    const ChargeCase& c = GetParam();
    start_step_test(c.code);
    GameState& s = game_state;
    s.fuel = c.fuel_before;
    s.cells_done = 100;
    const size_t tones_before = tone_log().size();
    no_barrel_this_step();
    ASSERT_FALSE(account_step().has_value());
    EXPECT_EQ(s.fuel, c.fuel_after);
    EXPECT_EQ(s.cells_done, 100 + c.counted);
    mow_cell();
    EXPECT_EQ(cell_code(16, 9), CELL_MOWN);
    EXPECT_TRUE(shows_text(PANEL_ROW, FUEL_COLUMN, c.shown, 11));
    EXPECT_EQ(s.fuel, std::max(c.fuel_after, 0.0f));
    // The pick-up tune plays in the background, the click queued behind it; let them start.
    delay(1);
    const std::vector<HeadlessTone> log = tone_log();
    const std::vector<HeadlessTone> tones(log.begin() + tones_before, log.end());
    bool click = false, tune = false;
    for (const HeadlessTone& t : tones) {
        click |= t.frequency_hz == 250 && std::abs(t.duration_seconds - 0.5 / 18.2) < 1e-9;
        tune |= t.frequency_hz > 0 && t.frequency_hz != 250;
    }
    EXPECT_TRUE(click);
    EXPECT_EQ(tune, c.pickup_tune);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Charging,
    ::testing::Values(ChargeCase{"Grass", 100, CELL_GRASS, 99, 1, false, " 99 "},
                      ChargeCase{"Mown", 100, CELL_MOWN, 98, 0, false, " 98 "},
                      ChargeCase{"BarrelOnGrass", 100, CELL_BARREL_ON_GRASS, 200, 1, true, " 200 "},
                      ChargeCase{"BarrelOnMown", 100, CELL_BARREL_ON_MOWN, 200, 0, true, " 200 "},
                      ChargeCase{"LastLitreOnMown", 1, CELL_MOWN, -1, 0, false, " 0 "},
                      ChargeCase{"LastLitreOnGrass", 1, CELL_GRASS, 0, 1, false, " 0 "},
                      ChargeCase{"CapBeforeTheCost", 900, CELL_GRASS, 849, 1, false, " 849 "},
                      ChargeCase{"CapBeforeTheCostOnMown", 851, CELL_MOWN, 848, 0, false, " 848 "},
                      ChargeCase{"BarrelAboveTheCap", 800, CELL_BARREL_ON_MOWN, 900, 0, true, " 900 "}),
    name_field);

TEST(AccountStep, TheClickIsHalfATickAt250Hz) {
    start_step_test(CELL_GRASS);
    const size_t before = tone_log().size();
    no_barrel_this_step();
    ASSERT_FALSE(account_step().has_value());
    ASSERT_EQ(tone_log().size(), before + 1);
    EXPECT_EQ(tone_log().back().frequency_hz, 250);
    EXPECT_NEAR(tone_log().back().duration_seconds, 0.5 / 18.2, 1e-12);
}

TEST(AccountStep, CompletionEndsTheStepBeforeItIsMowedMovedCountedOrClicked) {
    start_step_test(CELL_GRASS);
    GameState& s = game_state;
    s.cells_done = 598;
    s.steps = 700;
    no_barrel_this_step();
    push_keys({" "});
    const size_t before = click_times().size();
    const std::optional<Phase> next = account_step();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(*next, Phase::LEVEL_START);
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.total_steps, 700) << "the completing step is not counted";
    EXPECT_EQ(cell_code(16, 9), CELL_GRASS);
    EXPECT_EQ(click_times().size(), before);
    EXPECT_EQ(s.mowers_left, 3);
}

TEST(AccountStep, ABarrelDroppedUnderTheMowerGivesNothing) {
    start_step_test(CELL_MOWN);
    // Every other cell where a barrel may lie holds a stone, so the new barrel must come here.
    for (int x = 3; x <= 27; ++x)
        for (int y = 2; y <= 20; ++y)
            if (x != 16 || y != 9) cell_code(x, y) = CELL_STONE;
    GameState& s = game_state;
    s.fuel = 100;
    randomize(seed_for_barrel_chance(true));
    ASSERT_FALSE(account_step().has_value());
    EXPECT_EQ(cell_code(16, 9), CELL_BARREL_ON_MOWN);
    EXPECT_EQ(s.fuel, 98);
    mow_cell();
    EXPECT_EQ(cell_code(16, 9), CELL_MOWN);
    EXPECT_EQ(s.fuel, 98);
    for (int dy = 0; dy <= 20; ++dy)
        for (int dx = 0; dx <= 20; ++dx) ASSERT_EQ(point(320 + dx, 220 + dy), 8) << dx << "," << dy;
}

TEST(CountStep, CountsAndShowsTheStep) {
    start_step_test(CELL_GRASS);
    game_state.steps = 1499;
    count_step();
    EXPECT_EQ(game_state.steps, 1500);
    EXPECT_TRUE(shows_text(PANEL_ROW, STEPS_COLUMN, " 1500 ", 11));
    EXPECT_EQ(current_color(), 15);
}

// Through the movement loop: the last litre goes on a mown cell, the mower still moves, 0 is
// shown, and the tank is found empty at the next due step, one cell further.
TEST(DriveMower, FuelBelowZeroIsShownAsZeroAndRunsOutOneStepLater) {
    start_scripted_run({std::to_string(29 / 18.2 + 1.5) + " key space", std::to_string(29 / 18.2 + 3) + " quit"});
    start_attempt(1);
    fill_field(CELL_MOWN);
    put_mower(20, 5);
    game_state.fuel = 1;
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::LEVEL_START);
    EXPECT_EQ(game_state.steps, 1);
    EXPECT_EQ(game_state.mower_x, column_to_pixel(19));
    EXPECT_TRUE(shows_text(PANEL_ROW, FUEL_COLUMN, " 0 ", 11));
    EXPECT_TRUE(shows_text(16, 33, to_cp866(" У Вас кончился бензин! "), 15));
    EXPECT_EQ(game_state.mowers_left, 2);
}

// After 1500 steps the next due step breaks the mower down, even on the last unmown cell.
TEST(DriveMower, TheStepLimitBreaksTheMowerDownAtTheNextDueStep) {
    start_scripted_run({std::to_string(29 / 18.2 + 1.5) + " key space", std::to_string(29 / 18.2 + 3) + " quit"});
    start_attempt(1);
    fill_field(CELL_MOWN);
    put_mower(20, 5);
    cell_code(19, 5) = CELL_GRASS;
    game_state.steps = 1499;
    game_state.cells_done = 598;
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::LEVEL_START);
    EXPECT_EQ(game_state.steps, 1500);
    EXPECT_TRUE(shows_text(PANEL_ROW, STEPS_COLUMN, " 1500 ", 11));
    EXPECT_TRUE(shows_text(16, 33, to_cp866(" Ваша косилка сломалась "), 15));
    EXPECT_EQ(game_state.level, 1);
}

}  // namespace
