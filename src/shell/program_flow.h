// Program flow: the phases of a run as states of one loop and the hand-back points.
#pragma once

#include "services/phase.h"
#include "services/program_end.h"
#include "services/replay_file.h"

// The phase the loop of run_program is in; the autoplay watches it.
extern Phase current_phase;

// Start-up, then the phases until the end. Ends by end_program.
[[noreturn]] void run_program();
// Plays the replay back from the main menu to its result (see begin_replay); ends the program.
[[noreturn]] void run_replay(const Replay& replay, bool paced);
Phase start_new_game();
