// The game followed for its replay at each change of phase: recorded from the Enter on the
// menu's game item through its result to the name typed, or played back to its verdict.
#pragma once

#include "services/phase.h"
#include "services/replay_file.h"

// Called by the phase loop at every change of phase: starts and ends the recording, and ends a
// playback at the game's result.
void follow_phase_for_replay(Phase from, Phase to);
// The program ends (a closed window, the menu's exit, a failure with `exit_status`): a recording
// inside a game gets its result; a playback tells the result it came to and compares it.
void replay_program_ends(int exit_status);
// Readies the playback of the replay from the main menu to its result (and on through the name
// window to its Enter, when the replay holds its readings), with its own record table. However
// it ends, it prints the result the game came to, whether it is the one recorded and whether the
// name is, and ends the program: status 0, or EXIT_REPLAY_DIFFERS when the result or the name
// differs or the game went another way.
void begin_replay(const Replay& replay, bool paced);
