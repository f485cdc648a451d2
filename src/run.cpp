#include "run.h"

#include <cstdio>
#include <filesystem>

#include "autoplay/autoplay.h"
#include "platform/backend.h"
#include "services/fatal_failure.h"
#include "services/program_end.h"
#include "shell/data_folder.h"
#include "shell/program_flow.h"
#include "shell/replays.h"

bool enter_chosen_folder(const std::string& data_folder, bool user_data, bool make, std::string* error) {
    if (!user_data) return enter_data_folder(data_folder, make, error);
    std::string folder = user_data_folder();
    if (folder.empty()) {
        *error = "Cannot find the data folder: neither XDG_DATA_HOME nor HOME is set";
        return false;
    }
    return enter_data_folder(folder, make, error);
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
        if (own_folder && !enter_chosen_folder(plan.data_folder, plan.user_data, true, &error)) fatal_message(error);
        std::error_code no_folder;
        if (!plan.record_folder.empty())
            keep_replays_in(plan.record_folder);
        else if (own_folder && plan.keeps_replays)
            keep_replays_in((std::filesystem::current_path(no_folder) / REPLAY_FOLDER_NAME).string());
        if (plan.autoplay) start_autoplay(plan.report_games);
        if (plan.replay) run_replay(*plan.replay, plan.replay_paced);
        run_program();
    } catch (const ProgramEnd& end) {
        exit_status = end.exit_status;
    }
    backend.close();
    return exit_status;
}
