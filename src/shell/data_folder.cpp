// The data folder: the per-user place by the desktop's rules, entering a folder, and the first
// copy of the shipped record table. Without a data folder the run stays where it was started.
#include "shell/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "records/record_file.h"
#include "records/record_save.h"

namespace fs = std::filesystem;

// Where the shipped table is looked for, from the folder of the running program: where
// `cmake --install` puts it beside bin/, then where the build lays it into its own tree.
static std::vector<fs::path> shipped_record_files() {
    std::error_code failure;
    const fs::path program_folder = fs::read_symlink("/proc/self/exe", failure).parent_path();
    if (failure) return {};
    return {program_folder / "../share/zelmaro" / RECORD_FILE_NAME, program_folder / "share/zelmaro" / RECORD_FILE_NAME};
}

std::string user_data_folder() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && data_home[0] == '/') return std::string(data_home) + "/zelmaro";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/zelmaro";
    return "";
}

// An absolute folder set in the environment; empty when unset, empty or relative.
static std::string absolute_folder_from(const char* variable) {
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? value : "";
}

// XDG_PICTURES_DIR="$HOME/..." or "/..." of user-dirs.dirs, the only forms that file holds;
// empty when it has none.
static std::string pictures_folder_from_user_dirs(const std::string& home) {
    std::string config_home = absolute_folder_from("XDG_CONFIG_HOME");
    if (config_home.empty() && !home.empty()) config_home = home + "/.config";
    if (config_home.empty()) return "";
    std::ifstream file(config_home + "/user-dirs.dirs");
    constexpr std::string_view KEY = "XDG_PICTURES_DIR=\"";
    std::string folder;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(KEY, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(KEY.size(), line.size() - KEY.size() - 1);
        if (value.rfind("$HOME", 0) == 0 && !home.empty())
            folder = home + value.substr(5);
        else if (value.rfind('/', 0) == 0)
            folder = value;
    }
    return folder;
}

std::string pictures_folder() {
    const char* home_variable = std::getenv("HOME");
    const std::string home = home_variable ? home_variable : "";
    if (std::string folder = pictures_folder_from_user_dirs(home); !folder.empty()) return folder;
    if (std::string folder = absolute_folder_from("XDG_PICTURES_DIR"); !folder.empty()) return folder;
    return home.empty() ? "" : home + "/Pictures";
}

// The copy is made whole beside the table's place before it takes the name, so a failed copy
// leaves no short table that start-up would refuse. Nothing shipped is no failure here:
// start-up then reports the missing table as ever.
static bool copy_shipped_records(std::string* reason) {
    for (const fs::path& shipped : shipped_record_files()) {
        std::error_code ignored;
        if (!fs::is_regular_file(shipped, ignored)) continue;
        std::string bytes;
        return read_record_file(shipped, &bytes, reason) && create_record_file(bytes, reason);
    }
    return true;
}

bool enter_data_folder(const std::string& folder, bool make, std::string* error) {
    std::error_code failure;
    if (make) fs::create_directories(folder, failure);
    if (!failure) fs::current_path(folder, failure);
    if (failure) {
        *error = "Cannot use the data folder " + folder + ": " + failure.message();
        return false;
    }
    std::string reason;
    if (!make || record_file_present() || copy_shipped_records(&reason)) return true;
    *error = "Cannot copy the record table into " + folder + ": " + reason;
    return false;
}
