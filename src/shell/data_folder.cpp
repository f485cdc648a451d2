// The data folder: the per-user place by the desktop's rules, entering a folder, and the first
// copy of the shipped record table. Without a data folder the run stays where it was started.
#include "shell/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "records/record_file.h"
#include "records/record_save.h"

namespace fs = std::filesystem;

// Where the shipped table is looked for, in order: where `cmake --install` puts it, then the
// source tree, for a build that was never installed.
static const char* const SHIPPED_RECORD_FILES[] = {ZELMARO_INSTALLED_RECORDS, ZELMARO_SOURCE_RECORDS};

std::string user_data_folder() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && data_home[0] == '/') return std::string(data_home) + "/zelmaro";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/zelmaro";
    return "";
}

// The copy is made whole beside the table's place before it takes the name, so a failed copy
// leaves no short table that start-up would refuse. Nothing shipped is no failure here:
// start-up then reports the missing table as ever.
static bool copy_shipped_records(std::string* reason) {
    for (const char* shipped : SHIPPED_RECORD_FILES) {
        std::error_code ignored;
        if (!fs::is_regular_file(shipped, ignored)) continue;
        std::string bytes;
        return read_record_file(shipped, &bytes, reason) && create_record_file(bytes, reason);
    }
    return true;
}

bool enter_data_folder(const std::string& folder, std::string* error) {
    std::error_code failure;
    fs::create_directories(folder, failure);
    if (!failure) fs::current_path(folder, failure);
    if (failure) {
        *error = "Cannot use the data folder " + folder + ": " + failure.message();
        return false;
    }
    std::string reason;
    if (record_file_present() || copy_shipped_records(&reason)) return true;
    *error = "Cannot copy the record table into " + folder + ": " + reason;
    return false;
}
