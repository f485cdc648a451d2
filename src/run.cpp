#include "run.h"

#include <cstdio>
#include <filesystem>

#include "autoplay/autoplay.h"
#include "platform/backend.h"
#include "services/fatal_failure.h"
#include "services/program_end.h"
#include "shell/data_folder.h"
#include "shell/kept_replays.h"
#include "shell/program_flow.h"

// Moves the run into the folder of --data-dir (user_data false) or --user-data, made when `make`
// (as enter_data_folder); false with a message in *error.
static bool enter_chosen_folder(const std::string& data_folder, bool user_data, bool make, std::string* error) {
    if (!user_data) return enter_data_folder(data_folder, make, error);
    std::string folder = user_data_folder();
    if (folder.empty()) {
        *error = "Cannot find the data folder: neither XDG_DATA_HOME nor HOME is set";
        return false;
    }
    return enter_data_folder(folder, make, error);
}

// replays/ of the folder the run is in.
static std::string replays_here() {
    std::error_code no_folder;
    return (std::filesystem::current_path(no_folder) / REPLAY_FOLDER_NAME).string();
}

// The replay kept for the plan's place, found by the table of the data folder the run is in (a
// fresh folder has the shipped one by now).
static bool read_place_replay(const RunPlan& plan, Replay* replay, std::string* error) {
    const std::string folder = plan.record_folder.empty() ? replays_here() : plan.record_folder;
    std::string path;
    return find_kept_replay(folder, plan.replay_place, &path, error) && read_replay_file(path, replay, error);
}

int run(const RunPlan& plan) {
    if (!backend.open_display()) {
        backend.close();
        // No window at all: standard error is the only place left for the display message, and
        // for what was missing.
        std::fprintf(stderr, "%s\n", std::string(failure_message(Failure::DISPLAY)).c_str());
        if (!plan.no_display_hint.empty()) std::fprintf(stderr, "zelmaro: %s\n", plan.no_display_hint.c_str());
        return EXIT_FATAL;
    }
    int exit_status = EXIT_NORMAL;
    try {
        // A data folder that cannot be used is shown in the window, as started from a desktop
        // menu no one would read standard error.
        std::string error;
        const bool own_folder = plan.user_data || !plan.data_folder.empty();
        const bool looks_for_place = plan.replay_place > 0;   // only looks: makes no folder and no table
        if (own_folder && !enter_chosen_folder(plan.data_folder, plan.user_data, !looks_for_place, &error) &&
            !looks_for_place)
            fatal_message(error);
        const Replay* replay = plan.replay;
        Replay place_replay;
        if (looks_for_place) {
            if (!error.empty() || !read_place_replay(plan, &place_replay, &error)) {
                std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
                end_program(EXIT_BAD_OPTIONS);
            }
            replay = &place_replay;
        } else if (!plan.record_folder.empty()) {
            keep_replays_in(plan.record_folder);
        } else if (own_folder && plan.keeps_replays) {
            keep_replays_in(replays_here());
        }
        if (plan.autoplay) start_autoplay(plan.report_games);
        if (replay) run_replay(*replay, plan.replay_paced);
        run_program();
    } catch (const ProgramEnd& end) {
        exit_status = end.exit_status;
    }
    backend.close();
    return exit_status;
}
