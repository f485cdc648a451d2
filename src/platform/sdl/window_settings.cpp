// The settings file: read whole, checked line by line, and its one line changed as every kept
// file is.
#include "platform/sdl/window_settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>
#include <vector>

#include "common/kept_file.h"
#include "common/language.h"
#include "common/listing.h"
#include "common/numbers.h"
#include "common/regular_file.h"
#include "common/world_name.h"

namespace fs = std::filesystem;

// A longer file is refused whole, not cut short: read_settings then gives the defaults, and
// write_setting leaves the file as it is.
constexpr size_t MAX_SETTINGS_BYTES = 64 << 10;   // a few lines; anything longer is no settings file

// A relative XDG_CONFIG_HOME counts as unset and HOME is tried next. The empty result makes
// read_settings give the defaults without a warning.
std::string settings_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/zelmaro/zelmaro.conf";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/zelmaro/zelmaro.conf";
    return "";
}

// The carriage return counts as a blank, so a file with CR LF line ends reads the same. The result
// points into the caller's text, which must outlive it.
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
    // The first equals sign divides the line, so "a = b = c" gives the name "a" and the value "b =
    // c".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    *name = trimmed(line.substr(0, equals));
    *value = trimmed(line.substr(equals + 1));
    return !name->empty();
}

// A setting's value is a whole number in its range, or one of its words, held as the word's
// place among them (false and true, or an enumeration's values in order); or a text, which
// take_text takes when it is one the setting can have, as `text_needs` tells.
struct Setting {
    std::string_view name;
    int low = 0, high = 0;
    std::span<const std::string_view> words;   // none for a number
    int (*get)(const WindowSettings&);
    void (*set)(WindowSettings*, int value);
    bool (*take_text)(WindowSettings*, std::string_view value) = nullptr;
    std::string_view text_needs = {};
};

// A server's address: http or https, a host and perhaps a port, nothing that could be taken for
// a path, a query or a second request; its trailing slash goes.
static bool take_world_address(WindowSettings* settings, std::string_view address) {
    if (address.ends_with('/')) address.remove_suffix(1);
    const size_t host = address.starts_with("http://") ? 7 : address.starts_with("https://") ? 8 : 0;
    if (host == 0 || host == address.size()) return false;
    for (char c : address.substr(host))
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view(".-:[]").find(c) == std::string_view::npos)
            return false;
    settings->world = address;
    return true;
}

constexpr std::string_view NO_YES[] = {"no", "yes"};
constexpr std::string_view ASPECTS[] = {"filled", "square"};
constexpr std::string_view SPEAKERS[] = {"cone", "square"};   // in the order of SpeakerSound
constexpr std::string_view OFF_ON[] = {"off", "on"};

// Unset, lang is no word: -1.
static int language_place(const std::string& lang) {
    const std::optional<Language> language = language_named(lang);
    return language ? static_cast<int>(*language) : -1;
}

static const Setting SETTINGS[] = {
    {"scale", 1, MAX_SCALE, {}, [](const WindowSettings& s) { return s.scale; },
     [](WindowSettings* s, int v) { s->scale = v; }},
    {"fullscreen", 0, 0, NO_YES, [](const WindowSettings& s) -> int { return s.fullscreen; },
     [](WindowSettings* s, int v) { s->fullscreen = v; }},
    {"integer-scale", 0, 0, NO_YES, [](const WindowSettings& s) -> int { return s.integer_scale; },
     [](WindowSettings* s, int v) { s->integer_scale = v; }},
    {"aspect", 0, 0, ASPECTS, [](const WindowSettings& s) -> int { return s.square_pixels; },
     [](WindowSettings* s, int v) { s->square_pixels = v; }},
    {"speaker", 0, 0, SPEAKERS, [](const WindowSettings& s) { return static_cast<int>(s.speaker); },
     [](WindowSettings* s, int v) { s->speaker = static_cast<SpeakerSound>(v); }},
    {"volume", 0, MAX_VOLUME, {}, [](const WindowSettings& s) { return s.volume; },
     [](WindowSettings* s, int v) { s->volume = v; }},
    {"sound", 0, 0, OFF_ON, [](const WindowSettings& s) -> int { return s.sound; },
     [](WindowSettings* s, int v) { s->sound = v; }},
    {"lang", 0, 0, LANGUAGE_NAMES, [](const WindowSettings& s) { return language_place(s.lang); },
     [](WindowSettings* s, int v) { s->lang = LANGUAGE_NAMES[v]; }},
    {"world", 0, 0, {}, nullptr, nullptr, take_world_address, "an address http://HOST[:PORT] or https://HOST[:PORT]"},
    {"world-name", 0, 0, {}, nullptr, nullptr,
     [](WindowSettings* s, std::string_view v) {
         if (!world_name_fault(v).empty()) return false;
         s->world_name = v;
         return true;
     },
     "1 to 8 letters (Latin or Cyrillic), digits, blanks or printable signs, not all blanks"},
};

