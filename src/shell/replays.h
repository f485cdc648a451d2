// The games as replays: recorded from the Enter on the menu's game item to the result, kept in
// a folder (the last games and those of the table's entries), and played back to their result.
#pragma once

#include <string>

#include "services/phase.h"
#include "services/replay_file.h"

// Where the replays go: "" keeps none (a plain run); made when first needed.
void keep_replays_in(const std::string& folder);
// The folder of --user-data, --data-dir or the browser: replays/ in it.
constexpr const char* REPLAY_FOLDER_NAME = "replays";
// Called by the phase loop at every change of phase: starts and ends the recording, and ends a
// playback at the game's result.
void follow_phase_for_replay(Phase from, Phase to);
// The program ends (a closed window, the menu's exit, a failure with `exit_status`): a recording
// inside a game gets its result; a playback tells the result it came to and compares it.
void replay_program_ends(int exit_status);

// The replay in the file; false with a one-line message when it cannot be read or is none.
bool read_replay_file(const std::string& path, Replay* replay, std::string* error);
// The replay kept in the folder for a place (1 to 10) of the table in the current directory;
// false with a message when there is none.
bool find_kept_replay(const std::string& folder, int place, std::string* path, std::string* error);
// Readies the playback of the replay from the main menu to its result (and on through the name
// window to its Enter, when the replay holds its readings), with its own record table. However
// it ends, it prints the result the game came to, whether it is the one recorded and whether the
// name is, and ends the program: status 0, or EXIT_REPLAY_DIFFERS when the result or the name
// differs or the game went another way.
void begin_replay(const Replay& replay, bool paced);
