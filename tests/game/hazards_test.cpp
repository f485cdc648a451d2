// The four events: their box, icon, message, tune, the lost mower, the wipe of the ring cell,
// and the fourth loss that leads to the game-over box over the unchanged last field.
#include <gtest/gtest.h>

#include <cstring>

#include "game/game_state.h"
#include "game/hazards.h"
#include "game/level_end.h"
#include "game/level_setup.h"
#include "game/status_panel.h"
#include "game_test_support.h"
#include "common/cp866.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "test_support.h"

namespace {

struct Pixel {
    int x, y, colour;
};

// The event box outside its icon well and message line.
const Pixel EVENT_BOX_PIXELS[] = {
    {188, 208, 8}, {461, 282, 8}, {189, 209, 15}, {460, 281, 15}, {190, 210, 0}, {459, 280, 0},
    {191, 211, 7}, {458, 279, 7}, {245, 260, 7},  {199, 223, 0},  {241, 267, 0}, {200, 225, 15},
    {240, 265, 15}, {255, 239, 15}, {448, 256, 15}, {254, 238, 0}, {449, 257, 0}, {350, 230, 7},
};

void expect_event_box() {
    for (const Pixel& p : EVENT_BOX_PIXELS) EXPECT_EQ(point(p.x, p.y), p.colour) << p.x << "," << p.y;
}

struct EventCase {
    const char* name;
    Phase (*event)();
    const char* message;
    bool tune;
    Pixel icon;   // a pixel of its icon that the other icons do not share
};

class Event : public ::testing::TestWithParam<EventCase> {};

TEST_P(Event, ShowsItsBoxTakesAMowerWaitsForAKeyAndRestartsTheField) {
    const EventCase& c = GetParam();
    start_fresh_run();
    start_attempt(2);
    delay(0.5);   // the start tune is over
    put_mower(0, 5);   // on the ring, where the strawberry event finds it
    const size_t tones_before = tone_log().size();
    push_keys({KEY_LEFT});   // an extended key ends the wait as well
    EXPECT_EQ(c.event(), Phase::LEVEL_START);
    EXPECT_EQ(game_state.mowers_left, 2);
    EXPECT_EQ(game_state.level, 2);
    expect_event_box();
    EXPECT_TRUE(shows_text(EVENT_ROW, EVENT_COLUMN, to_cp866(c.message), 15));
    EXPECT_EQ(point(c.icon.x, c.icon.y), c.icon.colour);
    delay(1);
    EXPECT_EQ(tone_log().size() > tones_before, c.tune);
}

INSTANTIATE_TEST_SUITE_P(
    Events, Event,
    ::testing::Values(
        EventCase{"Strawberry", strawberry_event, " Вы скосили клубничку ! ", true, {215, 245, 8}},
        EventCase{"Stone", stone_event, " Вы наехали на камень ! ", true, {215, 240, 7}},
        EventCase{"FuelOut", fuel_out_event, " У Вас кончился бензин! ", true, {220, 251, 4}},
        EventCase{"Breakdown", breakdown_event, " Ваша косилка сломалась ", false, {225, 250, 7}}),
    name_field);

TEST(StoneEvent, TheIconIsAGreyStoneOnGreen) {
    start_fresh_run();
    start_attempt(1);
    put_mower(16, 9);
    push_keys({" "});
    stone_event();
    EXPECT_EQ(point(206, 231), 2);
    EXPECT_EQ(point(234, 259), 2);
    EXPECT_EQ(point(220, 245), 7);
}

TEST(StrawberryEvent, WipesTheMowerOffItsRingCellInDarkGrey) {
    start_fresh_run();
    start_attempt(1);
    put_mower(31, 4);
    push_keys({" "});
    strawberry_event();
    for (int dy = 0; dy <= 20; ++dy)
        for (int dx = 0; dx <= 20; ++dx) ASSERT_EQ(point(620 + dx, 120 + dy), dx == 20 ? -1 : 8);
    // The next level start draws a strawberry on that ground and leaves the ground as it is.
    ASSERT_EQ(start_level(), Phase::PLAY);
    EXPECT_EQ(point(620, 121), 8);
    EXPECT_EQ(point(622, 130), 12);
}

TEST(Event, AKeyTypedBeforeTheBoxEndsTheWaitAtOnce) {
    start_fresh_run();
    start_attempt(1);
    put_mower(16, 9);
    push_keys({"x"});
    const double before = run_seconds();
    breakdown_event();
    EXPECT_LT(run_seconds() - before, 0.01);
}

TEST(GameOver, TheFourthLossLeadsToTheGameOverBoxOverTheUnchangedField) {
    start_fresh_run();
    start_attempt(1);
    GameState& s = game_state;
    s.total_steps = 0;
    for (int loss = 1; loss <= 3; ++loss) {
        put_mower(16, 9);
        push_keys({" "});
        ASSERT_EQ(stone_event(), Phase::LEVEL_START);
        ASSERT_EQ(start_level(), Phase::PLAY) << "loss " << loss;
    }
    s.steps = 42;
    print_steps_figure();
    put_mower(16, 9);
    push_keys({" "});
    ASSERT_EQ(fuel_out_event(), Phase::LEVEL_START);
    EXPECT_EQ(s.mowers_left, -1);
    static uint8_t field[sizeof screen.pixels];
    std::memcpy(field, screen.pixels, sizeof field);
    ASSERT_EQ(start_level(), Phase::GAME_OVER);
    EXPECT_EQ(std::memcmp(field, screen.pixels, sizeof field), 0);
    push_keys({" "});
    EXPECT_EQ(game_over(), Phase::RECORD_TABLE);
    expect_event_box();
    EXPECT_TRUE(shows_text(EVENT_ROW, EVENT_COLUMN, to_cp866("  Кончились косилки !!! "), 15));
    EXPECT_EQ(point(225, 250), 7) << "the mower icon";
    EXPECT_TRUE(shows_text(PANEL_ROW, STEPS_COLUMN, " 42 ", 11)) << "the last field's figures stay";
    EXPECT_TRUE(shows_text(PANEL_ROW, 50, " 0 ", 11));
    EXPECT_EQ(s.mowers_left, -1);
    EXPECT_EQ(s.total_steps, 0);
    EXPECT_EQ(s.level, 1);
}

}  // namespace
