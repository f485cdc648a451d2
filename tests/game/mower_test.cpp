// The mower: step timing in ticks per field, turns that restart the wait, Escape, the edge
// ring, the pause and the lost focus, and the four pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game_state.h"
#include "game/mower.h"
#include "game/mower_pictures.h"
#include "game/status_panel.h"
#include "game_test_support.h"
#include "common/cp866.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "test_support.h"

namespace {

// start_level takes 29 ticks; scripts of these tests start their own times after it.
constexpr double PLAY_START = 29 / 18.2;

// Script times count from the start of the run, so the 29 ticks of level setup are added here;
// at(1.0, "quit") becomes about "2.593407 quit".
std::string at(double seconds_after_start, const std::string& command) {
    return std::to_string(PLAY_START + seconds_after_start) + " " + command;
}

// Field of the given level with every inner cell mown, the mower in row 1 (where no barrel
// is ever put, so no pick-up tune holds back a click) at column 30, facing left.
void start_run_in_row_one(int level, const std::vector<std::string>& script) {
    // The order matters: the script must be in place before start_attempt uses up its 29 ticks,
    // and start_attempt lays stones and sets the fuel to 100, so the field, the tank and the mower
    // are overwritten after it.
    start_scripted_run(script);
    start_attempt(level);
    fill_field(CELL_MOWN);
    // Leaving a mown cell costs 2 litres, so this lasts 400 steps, and it stays below the cap of
    // 850 that would otherwise cut it.
    game_state.fuel = 800;
    put_mower(30, 1);
}

struct TimingCase {
    int level;
    int ticks_per_step;
};

class StepTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(StepTiming, AStepFallsDueEveryFewTicks) {
    const TimingCase& c = GetParam();
    // Three seconds are 54.6 ticks, at most 18 steps at level 3. From column 30 that ends at
    // column 12, well short of the ring, so no event disturbs the rhythm.
    start_run_in_row_one(c.level, {at(3.0, "quit")});
    // The scripted quit ends the program from inside the movement loop, so drive_mower does not
    // return here and the end has to be caught.
    EXPECT_EQ(run_to_program_end([] { drive_mower(Facing::LEFT); }), EXIT_NORMAL);
    const std::vector<double> clicks = click_times();
    ASSERT_GE(clicks.size(), 5u);
    for (size_t k = 1; k < clicks.size(); ++k)
        EXPECT_EQ(std::lround((clicks[k] - clicks[k - 1]) * TICKS_PER_SECOND), c.ticks_per_step) << "step " << k;
    // Position, step count and clicks must agree: column 30 is x 600 and each step takes off one
    // cell of 20 pixels.
    EXPECT_EQ(game_state.mower_x, 600 - 20 * static_cast<int>(clicks.size()));
    EXPECT_EQ(game_state.steps, static_cast<int>(clicks.size()));
}

INSTANTIATE_TEST_SUITE_P(Levels, StepTiming,
                         ::testing::Values(TimingCase{1, 5}, TimingCase{2, 4}, TimingCase{3, 3}),
                         [](const auto& info) { return "Level" + number_name(info.param.level); });

TEST(StepTiming, GoesOnAcrossMidnight) {
    // Setup takes PLAY_START seconds, so midnight falls exactly 1 s into play, between the steps
    // at 15 and 20 ticks. A wait measured as a plain difference of clock readings would turn
    // negative there.
    start_scripted_run({at(3.0, "quit")}, SECONDS_PER_DAY - PLAY_START - 1.0);
    start_attempt(1);
    fill_field(CELL_MOWN);
    game_state.fuel = 800;
    put_mower(30, 1);
    run_to_program_end([] { drive_mower(Facing::LEFT); });
    const std::vector<double> clicks = click_times();
    // Only three steps fit before midnight, so nine clicks prove that the loop did not stall; 3 s
    // hold ten steps in all.
    ASSERT_GE(clicks.size(), 9u) << "steps go on after midnight";
    for (size_t k = 1; k < clicks.size(); ++k)
        EXPECT_EQ(std::lround((clicks[k] - clicks[k - 1]) * TICKS_PER_SECOND), 5) << "step " << k;
}

TEST(DriveMower, EscapeBeforeTheFirstStepLeavesForTheMainMenu) {
    // The quit is a backstop: if Escape were ignored, the run would end there instead of going on.
    start_run_in_row_one(1, {at(5.0, "quit")});
    push_keys({KEY_ESCAPE});
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::MAIN_MENU);
    EXPECT_EQ(game_state.steps, 0);
    EXPECT_EQ(game_state.mower_x, 600);
}