static const Setting* setting_named(std::string_view name) {
    for (const Setting& setting : SETTINGS)
        if (setting.name == name) return &setting;
    return nullptr;
}

bool take_setting(std::string_view name, std::string_view value, WindowSettings* settings) {
    const Setting* setting = setting_named(name);
    if (!setting) return false;
    if (setting->take_text) return setting->take_text(settings, value);
    int number = 0;
    if (setting->words.empty()) {
        if (!whole_number(value, &number) || number < setting->low || number > setting->high) return false;
    } else {
        const auto word = std::find(setting->words.begin(), setting->words.end(), value);
        if (word == setting->words.end()) return false;
        number = static_cast<int>(word - setting->words.begin());
    }
    setting->set(settings, number);
    return true;
}

std::string setting_values(std::string_view name) {
    const Setting& setting = *setting_named(name);
    if (setting.take_text) return std::string(setting.text_needs);
    if (setting.words.empty())
        return "a whole number from " + std::to_string(setting.low) + " to " + std::to_string(setting.high);
    return listed({setting.words.begin(), setting.words.end()}, " or ");
}

std::string setting_names() {
    std::vector<std::string> names;
    for (const Setting& setting : SETTINGS) names.emplace_back(setting.name);
    return listed(names, " and ");
}

// Some editors begin a UTF-8 file with a byte order mark, which is no part of its first line.
static std::string without_byte_order_mark(const std::string& text) {
    constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";
    return text.starts_with(UTF8_BOM) ? text.substr(UTF8_BOM.size()) : text;
}

// The file's text; false when it exists but cannot be read (or is far too long for one).
static bool read_text(const std::string& path, std::string* text, std::string* problem) {
    const FileRead read = read_regular_file(path, MAX_SETTINGS_BYTES, text);
    // A file that does not exist is no failure, so that a first write_setting can create it.
    if (read.fault == FileFault::NONE || (read.fault == FileFault::CANNOT_OPEN && read.error_number == ENOENT)) return true;
    *problem = read.fault == FileFault::TOO_LARGE     ? "is too long"
               : read.fault == FileFault::NOT_REGULAR ? "is not a regular file"
                                                       : "cannot be read";
    return false;
}

// What is wrong with a line, "" for none: a line of another form, a name of no setting, a value
// the setting cannot have.
static std::string line_fault(std::string_view line, WindowSettings* settings) {
    std::string_view name, value;
    if (!split_line(line, &name, &value)) return "\"" + std::string(trimmed(line)) + "\" is no name = value line";
    if (name.empty() || take_setting(name, value, settings)) return "";
    if (!setting_named(name)) return std::string(name) + " is no setting";
    return std::string(name) + " needs " + setting_values(name) + ", not \"" + std::string(value) + "\"";
}

WindowSettings read_settings(const std::string& path, std::string* first_warning) {
    WindowSettings settings;
    std::string text, problem;
    if (path.empty()) return settings;
    if (!read_text(path, &text, &problem)) {
        std::fprintf(stderr, "zelmaro: the settings file %s %s; the defaults hold\n", path.c_str(), problem.c_str());
        *first_warning = "the settings file " + problem;
        return settings;
    }
    std::istringstream lines(without_byte_order_mark(text));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string fault = line_fault(line, &settings);
        if (fault.empty()) continue;
        const std::string warning = "line " + std::to_string(number) + ": " + fault;
        std::fprintf(stderr, "zelmaro: the settings file %s, %s; the line is skipped\n", path.c_str(), warning.c_str());
        if (first_warning->empty()) *first_warning = "settings file " + warning;
    }
    return settings;
}

// The text with the one line of `name` set to `value` (added when there is none).
static std::string with_setting(const std::string& text, const std::string& name, const std::string& value) {
    std::vector<std::string> kept;
    bool written = false;
    std::istringstream lines(without_byte_order_mark(text));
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

void write_changed_settings(const std::string& path, const WindowSettings& before, const WindowSettings& after) {
    for (const Setting& setting : SETTINGS) {
        if (setting.take_text) continue;   // the window changes no text
        const int value = setting.get(after);
        if (value == setting.get(before)) continue;
        write_setting(path, std::string(setting.name),
                      setting.words.empty() ? std::to_string(value) : std::string(setting.words[value]));
    }
}
