// The passed field: its box and message, the score over three fields, the hand-over to the
// records after the third; and the passed field reached through play.
#include <gtest/gtest.h>

#include <vector>

#include "game/game_state.h"
#include "game/level_end.h"
#include "game/mower.h"
#include "game_test_support.h"
#include "common/cp866.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "test_support.h"

namespace {

TEST(FieldPassed, ThreeFieldsOf700_650And800StepsMake2150) {
    start_fresh_run();
    start_attempt(1);
    GameState& s = game_state;
    const int field_steps[] = {700, 650, 800};
    const Phase next[] = {Phase::LEVEL_START, Phase::LEVEL_START, Phase::RECORD_ENTRY};
    for (int field = 1; field <= 3; ++field) {
        s.steps = field_steps[field - 1];
        push_keys({" "});
        EXPECT_EQ(field_passed(), next[field - 1]) << "field " << field;
        EXPECT_TRUE(shows_text(15, 30, to_cp866(" Вы прошли " + std::to_string(field) + " уровень "), 15));
        EXPECT_EQ(s.level, field + 1);
    }
    EXPECT_EQ(s.total_steps, 2150);
    EXPECT_EQ(s.field_steps, (std::vector<int>{700, 650, 800})) << "each field's steps are kept";
    EXPECT_EQ(s.mowers_left, 3);
}

TEST(FieldPassed, AFieldOf1499StepsAdds1499) {
    start_fresh_run();
    start_attempt(2);
    game_state.total_steps = 100;
    game_state.steps = 1499;
    push_keys({" "});
    EXPECT_EQ(field_passed(), Phase::LEVEL_START);
    EXPECT_EQ(game_state.total_steps, 1599);
    EXPECT_EQ(game_state.level, 3);
}

TEST(FieldPassed, DrawsItsGreyBoxWithTheMessageFramedAndPlaysItsTuneInTheBackground) {
    start_fresh_run();
    start_attempt(1);
    delay(0.5);
    const size_t tones_before = tone_log().size();
    push_keys({" "});
    const double before = run_seconds();
    field_passed();
    EXPECT_LT(run_seconds() - before, 0.01) << "the tune does not hold the game";
    struct Pixel {
        int x, y, colour;
    };
    const Pixel pixels[] = {
        {174, 179, 8}, {461, 282, 8}, {175, 180, 15}, {460, 281, 15}, {176, 181, 0}, {459, 280, 0},
        {177, 182, 7}, {458, 279, 7}, {231, 223, 15}, {400, 240, 15}, {230, 222, 0}, {401, 241, 0},
        {300, 260, 7}, {200, 230, 7},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(point(p.x, p.y), p.colour) << p.x << "," << p.y;
    delay(2);
    const std::vector<HeadlessTone> log = tone_log();
    const std::vector<HeadlessTone> tones(log.begin() + tones_before, log.end());
    ASSERT_GE(tones.size(), 1u);
    // T160 O1 > : the first note is C of octave 2.
    EXPECT_NEAR(tones.front().frequency_hz, 1193180.0 / (18078 >> 2), 0.01);
    EXPECT_NEAR(tones.front().duration_seconds, 240.0 / (160 * 20) * 7 / 8, 1e-9);
}

// Through play: the mower leaves the last unmown cell; the field is passed at that due step,
// without a move, a count or a click.
TEST(DriveMower, LeavingTheLastUnmownCellPassesTheFieldAtThatStep) {
    start_scripted_run({std::to_string(29 / 18.2 + 1.0) + " key space", std::to_string(29 / 18.2 + 3) + " quit"});
    start_attempt(1);
    fill_field(CELL_MOWN);
    put_mower(20, 5);
    cell_code(19, 5) = CELL_GRASS;
    game_state.cells_done = 598;
    game_state.steps = 321;
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::LEVEL_START);
    EXPECT_EQ(game_state.steps, 322);
    EXPECT_EQ(game_state.total_steps, 322);
    EXPECT_EQ(game_state.level, 2);
    EXPECT_EQ(game_state.mower_x, column_to_pixel(19));
    EXPECT_EQ(cell_code(19, 5), CELL_GRASS);
}

}  // namespace
