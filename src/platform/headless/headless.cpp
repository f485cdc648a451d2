// The headless backend: virtual clock in whole microseconds, keyboard buffer, the script of
// timed commands, the tone log, focus and quit. Snapshots are written by headless_snapshot.cpp.
#include "platform/headless/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>

#include "common/cp866.h"
#include "platform/backend.h"

constexpr int64_t MICROSECONDS_PER_INKEY = 1000;   // every poll that finds nothing costs 1 ms
constexpr double MAX_SCRIPT_SECONDS = 86400;        // a day of virtual time
constexpr size_t MAX_SCRIPT_BYTES = 16 << 20;

enum class ScriptAction { KEYS, PAD, SNAPSHOT, QUIT, BLUR, FOCUS };

struct ScriptCommand {
    int64_t at_us;                  // run time at which it is carried out
    ScriptAction action;
    std::vector<std::string> keys;  // KEYS
    std::string path;               // SNAPSHOT
    PadButton button = PadButton::A;  // PAD
};

struct HeadlessState {
    double clock_start_seconds = DEFAULT_CLOCK_START_SECONDS;
    int64_t now_us = 0;             // virtual time since the run began
    std::deque<std::string> keys;
    std::vector<ScriptCommand> script;
    size_t next_command = 0;
    size_t commands_with_keys = 0;  // script commands up to and including the last that types keys
    bool quit = false;
    int exit_status = 0;
    bool focus = true;
    Frame frame;                             // the picture last handed over
    double tone_queue_end_seconds = 0;       // run time at which the queued tones have sounded
    std::deque<HeadlessTone> waiting_tones;  // queued, not yet started
    std::vector<HeadlessTone> tone_log;
    FILE* audio_log = nullptr;
    std::string audio_log_path;
};

static HeadlessState headless;

// Run time in microseconds, rounded up but forgiving the last bits of rounding noise.
static int64_t microseconds_at_or_after(double run_seconds) {
    return static_cast<int64_t>(std::ceil(run_seconds * 1e6 - 1e-3));
}

static double run_seconds() { return static_cast<double>(headless.now_us) / 1e6; }

// Each line is flushed at once, so a write error ends the run at the next wait after the tone
// that met it, rather than leaving a short log behind a run that seemed to succeed.
static void log_tone(const HeadlessTone& tone) {
    if (std::fprintf(headless.audio_log, "%.6f %.2f %.6f\n", tone.start_seconds, tone.frequency_hz,
                     tone.duration_seconds) >= 0 &&
        std::fflush(headless.audio_log) == 0)
        return;
    std::fprintf(stderr, "zelmaro: cannot write the audio log %s: %s\n", headless.audio_log_path.c_str(),
                 std::strerror(errno));
    std::fclose(headless.audio_log);
    headless.audio_log = nullptr;
    headless.quit = true;
    headless.exit_status = EXIT_SCRIPT_ERROR;
}

// Moves the tones whose start has come into the log.
static void start_due_tones() {
    while (!headless.waiting_tones.empty() &&
           microseconds_at_or_after(headless.waiting_tones.front().start_seconds) <= headless.now_us) {
        const HeadlessTone tone = headless.waiting_tones.front();
        headless.waiting_tones.pop_front();
        headless.tone_log.push_back(tone);
        if (headless.audio_log) log_tone(tone);
    }
}

static void carry_out(const ScriptCommand& command) {
    switch (command.action) {
        case ScriptAction::KEYS:
            headless.keys.insert(headless.keys.end(), command.keys.begin(), command.keys.end());
            break;
        case ScriptAction::PAD:   // what Start types depends on the picture it is pressed on
            headless.keys.push_back(pad_key(command.button, headless.frame.play));
            break;
        case ScriptAction::SNAPSHOT: {
            std::string error;
            if (!write_snapshot(command.path, headless.frame, &error)) {
                std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
                headless.quit = true;
                headless.exit_status = EXIT_SCRIPT_ERROR;
            }
            break;
        }
        case ScriptAction::QUIT: headless.quit = true; break;
        case ScriptAction::BLUR: headless.focus = false; break;
        case ScriptAction::FOCUS: headless.focus = true; break;
    }
}

// Lets virtual time run to target_us, carrying out the script commands due on the way at their
// own times. A quit (or the end of the script) stops the clock where it happened.
static void advance_to(int64_t target_us) {
    while (!headless.quit && headless.next_command < headless.script.size() &&
           headless.script[headless.next_command].at_us <= target_us) {
        const ScriptCommand& command = headless.script[headless.next_command++];
        headless.now_us = std::max(headless.now_us, command.at_us);
        start_due_tones();
        carry_out(command);
        if (headless.next_command == headless.script.size()) headless.quit = true;
    }
    if (!headless.quit) headless.now_us = std::max(headless.now_us, target_us);
    start_due_tones();
}

