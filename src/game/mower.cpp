// The mower: its start cell and random first facing, the four pictures, and the movement loop
// that reads keys, times the steps by the field's move delay and drives the step operations.
#include "game/mower.h"

#include <cmath>
#include <string>

#include "game/hazards.h"
#include "game/mowing.h"
#include "services/picture.h"
#include "services/input_clock.h"
#include "services/screen.h"

// Offsets from the cell's top-left corner; every picture starts with a 21 × 21 box of
// MOWN_COLOUR, so the cell under the mower always looks mown.
static const PictureStep MOWER_LEFT[] = {
    FilledBox{0, 0, 20, 20, MOWN_COLOUR},
    Line{20, 0, 15, 0, INK},
    Line{15, 0, 15, 9, INK},
    Line{15, 0, 10, 9, INK},
    Circle{12, 15, 5, INK},
    Circle{12, 15, 2, INK},
    Paint{15, 15, 7, INK},
    Circle{3, 10, 3, INK},
    Paint{4, 11, 12, INK},
    FilledBox{0, 15, 5, 20, INK},
};

// LEFT mirrored about the cell's middle column.
static const PictureStep MOWER_RIGHT[] = {
    FilledBox{0, 0, 20, 20, MOWN_COLOUR},
    Line{0, 0, 5, 0, INK},
    Line{5, 0, 5, 9, INK},
    Line{5, 0, 10, 9, INK},
    Circle{8, 15, 5, INK},
    Circle{8, 15, 2, INK},
    Paint{5, 15, 7, INK},
    Circle{17, 10, 3, INK},
    Paint{16, 11, 12, INK},
    FilledBox{15, 15, 20, 20, INK},
};

static const PictureStep MOWER_UP[] = {
    FilledBox{0, 0, 20, 20, MOWN_COLOUR},
    FilledBox{0, 0, 20, 5, INK},
    FilledBox{3, 2, 13, 8, 12},
    Circle{7, 5, 1, 8},
    FilledBox{3, 8, 6, 15, 7},
    FilledBox{14, 8, 17, 15, 7},
    Line{0, 20, 5, 15, INK},
    Line{5, 15, 15, 15, INK},
    Line{15, 15, 20, 20, INK},
    Line{10, 15, 10, 10, INK},
};

// The grey boxes lie where they lie in UP; the red box is drawn after them.
static const PictureStep MOWER_DOWN[] = {
    FilledBox{0, 0, 20, 20, MOWN_COLOUR},
    FilledBox{0, 15, 20, 20, INK},
    FilledBox{3, 8, 6, 15, 7},
    FilledBox{14, 8, 17, 15, 7},
    FilledBox{7, 12, 17, 18, 12},
    Circle{13, 15, 1, 8},
    Line{0, 0, 5, 5, INK},
    Line{5, 5, 15, 5, INK},
    Line{15, 5, 20, 0, INK},
    Line{10, 5, 10, 10, INK},
};

struct FacingInfo {
    std::span<const PictureStep> picture;
    int step_x, step_y;   // the move of one step, in pixels
};

// Indexed by Facing; also the order of the random start direction 0–3.
static const FacingInfo FACINGS[] = {
    {MOWER_LEFT, -CELL_SIZE, 0},
    {MOWER_RIGHT, CELL_SIZE, 0},
    {MOWER_UP, 0, -CELL_SIZE},
    {MOWER_DOWN, 0, CELL_SIZE},
};

static const FacingInfo& info(Facing facing) { return FACINGS[static_cast<int>(facing)]; }

void draw_mower(Facing facing) {
    draw_picture(info(facing).picture, game_state.mower_x, game_state.mower_y, game_state.ink);
}

// The facing an arrow key asks for; empty for every other key.
static std::optional<Facing> facing_for_key(const std::string& key) {
    if (key == KEY_LEFT) return Facing::LEFT;
    if (key == KEY_RIGHT) return Facing::RIGHT;
    if (key == KEY_UP) return Facing::UP;
    if (key == KEY_DOWN) return Facing::DOWN;
    return std::nullopt;
}

static bool on_edge_ring() {
    const GameState& s = game_state;
    return s.mower_x >= 609 || s.mower_x <= 19 || s.mower_y >= 459 || s.mower_y <= 40;
}

std::optional<Phase> take_step(Facing facing) {
    // The ring test comes before the step is charged: no fuel, count or move saves a mower there.
    if (on_edge_ring()) return strawberry_event();
    if (std::optional<Phase> next = account_step()) return next;
    mow_cell();
    game_state.mower_x += info(facing).step_x;
    game_state.mower_y += info(facing).step_y;
    count_step();
    return std::nullopt;
}

// Play stands still until the next key, which is discarded. The step clock moves on by the
// paused time, so no step falls due because of the pause.
static void pause_play() {
    const double paused_at = timer();
    set_showing(Showing::PLAY_HELD);
    wait_for_key();
    set_showing(Showing::PLAY_RUNNING);
    game_state.step_clock = std::fmod(game_state.step_clock + seconds_since(paused_at), SECONDS_PER_DAY);
}

static Phase run_mower(Facing facing) {
    Facing& driving = game_state.facing;
    driving = facing;
    for (;;) {
        draw_mower(driving);
        game_state.step_clock = timer();
        for (;;) {
            const std::string key = inkey();
            const std::optional<Facing> turn = facing_for_key(key);
            if (turn && *turn != driving) {
                driving = *turn;   // a turn makes no step and restarts the wait
                break;
            }
            if (key == KEY_ESCAPE) return Phase::MAIN_MENU;
            // Losing the keyboard focus pauses play like the Pause key: a key, once the window
            // has the focus again, resumes it.
            if (key == KEY_PAUSE || !display_has_focus()) pause_play();
            if (seconds_since(game_state.step_clock) < game_state.move_delay) continue;
            if (std::optional<Phase> next = take_step(driving)) return *next;
            break;
        }
    }
}

Phase drive_mower(Facing facing) {
    set_showing(Showing::PLAY_RUNNING);
    const Phase next = run_mower(facing);
    set_showing(Showing::NOTHING_SPECIAL);
    return next;
}

Phase place_mower() {
    game_state.mower_x = START_X;
    game_state.mower_y = START_Y;
    // Every placement restarts the random generator from the clock.
    randomize(timer());
    const int start_direction = static_cast<int>(std::floor(4 * rnd()));
    return drive_mower(static_cast<Facing>(start_direction));
}
