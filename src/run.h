// The run after the backend is installed, the same for the desktop and the browser: open the
// display, move into the data folder, start the autoplay when asked, run the program, end.
#pragma once

#include <string>

struct RunPlan {
    std::string data_folder;       // where the run works; empty: the current directory
    bool user_data = false;        // the player's data folder instead
    bool autoplay = false;
    int report_games = 0;          // the autoplay's report mode: games before the end, 0 for none
    std::string no_display_hint;   // told on standard error when no display opens; "" for nothing
};

// The exit status of the run; the backend is closed.
int run(const RunPlan& plan);
