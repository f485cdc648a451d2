// The kept replays: the folder they go in, a file of its own for each game, the last games and
// the table's games kept, and a table place's replay found.
#pragma once

#include <string>

#include "services/replay_file.h"

// Where the replays go: "" keeps none (a plain run); made when first needed.
void keep_replays_in(const std::string& folder);
const std::string& kept_replays_folder();
// The folder of --user-data, --data-dir or the browser: replays/ in it.
constexpr const char* REPLAY_FOLDER_NAME = "replays";
// A new file for a game's replay in the folder (made when missing), named by the time and
// locked while the game writes it; its descriptor, or -1 with the reason. The folder stays open
// until close_kept_folder.
int create_kept_replay_file(std::string* path, std::string* reason);
// Removes the game's new file (not even its first line was written) and closes the folder.
void remove_kept_replay_file();
// Keeps the last games, the table's and this game's own; removes the other replays the game
// wrote, and those begun without a first line, that no game is writing.
void prune_kept_replays();
void close_kept_folder();

// The replay in the file; false with a one-line message when it cannot be read or is none.
bool read_replay_file(const std::string& path, Replay* replay, std::string* error);
// The replay kept in the folder for a place (1 to 10) of the table in the current directory;
// false with a message when there is none.
bool find_kept_replay(const std::string& folder, int place, std::string* path, std::string* error);
