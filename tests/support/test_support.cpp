// The shared test fixture: fresh headless runs, keys, program ends and the tone log.
#include "test_support.h"

#include <cstdlib>

#include "services/screen.h"
#include "services/sound.h"
#include "services/program_end.h"

void start_fresh_run(double clock_seconds) {
    HeadlessOptions options;
    options.clock_start_seconds = clock_seconds;
    std::string error;
    ASSERT_TRUE(install_headless(options, &error)) << error;
    screen = Screen{};
    reset_music_state();
}

void push_keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) headless_push_key(key);
}

int run_to_program_end(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramEnd& end) {
        return end.exit_status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
}

const std::vector<HeadlessTone>& tone_log() { return headless_tone_log(); }

double run_seconds() { return headless_run_seconds(); }

std::string source_path(const std::string& relative) {
    const char* root = std::getenv("ZELMARO_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}
