// The settings file: read whole, checked line by line, and its one line changed as every kept
// file is.
#include "platform/sdl/window_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/kept_file.h"
#include "common/numbers.h"
#include "common/regular_file.h"

namespace fs = std::filesystem;

constexpr size_t MAX_SETTINGS_BYTES = 64 << 10;   // a few lines; anything longer is no settings file

std::string settings_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/zelmaro/zelmaro.conf";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/zelmaro/zelmaro.conf";
    return "";
}

static std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A `name = value` line into its two halves; false for a line of another form. Blank lines and
// lines starting with # are no settings and have no name.
static bool split_line(std::string_view line, std::string_view* name, std::string_view* value) {
    line = trimmed(line);
    *name = {};
    if (line.empty() || line[0] == '#') return true;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    *name = trimmed(line.substr(0, equals));
    *value = trimmed(line.substr(equals + 1));
    return !name->empty();
}

static bool yes_or_no(std::string_view value, std::string_view yes, std::string_view no, bool* setting) {
    if (value != yes && value != no) return false;
    *setting = value == yes;
    return true;
}

static bool whole_number(std::string_view value, int low, int high, int* setting) {
    int number = 0;
    if (!whole_number(value, &number) || number < low || number > high) return false;
    *setting = number;
    return true;
}

// Takes one setting; false for a known name with a value it cannot have. Other names are kept
// in the file for others, and mean nothing here.
static bool take_setting(std::string_view name, std::string_view value, WindowSettings* settings) {
    if (name == "scale") return whole_number(value, 1, 16, &settings->scale);
    if (name == "fullscreen") return yes_or_no(value, "yes", "no", &settings->fullscreen);
    if (name == "aspect") return yes_or_no(value, "square", "filled", &settings->square_pixels);
    if (name == "integer-scale") return yes_or_no(value, "yes", "no", &settings->integer_scale);
    if (name == "volume") return whole_number(value, 0, 100, &settings->volume);
    if (name == "sound") return yes_or_no(value, "on", "off", &settings->sound);
    if (name == "speaker") {
        bool square = false;
        if (!yes_or_no(value, "square", "cone", &square)) return false;
        settings->speaker = square ? SpeakerSound::SQUARE : SpeakerSound::CONE;
        return true;
    }
    if (name == "lang") {
        if (value != "ru" && value != "en") return false;
        settings->lang = value;
    }
    return true;
}

// The file's text; false when it exists but cannot be read (or is far too long for one).
static bool read_text(const std::string& path, std::string* text, std::string* problem) {
    const FileRead read = read_regular_file(path, MAX_SETTINGS_BYTES, text);
    if (read.fault == FileFault::NONE || (read.fault == FileFault::CANNOT_OPEN && read.error_number == ENOENT)) return true;
    *problem = read.fault == FileFault::TOO_LARGE     ? "is too long"
               : read.fault == FileFault::NOT_REGULAR ? "is not a regular file"
                                                       : "cannot be read";
    return false;
}

WindowSettings read_settings(const std::string& path) {
    std::string text, problem;
    if (path.empty() || !read_text(path, &text, &problem)) {
        if (!problem.empty()) std::fprintf(stderr, "zelmaro: the settings file %s %s; the defaults hold\n", path.c_str(), problem.c_str());
        return {};
    }
    WindowSettings settings;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::string_view name, value;
        if (split_line(line, &name, &value) && (name.empty() || take_setting(name, value, &settings))) continue;
        std::fprintf(stderr, "zelmaro: the settings file %s has a bad line %d (\"%s\"); the defaults hold\n",
                     path.c_str(), number, std::string(trimmed(line)).c_str());
        return {};
    }
    return settings;
}

// The text with the one line of `name` set to `value` (added when there is none).
static std::string with_setting(const std::string& text, const std::string& name, const std::string& value) {
    std::vector<std::string> kept;
    bool written = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::string_view line_name, line_value;
        if (split_line(line, &line_name, &line_value) && line_name == name) {
            if (!written) kept.push_back(name + " = " + value);   // a second line of the name goes
            written = true;
        } else {
            kept.push_back(line);
        }
    }
    if (!written) kept.push_back(name + " = " + value);
    std::string changed;
    for (const std::string& line : kept) changed += line + '\n';
    return changed;
}

bool write_setting(const std::string& path, const std::string& name, const std::string& value) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    const FileUpdate update{lock_briefly,
                            [](int fd, std::string* bytes, std::string* reason) {
                                *reason = file_fault_reason(read_regular_file(fd, MAX_SETTINGS_BYTES, bytes),
                                                            MAX_SETTINGS_BYTES);
                                return reason->empty();
                            },
                            [&](const std::string* now, std::string*) -> std::optional<std::string> {
                                return with_setting(now ? *now : "", name, value);
                            }};
    std::string reason;
    if (update_file(path, update, &reason)) return true;
    std::fprintf(stderr, "zelmaro: cannot keep the setting %s in %s: %s\n", name.c_str(), path.c_str(), reason.c_str());
    return false;
}
