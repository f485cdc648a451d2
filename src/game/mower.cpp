// The mower: its start cell and random first facing, and the movement loop that reads keys,
// times the steps by the field's move delay and drives the step operations.
#include "game/mower.h"

#include <cmath>
#include <string>

#include "game/hazards.h"
#include "game/mower_pictures.h"
#include "game/mowing.h"
#include "services/input_clock.h"
#include "services/screen.h"

struct FacingInfo {
    int step_x, step_y;   // the move of one step, in pixels
};

// Indexed by Facing; also the order of the random start direction 0–3.
static const FacingInfo FACINGS[] = {
    {-CELL_SIZE, 0},
    {CELL_SIZE, 0},
    {0, -CELL_SIZE},
    {0, CELL_SIZE},
};

static const FacingInfo& info(Facing facing) { return FACINGS[static_cast<int>(facing)]; }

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
