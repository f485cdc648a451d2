// The status panel: its texts at their columns and colours after a new game and after a loss,
// its frames and fills, and the in-place figures.
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/hazards.h"
#include "game/level_setup.h"
#include "game/status_panel.h"
#include "game_test_support.h"
#include "common/cp866.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "test_support.h"

namespace {

struct PanelText {
    int column;
    const char* utf8;
    int colour;
};

// Left to right. The fuel label's own last blank lies under the figure's leading blank.
void expect_panel(int mowers_figure) {
    const std::string mowers = " " + std::to_string(mowers_figure) + " ";
    const PanelText texts[] = {
        {4, " ОСТАЛОСЬ: ", 15}, {19, " Литров бензина:", 15}, {35, " 100 ", 11},
        {41, " Косилок:", 15},  {50, mowers.c_str(), 11},     {58, " Сделано шагов:", 15},
        {73, " 0 ", 11},
    };
    for (const PanelText& t : texts)
        EXPECT_TRUE(shows_text(PANEL_ROW, t.column, to_cp866(t.utf8), t.colour)) << "column " << t.column;
}

struct PanelPixel {
    int x, y, colour;
};

TEST(StatusPanel, AfterANewGameShowsFuelMowersAndStepsInTheirFields) {
    start_fresh_run();
    start_attempt(1);
    expect_panel(3);
    const PanelPixel pixels[] = {
        {1, 8, 15},    {2, 9, 8},     {3, 10, 7},    {438, 38, 15}, {437, 37, 8},  // left plate
        {23, 15, 15},  {22, 14, 8},   {143, 15, 15}, {142, 14, 8},                 // heading, fuel
        {319, 15, 15}, {318, 14, 8},  {140, 12, 7},  {316, 36, 7},                 // mowers, grey plate
        {445, 8, 15},  {446, 9, 8},   {447, 10, 7},  {636, 36, 7},                 // right plate
        {455, 15, 15}, {454, 14, 8},  {610, 20, 0},  {623, 31, 0},                 // steps field
        {440, 20, 0},                                                              // between the plates
    };
    for (const PanelPixel& p : pixels) EXPECT_EQ(point(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(current_color(), 15) << "the panel leaves the text colour at ink";
}

TEST(StatusPanel, AfterALossShowsTheNewMowerCountOnlyOnceTheLevelStartRedrawsIt) {
    start_fresh_run();
    start_attempt(1);
    put_mower(16, 9);
    push_keys({" "});
    ASSERT_EQ(stone_event(), Phase::LEVEL_START);
    EXPECT_TRUE(shows_text(PANEL_ROW, 50, " 3 ", 11)) << "during the message the old count stands";
    game_state.steps = 57;
    print_steps_figure();
    ASSERT_EQ(start_level(), Phase::PLAY);
    expect_panel(2);
}

TEST(StatusPanel, FiguresPrintInPlaceAndTheirTrailingBlankCoversAShorterFigure) {
    start_fresh_run();
    start_attempt(1);
    game_state.fuel = 100;
    print_fuel_figure();
    game_state.fuel = 99;
    print_fuel_figure();
    EXPECT_TRUE(shows_text(PANEL_ROW, FUEL_COLUMN, " 99  ", 11));
    game_state.steps = 9;
    print_steps_figure();
    game_state.steps = 10;
    print_steps_figure();
    EXPECT_TRUE(shows_text(PANEL_ROW, STEPS_COLUMN, " 10 ", 11));
    EXPECT_EQ(current_color(), 15);
}

}  // namespace