TEST(DriveMower, EscapeInTheMiddleOfPlay) {
    // 1.0 s is 18.2 ticks, so Escape comes before the fourth step, due at tick 20.
    start_run_in_row_one(1, {at(1.0, "key esc"), at(5.0, "quit")});
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::MAIN_MENU);
    EXPECT_EQ(game_state.steps, 3);   // at 5, 10 and 15 ticks
}

TEST(DriveMower, AnArrowTurnsTheMowerOnItsCellAndItMovesThatWay) {
    start_run_in_row_one(1, {at(1.0, "key esc"), at(5.0, "quit")});
    put_mower(10, 10);
    // The key waits in the buffer before play begins, so the turn precedes the first step and all
    // three steps, at 5, 10 and 15 ticks, go up from row 10 to row 7.
    push_keys({KEY_UP});
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::MAIN_MENU);
    EXPECT_EQ(game_state.mower_x, 200);
    EXPECT_EQ(game_state.mower_y, row_to_pixel(10 - 3));
}

TEST(DriveMower, TurnsFasterThanTheMoveDelayNeverStep) {
    std::vector<std::string> script;
    // A key every 0.2 s is one every 3.64 ticks, under the 5 of a level 1 step. Up and down
    // alternate because only a change of facing restarts the wait.
    for (int k = 1; k <= 20; ++k) script.push_back(at(0.2 * k, k % 2 ? "key up" : "key down"));
    // Escape follows the last turn by 0.1 s, under 2 ticks, so no step falls due in between.
    script.push_back(at(4.1, "key esc"));
    script.push_back(at(5.0, "quit"));
    start_run_in_row_one(1, script);
    put_mower(10, 10);
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::MAIN_MENU);
    EXPECT_EQ(game_state.steps, 0);
    EXPECT_EQ(game_state.mower_x, 200);
    EXPECT_EQ(game_state.mower_y, row_to_pixel(10));
}

TEST(DriveMower, TheArrowOfTheCurrentFacingNeitherMovesNorRestartsTheWait) {
    std::vector<std::string> script;
    // These come every 1.8 ticks; if the arrow of the current facing restarted the wait, no step
    // would ever fall due.
    for (int k = 1; k <= 20; ++k) script.push_back(at(0.1 * k, "key left"));
    script.push_back(at(2.1, "quit"));
    start_run_in_row_one(1, script);
    run_to_program_end([] { drive_mower(Facing::LEFT); });
    const std::vector<double> clicks = click_times();
    ASSERT_GE(clicks.size(), 6u);
    for (size_t k = 1; k < clicks.size(); ++k)
        EXPECT_EQ(std::lround((clicks[k] - clicks[k - 1]) * TICKS_PER_SECOND), 5);
}

TEST(DriveMower, TheOppositeArrowTurnsItAroundOntoTheCellItCameFrom) {
    // Escape at 0.9 s is tick 16, just before a third step would fall due at tick 17.
    start_run_in_row_one(1, {at(0.4, "key right"), at(0.9, "key esc"), at(5.0, "quit")});
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::MAIN_MENU);
    // One step left at 5 ticks; the turn at about 7 restarts the wait; one step right at 12.
    EXPECT_EQ(game_state.steps, 2);
    // The mower went from 600 to 580 and back. A mower that never moved would also stand at 600,
    // so the step count above is needed to tell the two apart.
    EXPECT_EQ(game_state.mower_x, 600);
}

TEST(DriveMower, OnTheRingTheNextDueStepIsTheStrawberryEventWhateverTheFacing) {
    // One step at 5 ticks takes the mower onto the ring; turning there comes too late.
    start_run_in_row_one(1, {at(0.4, "key down"), at(1.0, "key space"), at(5.0, "quit")});
    // Column 1 is next to the ring, so the first step left lands on it. The space at 1.0 s comes
    // after the event, due at about tick 12, and ends the wait at its box.
    put_mower(1, 1);
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::LEVEL_START);
    EXPECT_TRUE(shows_text(16, 33, to_cp866(" Вы скосили клубничку ! "), 15));
    EXPECT_EQ(game_state.mowers_left, 2);
    EXPECT_EQ(game_state.steps, 1) << "the ring cell is neither charged nor counted";
    // Only leaving the mown cell (1, 1) was charged, 2 litres of the 800.
    EXPECT_EQ(game_state.fuel, 798);
    // Still the ring cell in row 1: the turn down changed the facing, but the event came in place
    // of the move.
    EXPECT_EQ(game_state.mower_x, 0);
    EXPECT_EQ(game_state.mower_y, 60);
}

