// The autoplay's driver: before every keyboard read it looks at what the program waits for and
// types what a player would (Enter in the menu, a key for every box and table, the name, the
// planner's arrows in play); and the report mode's record of every game.
#include "autoplay/autoplay.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "autoplay/generous_player.h"
#include "autoplay/planner.h"
#include "game/game_state.h"
#include "game/level_end.h"
#include "game/mower.h"
#include "game/mowing.h"
#include "common/cp866.h"
#include "services/input_clock.h"
#include "shell/program_flow.h"

// A moment to see each menu, box and table before its key, and the pace of typing the name.
constexpr double READING_SECONDS = 1.0;
constexpr double TYPING_SECONDS = 0.2;
static const std::string AUTOPLAY_NAME = to_cp866("Автомат");
static const std::string KEY_SPACE = " ";
// In the report mode game k begins (Enter in the main menu) at the report's start clock plus k
// strides, modulo a day, wherever the game before it ended: every planner meets the same fields.
constexpr double REPORT_STRIDE_SECONDS = 40;

struct Autoplay {
    int report_games = 0;
    double report_clock = 0;   // the timer reading when the report began
    // What the program waits for, since when (a timer reading), and the keys typed for it.
    Phase phase = Phase::END;
    bool waiting = false;
    double since = 0;
    int keys_typed = 0;
    // The facing planned for the mower's cell at the step count it had.
    bool planned = false;
    int planned_steps = 0, planned_x = 0, planned_y = 0;
    Facing planned_facing = Facing::LEFT;
    // The game in play: the field and the cells done when its attempt began.
    bool in_game = false;
    int level = 0;
    int attempt_cells_done = 0;
    double start_clock = 0;
    // Sum over the passed fields of the moves their attempts needed at the fewest: every cell
    // still to count but the last, which completes the field and is never left.
    int lower_bound = 0;
    int first_attempts = 0;   // fields whose first attempt has begun
    bool first_attempts_completable = true;
    bool generous_kept_fuel = true;   // on every first attempt so far
    // The games of the report so far; the generous player's games without a loss, and the
    // autoplay's without a loss in which the generous player ran dry.
    int games = 0, games_passed = 0, games_clean = 0, games_completable = 0;
    int generous_clean = 0, clean_beyond_generous = 0;
    double total_steps = 0, lower_bounds = 0;
};

static Autoplay autoplay;

static const std::string& arrow_for(Facing facing) {
    switch (facing) {
        case Facing::LEFT: return KEY_LEFT;
        case Facing::RIGHT: return KEY_RIGHT;
        case Facing::UP: return KEY_UP;
        case Facing::DOWN: break;
    }
    return KEY_DOWN;
}

// One line for the game just ended; after the last game of the report, the summary and the end.
static void report_game() {
    Autoplay& a = autoplay;
    const int fields_passed = static_cast<int>(game_state.field_steps.size());
    const int lost = mowers_lost();
    ++a.games;
    a.games_passed += fields_passed == LAST_LEVEL;
    a.games_clean += fields_passed == LAST_LEVEL && lost == 0;
    const bool completable = a.first_attempts == LAST_LEVEL && a.first_attempts_completable;
    a.games_completable += completable;
    const bool generous_clean = completable && a.generous_kept_fuel;
    a.generous_clean += generous_clean;
    a.clean_beyond_generous += fields_passed == LAST_LEVEL && lost == 0 && !generous_clean;
    a.total_steps += game_state.total_steps;
    a.lower_bounds += a.lower_bound;
    std::string steps;
    for (int field : game_state.field_steps) steps += " " + std::to_string(field);
    std::printf("game %d: fields passed %d, mowers lost %d, steps per field%s, total %d (lower bound %d), "
                "start clock %.1f\n",
                a.games, fields_passed, lost, steps.empty() ? " none" : steps.c_str(),
                game_state.total_steps, a.lower_bound, a.start_clock);
    if (a.games >= a.report_games) {
        // Two decimals and the counts: one game of a few thousand is not rounded away.
        auto share = [&](int games) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f %% (%d of %d)", 100.0 * games / a.games, games, a.games);
            return std::string(text);
        };
        std::printf("without losing a mower: %s passed all three fields\n", share(a.games_clean).c_str());
        std::printf("all three first attempts completable: %s of the games\n", share(a.games_completable).c_str());
        std::printf("a generous player who cannot foresee the barrels: %s without a loss; the autoplay's share "
                    "%.3f of it; %d games the autoplay passed without a loss where it ran dry\n",
                    share(a.generous_clean).c_str(),
                    a.generous_clean > 0 ? static_cast<double>(a.games_clean) / a.generous_clean : 0,
                    a.clean_beyond_generous);
        std::printf("summary: %s passed all three fields, mean total %.2f× the lower bound\n",
                    share(a.games_passed).c_str(), a.lower_bounds > 0 ? a.total_steps / a.lower_bounds : 0);
    }
    std::fflush(stdout);
    if (a.games >= a.report_games) end_program(EXIT_NORMAL);
}

