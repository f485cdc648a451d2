// The data folder of --data-dir and --user-data: the run moves there before start-up, and a
// folder without a record table first gets the one the game ships with.
#pragma once

#include <string>

// $XDG_DATA_HOME/zelmaro, else ~/.local/share/zelmaro (an unset, empty or relative
// XDG_DATA_HOME does not count); empty when HOME is not set either.
std::string user_data_folder();
// The player's pictures folder by the desktop's rules: XDG_PICTURES_DIR of user-dirs.dirs (in
// $XDG_CONFIG_HOME, else ~/.config), else of the environment, else ~/Pictures; empty when HOME
// is not set and none of these names an absolute folder.
std::string pictures_folder();
// Makes the folder the working directory. With `make`, a missing folder is made (with its
// parents) and, when it holds no record file, gets a copy of the shipped TOP10.TBL, if one is
// found; without, as to look for a replay, nothing is made. False, with a one-line message in
// *error, when the folder cannot be made or entered or the copy fails.
bool enter_data_folder(const std::string& folder, bool make, std::string* error);