TEST(DriveMower, PauseHoldsTheStepClockUntilTheNextKey) {
    // Steps at 5, 10 ticks (0.27 s, 0.55 s); pause at 0.7 s, 2.3 ticks into the wait.
    start_run_in_row_one(1, {at(0.7, "key pause"), at(5.7, "key space"), at(7.0, "quit")});
    run_to_program_end([] { drive_mower(Facing::LEFT); });
    std::vector<double> clicks = click_times();
    // Clicks 0 and 1 belong to the time before the pause and click 2 is the first after it.
    // Without the pause it would be due at about 0.82 s, 0.12 s after the pause key, so it is
    // expected at about 5.82 s.
    ASSERT_GE(clicks.size(), 4u);
    EXPECT_LT(clicks[1] - PLAY_START, 0.7);
    EXPECT_GT(clicks[2] - PLAY_START, 5.7) << "no step during the pause";
    // The rest of the wait, 2.7 ticks, follows the pause.
    EXPECT_NEAR(clicks[2] - PLAY_START, 5.7 + (clicks[1] + 5 / 18.2 - PLAY_START - 0.7), 1.5 / 18.2);
}

TEST(DriveMower, LosingTheFocusPausesUntilAKeyAfterItComesBack) {
    start_run_in_row_one(1, {at(0.7, "blur"), at(3.0, "focus"), at(4.0, "key space"), at(5.0, "quit")});
    run_to_program_end([] { drive_mower(Facing::LEFT); });
    std::vector<double> clicks = click_times();
    ASSERT_GE(clicks.size(), 3u);
    EXPECT_LT(clicks[1] - PLAY_START, 0.7);
    // Later than the key at 4.0 s, not just the focus at 3.0 s: the returning focus alone does not
    // resume play.
    EXPECT_GT(clicks[2] - PLAY_START, 4.0);
}

// The pictures handed over tell the backend whether play runs or is held: a controller's Start
// pauses and resumes play, a lost focus holds it, and B leaves it like Escape.
struct PlayShown {
    Showing showing;
    double seconds;   // after the play's start
};
// These are statics because backend.present is a plain function pointer, and a lambda with
// captures could not be stored in it.
static std::vector<PlayShown> plays_shown;
static void (*headless_present)(const Frame&) = nullptr;
// Records a picture only when its showing differs from the last one noted, so the list holds the
// changes of state and their times, however many frames are presented.
static void note_play(const Frame& frame) {
    if (plays_shown.empty() || plays_shown.back().showing != frame.context.showing)
        plays_shown.push_back({frame.context.showing, run_seconds() - PLAY_START});
    headless_present(frame);
}

TEST(DriveMower, HandsOverWhetherPlayRunsOrIsHeld) {
    start_run_in_row_one(1, {at(0.5, "pad start"), at(1.5, "pad start"), at(2.0, "blur"), at(2.5, "focus"),
                             at(3.0, "key space"), at(3.5, "pad b"), at(5.0, "quit")});
    plays_shown.clear();
    // The original must be saved before the hook is set, or note_play would call itself without
    // end. Hooking after the level setup keeps the setup's pictures out of the list.
    headless_present = backend.present;
    backend.present = note_play;
    EXPECT_EQ(drive_mower(Facing::LEFT), Phase::MAIN_MENU);
    // Play runs in three stretches of 0.5 s, 9.1 ticks each and 27.3 together, which makes five
    // steps. If each hold threw away the wait already passed, every stretch would give one step
    // and the total would be three.
    EXPECT_EQ(game_state.steps, 5) << "steps only in the 1.5 s that play ran";
    inkey();   // hands over the picture after play
    const Showing expected[] = {Showing::PLAY_RUNNING, Showing::PLAY_HELD,    Showing::PLAY_RUNNING,
                                Showing::PLAY_HELD,    Showing::PLAY_RUNNING, Showing::NOTHING_SPECIAL};
    const double at_seconds[] = {0, 0.5, 1.5, 2.0, 3.0, 3.5};
    // An assertion that stops the test, since the loop below indexes both arrays by the length of
    // plays_shown.
    ASSERT_EQ(plays_shown.size(), std::size(expected));
    for (size_t k = 0; k < plays_shown.size(); ++k) {
        EXPECT_EQ(plays_shown[k].showing, expected[k]) << k;
        EXPECT_NEAR(plays_shown[k].seconds, at_seconds[k], 0.01) << k;
    }
}

TEST(PlaceMower, StartsOnCell16_9WithSomeFacing) {
    // Escape at 0.1 s is under 2 ticks, before the first step, so the position is still the
    // starting cell. The helper left the mower at (30, 1), so place_mower itself must have moved
    // it.
    start_run_in_row_one(1, {at(0.1, "key esc"), at(5.0, "quit")});
    EXPECT_EQ(place_mower(), Phase::MAIN_MENU);
    EXPECT_EQ(game_state.mower_x, 320);
    EXPECT_EQ(game_state.mower_y, 220);
}

