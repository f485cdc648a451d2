// The changes the fault sweep tries, in the working directory, with the preloaded faults armed
// around them:
//   save_driver                    the table loaded, then a result entered as a finished game's
//                                  is (the save and the read back); 0 when all went well, else the
//                                  failure's status with its message on standard error
//   save_driver setting NAME VALUE a window's setting written into zelmaro.conf; 1 when it fails
//   save_driver replay             a short game recorded into replays/ and abandoned; always 0
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/headless/headless.h"
#include "platform/sdl/window_settings.h"
#include "records/record_file.h"
#include "records/record_insertion.h"
#include "records/record_save.h"
#include "services/input_clock.h"
#include "services/program_end.h"
#include "services/replay_recorder.h"
#include "shell/kept_replays.h"
#include "shell/replay_phases.h"

constexpr double RESULT = 1234;
constexpr int REPLAY_READINGS = 200;

// The preload library's switch, when it is there.
static void call_fault_switch(const char* name) {
    if (const auto call = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, name))) call();
}

static void save_result() {
    load_records();
    call_fault_switch("zelmaro_faults_arm");
    update_records([](const RecordTable& now) {
        const int place = find_new_place(now, RESULT);
        return place == 0 ? now : insert_result(now, place, "FAULTS", RESULT);
    });
    reload_saved_records();
}

// Some lines of keys and clock steps, so the recorder writes a few times before the result.
static void record_game() {
    keep_replays_in("replays");
    call_fault_switch("zelmaro_faults_arm");
    const double start = clock_ticks();
    follow_phase_for_replay(Phase::MAIN_MENU, Phase::NEW_GAME);
    for (int reading = 1; reading <= REPLAY_READINGS; ++reading) {
        note_reading(start + reading / 4);
        note_key(reading % 3 == 0 ? "a" : "");
    }
    follow_phase_for_replay(Phase::PLAY, Phase::MAIN_MENU);
}

int main(int argc, char** argv) {
    const std::string change = argc > 1 ? argv[1] : "";
    if (change == "setting" && argc == 4) {
        call_fault_switch("zelmaro_faults_arm");
        const bool written = write_setting("zelmaro.conf", argv[2], argv[3]);
        call_fault_switch("zelmaro_faults_disarm");
        return written ? EXIT_NORMAL : EXIT_FATAL;
    }
    std::string error;
    if (!install_headless(HeadlessOptions{}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return EXIT_SCRIPT_ERROR;
    }
    int status = EXIT_NORMAL;
    try {
        if (change == "replay")
            record_game();
        else
            save_result();
    } catch (const ProgramEnd& end) {
        status = end.exit_status;
    }
    call_fault_switch("zelmaro_faults_disarm");
    return status;
}
