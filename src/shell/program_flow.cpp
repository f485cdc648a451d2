// The run as one loop over the phase value, the start of a new game, the fatal failures and the
// end of the program. Exit status: 0 after the menu's exit or a window close, 1 after a failure.
#include "shell/program_flow.h"

#include <iostream>

#include "game/game_state.h"
#include "game/level_end.h"
#include "game/level_setup.h"
#include "game/mower.h"
#include "platform/backend.h"
#include "records/record_display.h"
#include "records/record_file.h"
#include "records/record_insertion.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "shell/help_pages.h"
#include "shell/main_menu.h"
#include "shell/title_screen.h"

static constexpr std::string_view RECORD_FILE_MESSAGE = "Good file TOP10.TBL not found !!!";
static constexpr std::string_view DISPLAY_MESSAGE = "Sorry, you must have SVGA graphics to play game ZELMARO";

Phase current_phase = Phase::TITLE_SCREEN;

void run_program() {
    load_records();
    Phase phase = Phase::TITLE_SCREEN;
    while (phase != Phase::END) {
        current_phase = phase;
        switch (phase) {
            case Phase::TITLE_SCREEN: phase = show_title_screen(); break;
            case Phase::MAIN_MENU: phase = go_to_main_menu(); break;
            case Phase::HELP_PAGES: phase = show_help_pages(); break;
            case Phase::NEW_GAME: phase = start_new_game(); break;
            case Phase::LEVEL_START: phase = start_level(); break;
            case Phase::PLAY: phase = place_mower(); break;
            case Phase::GAME_OVER: phase = game_over(); break;
            case Phase::RECORD_ENTRY: phase = record_result(); break;
            case Phase::RECORD_TABLE: phase = show_record_table(); break;
            case Phase::END: break;
        }
    }
    end_program(EXIT_NORMAL);
}

Phase start_new_game() {
    game_state.level = 1;
    game_state.mowers_left = 3;
    game_state.total_steps = 0;
    return Phase::LEVEL_START;
}

Phase go_to_main_menu() { return run_main_menu(); }

std::string_view failure_message(Failure kind) {
    return kind == Failure::RECORD_FILE ? RECORD_FILE_MESSAGE : DISPLAY_MESSAGE;
}

void fatal_error(Failure kind, std::string_view detail) { fatal_message(failure_message(kind), detail); }

void fatal_message(std::string_view message, std::string_view detail) {
    std::cerr << message << '\n';
    if (!detail.empty()) std::cerr << "zelmaro: " << detail << '\n';
    // Before the first mode switch the system's text screen shows nothing of ours: open the text
    // screen to show the message on. When not even that opens, standard error is all there is.
    if (screen.mode == -1 && !set_screen_mode(0)) end_program(EXIT_FATAL);
    cls();
    set_color(15);
    print_text(message);
    new_line();
    // A windowed program must not flash its last words away; a window closed meanwhile still
    // ends the run as a failure. Where no key can come any more, the run ends at once.
    try {
        if (backend.keys_may_come()) wait_for_key();
    } catch (const ProgramEnd&) {
    }
    end_program(EXIT_FATAL);
}

void end_program(int exit_status) { throw ProgramEnd{exit_status}; }

void require_screen_mode(int mode) {
    if (!set_screen_mode(mode)) fatal_error(Failure::DISPLAY);
}
