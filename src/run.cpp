#include "run.h"

#include <cstdio>

#include "autoplay/autoplay.h"
#include "platform/backend.h"
#include "services/fatal_failure.h"
#include "services/program_end.h"
#include "shell/data_folder.h"
#include "shell/program_flow.h"

// Moves the run into the folder of the plan; false with a message in *error.
static bool enter_chosen_folder(const RunPlan& plan, std::string* error) {
    if (!plan.user_data) return enter_data_folder(plan.data_folder, error);
    std::string folder = user_data_folder();
    if (folder.empty()) {
        *error = "Cannot find the data folder: neither XDG_DATA_HOME nor HOME is set";
        return false;
    }
    return enter_data_folder(folder, error);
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
        if ((plan.user_data || !plan.data_folder.empty()) && !enter_chosen_folder(plan, &error)) fatal_message(error);
        if (plan.autoplay) start_autoplay(plan.report_games);
        run_program();
    } catch (const ProgramEnd& end) {
        exit_status = end.exit_status;
    }
    backend.close();
    return exit_status;
}