static bool headless_open_display() { return true; }

static void headless_present(const Frame& frame) { headless.frame = frame; }

static void headless_queue_tone(double frequency_hz, double seconds) {
    double start = std::max(run_seconds(), headless.tone_queue_end_seconds);
    headless.tone_queue_end_seconds = start + seconds;
    headless.waiting_tones.push_back({start, frequency_hz, seconds});
    start_due_tones();
}

static bool headless_poll_key(std::string* key) {
    if (headless.keys.empty()) return false;
    *key = headless.keys.front();
    headless.keys.pop_front();
    return true;
}

static double headless_clock_seconds() { return headless.clock_start_seconds + run_seconds(); }

static void headless_idle(double) { advance_to(headless.now_us + MICROSECONDS_PER_INKEY); }

// Always moves on by at least a microsecond, so no wait can stand still.
static void headless_wait_until(double clock_seconds) {
    int64_t target_us = microseconds_at_or_after(clock_seconds - headless.clock_start_seconds);
    advance_to(std::max(target_us, headless.now_us + 1));
}

// Keys waiting, or a key or pad command of the script still to come. Without either, a wait for
// a key could only end by the script running out.
static bool headless_keys_may_come() {
    return !headless.keys.empty() || (!headless.quit && headless.next_command < headless.commands_with_keys);
}

static MachineState headless_machine_state() {
    return {headless.quit, headless.exit_status, headless.focus, headless_keys_may_come()};
}

static void headless_close() {
    if (headless.audio_log) std::fclose(headless.audio_log);
    headless.audio_log = nullptr;
}

// The whole word as a number; false when anything else is in it.
template <typename Number>
static bool parse_whole(std::string_view word, Number* value) {
    auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), *value);
    return fault == std::errc() && end == word.data() + word.size();
}

// Names of the `key` command, in inkey form.
static bool key_by_name(std::string_view name, std::string* key) {
    static const std::pair<std::string_view, std::string> NAMED_KEYS[] = {
        {"up", KEY_UP},         {"down", KEY_DOWN},       {"left", KEY_LEFT},   {"right", KEY_RIGHT},
        {"enter", KEY_ENTER},   {"esc", KEY_ESCAPE},      {"backspace", KEY_BACKSPACE},
        {"tab", KEY_TAB},          {"pause", KEY_PAUSE},     {"space", " "},
    };
    for (const auto& [known, value] : NAMED_KEYS) {
        if (name == known) {
            *key = value;
            return true;
        }
    }
    int number = 0;
    if (name.size() < 2 || name[0] != 'f' || !parse_whole(name.substr(1), &number) || number < 1 || number > 12)
        return false;
    *key = function_key(number);
    return true;
}

// Buttons of the `pad` command.
static bool pad_button_by_name(std::string_view name, PadButton* button) {
    static const std::pair<std::string_view, PadButton> BUTTONS[] = {
        {"up", PadButton::UP}, {"down", PadButton::DOWN}, {"left", PadButton::LEFT}, {"right", PadButton::RIGHT},
        {"a", PadButton::A},   {"b", PadButton::B},       {"start", PadButton::START}, {"back", PadButton::BACK},
    };
    for (const auto& [known, value] : BUTTONS) {
        if (name == known) {
            *button = value;
            return true;
        }
    }
    return false;
}

static std::string_view next_word(std::string_view& rest) {
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) start = rest.size();
    size_t end = std::min(rest.find_first_of(" \t", start), rest.size());
    std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

static bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// One script line into a command; a message in *error when the line is not understood.
static bool parse_command(std::string_view line, ScriptCommand* command, std::string* error) {
    std::string_view rest = line;
    std::string_view time_word = next_word(rest);
    double seconds = 0;
    if (!parse_whole(time_word, &seconds) || !(seconds >= 0)) {
        *error = "expected a time in seconds, found \"" + std::string(time_word) + "\"";
        return false;
    }
    if (seconds > MAX_SCRIPT_SECONDS) {
        *error = "the time " + std::string(time_word) + " lies beyond a day (86400 s) of virtual time";
        return false;
    }
    command->at_us = std::llround(seconds * 1e6);
    std::string_view verb = next_word(rest);
    if (verb == "key") {
        std::string_view name = next_word(rest);
        command->action = ScriptAction::KEYS;
        std::string key;
        if (name == "text") {
            if (!rest.empty()) rest.remove_prefix(1);   // the text is all after one blank
            if (!is_utf8(rest)) {
                *error = "key text needs UTF-8 text";
                return false;
            }
            for (char c : to_cp866(rest)) command->keys.push_back(std::string(1, c));
            rest = {};
            if (command->keys.empty()) {
                *error = "key text needs characters that code page 866 has";
                return false;
            }
        } else if (name == "char") {
            std::string_view code_word = next_word(rest);
            int code = 0;
            if (!parse_whole(code_word, &code) || code < 1 || code > 255) {
                *error = "key char needs a code 1-255, found \"" + std::string(code_word) + "\"";
                return false;
            }
            command->keys.push_back(std::string(1, static_cast<char>(code)));
        } else if (key_by_name(name, &key)) {
            command->keys.push_back(key);
        } else {
            *error = "unknown key \"" + std::string(name) + "\"";
            return false;
        }
    } else if (verb == "pad") {
        std::string_view name = next_word(rest);
        if (!pad_button_by_name(name, &command->button)) {
            *error = "unknown pad button \"" + std::string(name) + "\"";
            return false;
        }
        command->action = ScriptAction::PAD;
    } else if (verb == "snapshot") {
        size_t start = rest.find_first_not_of(" \t");
        size_t last = rest.find_last_not_of(" \t");
        command->path = start == std::string_view::npos ? "" : std::string(rest.substr(start, last - start + 1));
        if (command->path.find('\0') != std::string::npos) {
            *error = "snapshot name holds a NUL byte";
            return false;
        }
        if (!ends_with(command->path, ".png") && !ends_with(command->path, ".txt")) {
            *error = "snapshot needs a file ending in .png or .txt";
            return false;
        }
        command->action = ScriptAction::SNAPSHOT;
        rest = {};
    } else if (verb == "quit") {
        command->action = ScriptAction::QUIT;
    } else if (verb == "blur") {
        command->action = ScriptAction::BLUR;
    } else if (verb == "focus") {
        command->action = ScriptAction::FOCUS;
    } else {
        *error = "unknown command \"" + std::string(verb) + "\"";
        return false;
    }
    if (!next_word(rest).empty()) {
        *error = "unexpected text after the command";
        return false;
    }
    return true;
}

// Why the open file cannot be a script, or "" once its bytes are in *text. Only a regular file
// is read: a FIFO or a device could block or never end.
static std::string read_open_script(int fd, std::string* text) {
    struct stat status;
    if (::fstat(fd, &status) != 0) return std::strerror(errno);
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    char block[4096];
    for (ssize_t count; (count = ::read(fd, block, sizeof block)) != 0;) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::strerror(errno);
        text->append(block, static_cast<size_t>(count));
        if (text->size() > MAX_SCRIPT_BYTES) return "larger than " + std::to_string(MAX_SCRIPT_BYTES) + " bytes";
    }
    return "";
}

static bool read_script(const std::string& path, std::string* text, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const std::string failure = fd < 0 ? std::strerror(errno) : read_open_script(fd, text);
    if (fd >= 0) ::close(fd);
    if (failure.empty()) return true;
    *error = "cannot read the script " + path + ": " + failure;
    return false;
}

static bool load_script(const std::string& path, std::string* error) {
    std::string text;
    if (!read_script(path, &text, error)) return false;
    std::string_view rest = text;
    for (int number = 1; !rest.empty(); ++number) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        ScriptCommand command{};
        std::string message;
        if (!parse_command(line, &command, &message)) {
            *error = path + " line " + std::to_string(number) + ": " + message;
            return false;
        }
        headless.script.push_back(std::move(command));
        const ScriptAction action = headless.script.back().action;
        if (action == ScriptAction::KEYS || action == ScriptAction::PAD) headless.commands_with_keys = headless.script.size();
    }
    return true;
}

bool install_headless(const HeadlessOptions& options, std::string* error) {
    headless_close();
    headless = HeadlessState{};
    headless.clock_start_seconds = options.clock_start_seconds;
    backend = Backend{headless_open_display, headless_present,     headless_queue_tone,
                      headless_poll_key,     headless_clock_seconds, headless_idle,
                      headless_wait_until,   headless_machine_state, headless_close};
    if (!options.script_path.empty()) {
        if (!load_script(options.script_path, error)) return false;
        if (headless.script.empty()) {
            *error = options.script_path + ": the script has no commands, so the run would never end";
            return false;
        }
    }
    if (!options.audio_log_path.empty()) {
        headless.audio_log = std::fopen(options.audio_log_path.c_str(), "w");
        if (!headless.audio_log) {
            *error = "cannot create the audio log " + options.audio_log_path + ": " + std::strerror(errno);
            return false;
        }
        headless.audio_log_path = options.audio_log_path;
    }
    return true;
}

void headless_push_key(const std::string& key) { headless.keys.push_back(key); }

void headless_set_focus(bool focused) { headless.focus = focused; }

void headless_request_quit() { headless.quit = true; }

double headless_run_seconds() { return run_seconds(); }

const std::vector<HeadlessTone>& headless_tone_log() { return headless.tone_log; }