TEST(PlaceMower, DrawsEveryFacingOverTime) {
    // The first facing comes from the clock; over many placements all four appear.
    bool seen[4] = {};
    for (int run = 0; run < 40; ++run) {
        // There is no start_attempt here, so play starts at time 0 and PLAY_START is not added.
        // 0.3 s is 5.46 ticks, room for exactly one step at tick 5.
        start_scripted_run({std::to_string(0.3) + " quit"}, 1000 + 7.3 * run);
        ASSERT_TRUE(set_screen_mode(12));
        fill_field(CELL_MOWN);
        // start_level is skipped, so the figures the loop relies on are set by hand; an empty tank
        // would bring the fuel event in place of the first step.
        game_state.move_delay = 1.0f / 4;
        game_state.fuel = 100;
        game_state.steps = 0;
        run_to_program_end([] { place_mower(); });
        const int dx = game_state.mower_x - 320, dy = game_state.mower_y - 220;
        // The facing is read from the one step made: a change in x means left or right, otherwise
        // y decides between up and down. This relies on that step having been taken.
        seen[dx < 0 ? 0 : dx > 0 ? 1 : dy < 0 ? 2 : 3] = true;
    }
    for (int facing = 0; facing < 4; ++facing) EXPECT_TRUE(seen[facing]) << "facing " << facing;
}

// The offsets dx and dy count from the top left corner of the mower's cell.
struct PicturePixel {
    Facing facing;
    int dx, dy, colour;
};

class MowerPicture : public ::testing::TestWithParam<PicturePixel> {};

TEST_P(MowerPicture, HasItsPartsWhereTheyBelong) {
    const PicturePixel& p = GetParam();
    start_fresh_run();
    ASSERT_TRUE(set_screen_mode(12));
    // Normally start_level sets the ink; it is not called here, so the drawing colour must be
    // given first.
    game_state.ink = 15;
    put_mower(10, 10);
    draw_mower(p.facing);
    // Cell (10, 10) starts at x 200 and y 240, since the grid begins 40 pixels down.
    EXPECT_EQ(point(200 + p.dx, 240 + p.dy), p.colour);
}

// The right-facing samples mirror the left-facing ones at 20 - dx: the hub at 15 is found at 5,
// the red cap at 4 is found at 16.
INSTANTIATE_TEST_SUITE_P(
    Pixels, MowerPicture,
    ::testing::Values(PicturePixel{Facing::LEFT, 20, 20, 8},   // the ground box is 21 × 21
                      PicturePixel{Facing::LEFT, 15, 15, 7},   // wheel hub
                      PicturePixel{Facing::LEFT, 4, 11, 12},   // red cap
                      PicturePixel{Facing::LEFT, 2, 18, 15},   // white block
                      PicturePixel{Facing::LEFT, 18, 0, 15},   // handle
                      PicturePixel{Facing::RIGHT, 5, 15, 7}, PicturePixel{Facing::RIGHT, 16, 11, 12},
                      PicturePixel{Facing::RIGHT, 18, 18, 15}, PicturePixel{Facing::RIGHT, 2, 0, 15},
                      PicturePixel{Facing::UP, 10, 1, 15}, PicturePixel{Facing::UP, 10, 6, 12},
                      PicturePixel{Facing::UP, 8, 5, 8}, PicturePixel{Facing::UP, 4, 12, 7},
                      PicturePixel{Facing::UP, 10, 12, 15}, PicturePixel{Facing::UP, 10, 18, 8},
                      PicturePixel{Facing::DOWN, 2, 18, 15}, PicturePixel{Facing::DOWN, 10, 14, 12},
                      PicturePixel{Facing::DOWN, 14, 15, 8}, PicturePixel{Facing::DOWN, 4, 10, 7},
                      PicturePixel{Facing::DOWN, 15, 14, 12}, PicturePixel{Facing::DOWN, 10, 8, 15}),
    [](const auto& info) {
        const PicturePixel& p = info.param;
        const char* facing = p.facing == Facing::LEFT    ? "Left"
                             : p.facing == Facing::RIGHT ? "Right"
                             : p.facing == Facing::UP    ? "Up"
                                                         : "Down";
        // GoogleTest needs unique names within a suite, so a second case with the same facing and
        // offsets would clash.
        return facing + number_name(p.dx) + "_" + number_name(p.dy);
    });

}  // namespace
