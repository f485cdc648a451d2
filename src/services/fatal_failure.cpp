// The fatal failures: the message on the screen and on standard error, a key where one can
// come, then the end with status 1.
#include "services/fatal_failure.h"

#include <iostream>

#include "platform/backend.h"
#include "services/input_clock.h"
#include "services/screen.h"

static constexpr std::string_view RECORD_FILE_MESSAGE = "Good file TOP10.TBL not found !!!";
static constexpr std::string_view DISPLAY_MESSAGE = "Sorry, you must have SVGA graphics to play game ZELMARO";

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
        if (backend.machine_state().keys_may_come) wait_for_key();
    } catch (const ProgramEnd&) {
    }
    end_program(EXIT_FATAL);
}

void require_screen_mode(int mode) {
    if (!set_screen_mode(mode)) fatal_error(Failure::DISPLAY);
}
