// The run after the backend is installed, the same for the desktop and the browser: open the
// display, move into the data folder, find a kept replay or keep the replays, start the autoplay or a playback when
// asked, run the program, end.
#pragma once

#include <string>

#include "services/replay_file.h"

struct RunPlan {
    std::string data_folder;       // where the run works; empty: the current directory
    bool user_data = false;        // the player's data folder instead
    bool autoplay = false;
    int report_games = 0;          // the autoplay's report mode: games before the end, 0 for none
    std::string no_display_hint;   // told on standard error when no display opens; "" for nothing
    std::string record_folder;     // --record-to: the replays kept there, in any mode
    bool keeps_replays = false;    // the window or the page: in replays/ of a data folder of its own
    const Replay* replay = nullptr;   // played back from the main menu to its result
    int replay_place = 0;          // or the replay kept for this place (1-10) of the data folder's table:
                                   // in record_folder, else in replays/ of the data folder
    bool replay_paced = false;     // at its own pace, as watched (not the check)
};

// The exit status of the run; the backend is closed.
int run(const RunPlan& plan);
