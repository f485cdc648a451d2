// The save the fault sweep tries: the table in the working directory is loaded, then, with the
// preloaded faults armed, a result enters it as a finished game's does (the save and the read
// back), and the program ends as the game would: 0 when all went well, else the failure's status
// with its message on standard error.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/headless/headless.h"
#include "records/record_file.h"
#include "records/record_insertion.h"
#include "records/record_save.h"
#include "services/program_end.h"

constexpr double RESULT = 1234;

// The preload library's switch, when it is there.
static void call_fault_switch(const char* name) {
    if (const auto call = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, name))) call();
}

int main() {
    std::string error;
    if (!install_headless(HeadlessOptions{}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return EXIT_SCRIPT_ERROR;
    }
    int status = EXIT_NORMAL;
    try {
        load_records();
        call_fault_switch("zelmaro_faults_arm");
        update_records([](const RecordTable& now) {
            const int place = find_new_place(now, RESULT);
            return place == 0 ? now : insert_result(now, place, "FAULTS", RESULT);
        });
        reload_saved_records();
    } catch (const ProgramEnd& end) {
        status = end.exit_status;
    }
    call_fault_switch("zelmaro_faults_disarm");
    return status;
}
