// The run as one loop over the phase value and the start of a new game.
#include "shell/program_flow.h"

#include "game/game_state.h"
#include "game/level_end.h"
#include "game/level_setup.h"
#include "game/mower.h"
#include "records/record_display.h"
#include "records/record_file.h"
#include "records/record_insertion.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "shell/help_pages.h"
#include "shell/main_menu.h"
#include "shell/replay_phases.h"
#include "shell/title_screen.h"

// Set before each phase runs, so it names the phase in progress; END is never stored here.
Phase current_phase = Phase::TITLE_SCREEN;

static void run_phase_loop(Phase phase);
[[noreturn]] static void run_phases(Phase first);

void run_program() {
    load_records();
    enter_pending_results();
    run_phases(Phase::TITLE_SCREEN);
}

// begin_replay keeps a pointer to the replay, so it must outlive the run. The title is skipped
// because a game is followed from the menu's Enter.
void run_replay(const Replay& replay, bool paced) {
    begin_replay(replay, paced);
    run_phases(Phase::MAIN_MENU);
}

static void run_phases(Phase first) {
    try {
        run_phase_loop(first);
    } catch (const ProgramEnd& end) {
        // In a playback this may not return: end_replay then ends the program itself, with the
        // verdict's status.
        replay_program_ends(end.exit_status);
        throw;
    }
    replay_program_ends(EXIT_NORMAL);   // the menu's exit
    end_program(EXIT_NORMAL);
}

static void run_phase_loop(Phase phase) {
    while (phase != Phase::END) {
        current_phase = phase;
        // Kept because the call overwrites phase, and the pair tells the outcome: PLAY to
        // RECORD_ENTRY is a finished game, PLAY to MAIN_MENU an abandoned one.
        const Phase from = phase;
        switch (phase) {
            case Phase::TITLE_SCREEN: phase = show_title_screen(); break;
            case Phase::MAIN_MENU: phase = go_to_main_menu(); break;
            case Phase::HELP_PAGES: phase = show_help_pages(); break;
            case Phase::NEW_GAME: phase = start_new_game(); break;
            case Phase::LEVEL_START: phase = start_level(); break;
            case Phase::PLAY: phase = place_mower(); break;
            case Phase::GAME_OVER: phase = game_over(); break;
            case Phase::RECORD_ENTRY: phase = record_result(game_state.total_steps); break;
            case Phase::RECORD_TABLE: phase = show_record_table(); break;
            case Phase::END: break;
        }
        // Runs before the next phase, so a result is taken from game_state before start_new_game
        // resets it.
        follow_phase_for_replay(from, phase);
    }
}

Phase start_new_game() {
    game_state.level = 1;
    game_state.mowers_left = STARTING_MOWERS;
    game_state.total_steps = 0;
    // result_now copies these into the replay's result; steps left from an earlier game would
    // falsify it.
    game_state.field_steps.clear();
    return Phase::LEVEL_START;
}

