// The headless backend: virtual clock in whole microseconds, keyboard buffer, the script of
// timed commands as it runs them (headless_script.cpp parses them), the tone log, focus and
// quit. Snapshots are written by headless_snapshot.cpp.
#include "platform/headless/headless.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>

#include "common/regular_file.h"
#include "platform/backend.h"
#include "platform/headless/headless_script.h"

constexpr int64_t MICROSECONDS_PER_INKEY = 1000;   // every poll that finds nothing costs 1 ms
constexpr size_t MAX_SCRIPT_BYTES = 16 << 20;

struct HeadlessState {
    double clock_start_seconds = DEFAULT_CLOCK_START_SECONDS;
    int64_t now_us = 0;             // virtual time since the run began
    std::deque<Input> keys;         // keys and pad buttons, in the order they came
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

// A run of any length keeps its memory: the tones after these go to the audio log only.
constexpr size_t KEPT_TONES = 1 << 16;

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
    headless.exit_status = EXIT_OUTPUT_FAILED;
}

// Moves the tones whose start has come into the log.
static void start_due_tones() {
    while (!headless.waiting_tones.empty() &&
           microseconds_at_or_after(headless.waiting_tones.front().start_seconds) <= headless.now_us) {
        const HeadlessTone tone = headless.waiting_tones.front();
        headless.waiting_tones.pop_front();
        if (headless.tone_log.size() < KEPT_TONES) headless.tone_log.push_back(tone);
        if (headless.audio_log) log_tone(tone);
    }
}

static void carry_out(const ScriptCommand& command) {
    switch (command.action) {
        case ScriptAction::KEYS:
            headless.keys.insert(headless.keys.end(), command.keys.begin(), command.keys.end());
            break;
        case ScriptAction::PAD: headless.keys.push_back(command.button); break;
        case ScriptAction::SNAPSHOT: {
            std::string error;
            if (!write_snapshot(command.path, headless.frame, &error)) {
                std::fprintf(stderr, "zelmaro: %s\n", error.c_str());
                headless.quit = true;
                headless.exit_status = EXIT_OUTPUT_FAILED;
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

static bool headless_poll_input(Input* input) {
    if (headless.keys.empty()) return false;
    *input = headless.keys.front();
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

// Why the file cannot be a script, or "" once its bytes are in *text.
static std::string read_script(const std::string& path, std::string* text) {
    return file_fault_reason(read_regular_file(path, MAX_SCRIPT_BYTES, text), MAX_SCRIPT_BYTES);
}

static bool load_script(const std::string& path, std::string* error) {
    std::string text;
    if (const std::string failure = read_script(path, &text); !failure.empty()) {
        *error = "cannot read the script " + path + ": " + failure;
        return false;
    }
    Script script;
    if (!parse_script(text, &script, error)) {
        *error = path + " " + *error;
        return false;
    }
    headless.script = std::move(script.commands);
    headless.commands_with_keys = script.commands_with_keys;
    return true;
}

bool install_headless(const HeadlessOptions& options, std::string* error) {
    headless_close();
    headless = HeadlessState{};
    headless.clock_start_seconds = options.clock_start_seconds;
    backend = Backend{headless_open_display, headless_present,     headless_queue_tone,
                      headless_poll_input,     headless_clock_seconds, headless_idle,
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

void headless_push_button(PadButton button) { headless.keys.push_back(button); }

void headless_request_quit() { headless.quit = true; }

double headless_run_seconds() { return run_seconds(); }

const std::vector<HeadlessTone>& headless_tone_log() { return headless.tone_log; }
