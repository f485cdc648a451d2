// The level start: level table, random stones and their count, the lost game, the stamping, the
// strawberry ring and the step figure's blanking.
#include <gtest/gtest.h>

#include <cstring>

#include "game/game_state.h"
#include "game/level_setup.h"
#include "game/status_panel.h"
#include "game_test_support.h"
#include "services/screen.h"
#include "test_support.h"

namespace {

struct LevelCase {
    int level;
    int barrel_litres;
    float move_delay;
};

class LevelStart : public ::testing::TestWithParam<LevelCase> {};

// The cell shows the stone image: its pixels match the fixed stone's. The cell's edge pixels
// are left out, since the ring's strawberries overlap the outer cells of the field by one pixel.
bool shows_stone(int x, int y) {
    for (int dy = 1; dy < 19; ++dy)
        for (int dx = 1; dx < 19; ++dx)
            if (point(20 * x + dx, 20 * y + 40 + dy) != point(220 + dx, 200 + dy)) return false;
    return true;
}

TEST_P(LevelStart, SetsTheFieldFiguresAndPlacesTenStonesPerLevel) {
    const LevelCase& c = GetParam();
    // Several clock starts, so that different stones fall, some of them on shared cells.
    for (double clock : {43200.0, 1000.0, 70000.5}) {
        start_fresh_run(clock);
        start_attempt(c.level);
        const GameState& s = game_state;
        EXPECT_EQ(s.barrel_litres, c.barrel_litres);
        EXPECT_EQ(s.move_delay, c.move_delay);
        EXPECT_EQ(s.fuel, 100);
        EXPECT_EQ(s.steps, 0);
        EXPECT_EQ(s.ink, 15);
        EXPECT_EQ(s.cells_done, 10 * c.level) << "every placed stone counts, shared cells too";
        EXPECT_EQ(cell_code(FIXED_STONE_COLUMN, FIXED_STONE_ROW), CELL_STONE);
        int stones = 0;
        for (int x = 0; x <= 31; ++x)
            for (int y = 0; y < GRID_ROWS; ++y) {
                const int code = cell_code(x, y);
                ASSERT_TRUE(code == CELL_GRASS || code == CELL_STONE) << x << "," << y;
                if (code != CELL_STONE) continue;
                ++stones;
                EXPECT_FALSE(x == 0 || x == 31 || y == 0 || y == 21) << "stone on the ring at " << x << "," << y;
                if (y <= 20) {
                    EXPECT_TRUE(shows_stone(x, y)) << "stone not stamped at " << x << "," << y;
                }
            }
        EXPECT_LE(stones, 1 + 10 * c.level);
        EXPECT_GE(stones, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelStart,
                         ::testing::Values(LevelCase{1, 100, 1.0f / 4}, LevelCase{2, 75, 1.0f / 5},
                                           LevelCase{3, 50, 1.0f / 7}),
                         [](const auto& info) { return "Level" + number_name(info.param.level); });

struct StoneCase {
    int i;
    float c, r;
    int column, row;   // where it is stored; column -1: dropped beyond the grid
};

class PlaceStone : public ::testing::TestWithParam<StoneCase> {};

TEST_P(PlaceStone, ReplacesValuesUpToOneRoundsTiesToEvenAndCountsEveryStone) {
    const StoneCase& c = GetParam();
    start_fresh_run();
    fill_field(CELL_GRASS);
    game_state.cells_done = 0;
    place_stone(c.i, c.c, c.r);
    EXPECT_EQ(game_state.cells_done, 1);
    if (c.column < 0) {
        EXPECT_EQ(count_cells(CELL_STONE), 0);
    } else {
        EXPECT_EQ(count_cells(CELL_STONE), 1);
        EXPECT_EQ(cell_code(c.column, c.row), CELL_STONE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stones, PlaceStone,
    ::testing::Values(StoneCase{1, 1.0f, 5.0f, 3, 5},      // c exactly 1: column 3 × i
                      StoneCase{4, 1.2f, 5.0f, 1, 5},      // just above 1: kept, rounds to 1
                      StoneCase{7, 0.3f, 0.9f, 21, 14},    // both replaced
                      StoneCase{10, 1.0f, 19.6f, 30, 20},  // the last replaced column inside
                      StoneCase{3, 2.5f, 3.5f, 2, 4},      // ties go to the even number
                      StoneCase{5, 29.7f, 19.5f, 30, 20},
                      StoneCase{11, 6.0f, 1.0f, 6, 22},    // row 22: stored, never shown
                      StoneCase{11, 1.0f, 6.0f, -1, 0},    // column 33: beyond the grid
                      StoneCase{12, 6.0f, 0.5f, -1, 0},    // row 24: beyond the grid
                      StoneCase{30, 0.5f, 0.5f, -1, 0}),
    [](const auto& info) {
        const StoneCase& s = info.param;
        return "Stone" + number_name(s.i) + "_C" + number_name(s.c) + "_R" + number_name(s.r);
    });

TEST(PlaceStone, TwoStonesOnOneCellCountTwice) {
    start_fresh_run();
    fill_field(CELL_GRASS);
    game_state.cells_done = 0;
    place_stone(1, 5.2f, 6.4f);
    place_stone(2, 4.8f, 5.6f);
    EXPECT_EQ(game_state.cells_done, 2);
    EXPECT_EQ(count_cells(CELL_STONE), 1);
}

TEST(LevelStart, LostGameDrawsNothingAndResetsTheGrid) {
    start_fresh_run();
    start_attempt(2);
    game_state.steps = 321;
    print_steps_figure();
    cell_code(5, 5) = CELL_MOWN;
    cell_code(32, 3) = CELL_STONE;   // column 32 is no part of the reset
    game_state.mowers_left = -1;
    static uint8_t before[sizeof screen.pixels];
    std::memcpy(before, screen.pixels, sizeof before);
    EXPECT_EQ(start_level(), Phase::GAME_OVER);
    EXPECT_EQ(std::memcmp(before, screen.pixels, sizeof before), 0) << "the last field stays as it was left";
    EXPECT_TRUE(shows_text(PANEL_ROW, STEPS_COLUMN, " 321 ", FIGURE_COLOUR));
    EXPECT_EQ(cell_code(5, 5), CELL_GRASS);
    EXPECT_EQ(cell_code(FIXED_STONE_COLUMN, FIXED_STONE_ROW), CELL_STONE);
    EXPECT_EQ(cell_code(32, 3), CELL_STONE);
    EXPECT_EQ(count_cells(CELL_STONE), 2);
}

TEST(LevelStart, NewAttemptBlanksAnOldThreeDigitStepFigure) {
    start_fresh_run();
    start_attempt(1);
    game_state.steps = 999;
    print_steps_figure();
    game_state.mowers_left = 2;
    ASSERT_EQ(start_level(), Phase::PLAY);
    EXPECT_TRUE(shows_text(PANEL_ROW, STEPS_COLUMN, " 0    ", FIGURE_COLOUR));
}

TEST(LevelStart, DrawsTheRingAtX619AndY459) {
    start_fresh_run();
    start_attempt(1);
    // The dark grey heart of each strawberry's left berry, at (x0 + 5, y0 + 10).
    for (int y0 = 40; y0 <= 460; y0 += 20) {
        EXPECT_EQ(point(5, y0 + 10), 8) << "left column, y0 " << y0;
        EXPECT_EQ(point(624, y0 + 10), 8) << "right column, y0 " << y0;
    }
    for (int x0 = 20; x0 <= 600; x0 += 20) {
        EXPECT_EQ(point(x0 + 5, 50), 8) << "top row, x0 " << x0;
        EXPECT_EQ(point(x0 + 5, 469), 8) << "bottom row, x0 " << x0;
    }
}

TEST(LevelStart, PlaysTheStartTuneInTheBackgroundAndWaitsAboutOnePointSixSeconds) {
    start_fresh_run();
    start_attempt(1);
    const std::vector<HeadlessTone> tones = tone_log();
    ASSERT_FALSE(tones.empty());
    EXPECT_NEAR(tones.front().start_seconds, 0, 1e-9) << "the tune starts at once";
    EXPECT_NEAR(tones.front().frequency_hz, 1193180.0 / (18078 >> 1), 0.01) << "C in octave 1";
    EXPECT_NEAR(run_seconds(), 29 / 18.2, 0.01) << "1.6 s is 29 ticks";
}

}  // namespace