// Notes the start and end of a game, the start of each attempt and each field passed.
static void follow_game() {
    Autoplay& a = autoplay;
    const GameState& s = game_state;
    if (!a.in_game && current_phase == Phase::PLAY) {
        a.in_game = true;
        a.level = s.level;
        a.start_clock = timer();
        a.lower_bound = 0;
        a.first_attempts = 0;
        a.first_attempts_completable = true;
        a.generous_kept_fuel = true;
    }
    if (!a.in_game) return;
    if (s.level > a.level) {
        a.level = s.level;
        a.lower_bound += CELLS_TO_MOW - a.attempt_cells_done - 1;
    }
    if (current_phase == Phase::PLAY && !a.waiting && s.steps == 0) {
        a.attempt_cells_done = s.cells_done;
        if (a.first_attempts < s.level) {
            a.first_attempts = s.level;
            const bool completable = attempt_completable(field_grid, pixel_to_column(s.mower_x),
                                                         pixel_to_row(s.mower_y), s.cells_done);
            a.first_attempts_completable &= completable;
            // Before the first step the step clock is the placement's, which seeded the barrels.
            if (a.report_games > 0 && completable)
                a.generous_kept_fuel &= generous_player_keeps_fuel(
                    s.level, s.cells_done, std::llround(s.step_clock * TICKS_PER_SECOND));
        }
    }
    if (current_phase == Phase::MAIN_MENU) {
        a.in_game = false;
        if (a.report_games > 0) report_game();
    }
}

// The key once the program has waited for it `after_seconds`.
static void type_after(const std::string& key, double after_seconds) {
    if (seconds_since(autoplay.since) < after_seconds) return;
    type_key(key);
    ++autoplay.keys_typed;
}

// The name letter by letter, then Enter.
static void type_name() {
    const int typed = autoplay.keys_typed;
    const int letters = static_cast<int>(AUTOPLAY_NAME.size());
    if (typed > letters) return;
    type_after(typed < letters ? std::string(1, AUTOPLAY_NAME[typed]) : KEY_ENTER,
               READING_SECONDS + typed * TYPING_SECONDS);
}

// Plans once per step (and at the placement); turns the mower when the plan says so.
static void steer() {
    Autoplay& a = autoplay;
    const GameState& s = game_state;
    if (!a.planned || s.steps != a.planned_steps || s.mower_x != a.planned_x || s.mower_y != a.planned_y) {
        MowerView view;
        view.column = pixel_to_column(s.mower_x);
        view.row = pixel_to_row(s.mower_y);
        view.facing = s.facing;
        view.fuel = s.fuel;
        view.cells_done = s.cells_done;
        view.barrel_litres = s.barrel_litres;
        // A step falls due on the first tick at which the move delay has passed.
        view.step_seconds = std::ceil(s.move_delay * TICKS_PER_SECOND) / TICKS_PER_SECOND;
        view.clock_seconds = timer();
        a.planned_facing = plan_step(field_grid, view);
        a.planned = true;
        a.planned_steps = s.steps;
        a.planned_x = s.mower_x;
        a.planned_y = s.mower_y;
    }
    if (a.planned_facing != s.facing) type_key(arrow_for(a.planned_facing));
}

// The report's next game begins at its own clock: the report's start plus a stride for each
// game, modulo a day.
static void wait_for_game_clock() {
    const Autoplay& a = autoplay;
    const double start = std::fmod(a.report_clock + (a.games + 1) * REPORT_STRIDE_SECONDS, SECONDS_PER_DAY);
    delay(std::fmod(start - timer() + SECONDS_PER_DAY, SECONDS_PER_DAY));
}

static void type_for_player() {
    Autoplay& a = autoplay;
    const bool waiting = waiting_for_key();
    if (current_phase != a.phase || waiting != a.waiting) {
        a.phase = current_phase;
        a.waiting = waiting;
        a.since = timer();
        a.keys_typed = 0;
        a.planned = false;
    }
    follow_game();
    if (waiting) {
        if (a.keys_typed == 0) type_after(KEY_SPACE, READING_SECONDS);
        return;
    }
    switch (current_phase) {
        case Phase::MAIN_MENU:
            if (a.keys_typed > 0) break;
            if (a.report_games > 0) wait_for_game_clock();
            type_after(KEY_ENTER, a.report_games > 0 ? 0 : READING_SECONDS);
            break;
        case Phase::RECORD_ENTRY: type_name(); break;
        case Phase::PLAY: steer(); break;
        default: break;   // the title's cards run on by themselves
    }
}

void start_autoplay(int report_games) {
    autoplay = Autoplay{};
    autoplay.report_games = report_games;
    autoplay.report_clock = timer();
    set_typist(type_for_player);
}

bool autoplay_running() { return current_typist() == type_for_player; }
