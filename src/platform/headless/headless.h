// The headless backend: no window and no audio device, a virtual clock that moves only while the
// program waits, a script of timed keys and snapshots, and a log of the tones as they start.
#pragma once

#include <string>
#include <vector>

#include "common/exit_status.h"
#include "platform/backend.h"

constexpr double DEFAULT_CLOCK_START_SECONDS = 43200;   // noon

struct HeadlessOptions {
    std::string script_path;     // empty: no script, the run ends only by headless_request_quit
    double clock_start_seconds = DEFAULT_CLOCK_START_SECONDS;   // seconds since midnight at the start
    std::string audio_log_path;  // empty: no log file (the log is still kept in memory)
};

struct HeadlessTone {
    double start_seconds;        // virtual seconds since the run began
    double frequency_hz;         // 0 for a rest
    double duration_seconds;
};

// Installs a fresh headless backend as `backend`. False, with a one-line message in *error, when
// the script cannot be read or has a bad line, or the audio log cannot be created.
bool install_headless(const HeadlessOptions& options, std::string* error);

// Writes the frame: .png (any graphics or text mode) or .txt (text screen only, 25 rows of UTF-8
// with trailing blanks trimmed). False, with a message in *error, on failure.
bool write_snapshot(const std::string& path, const Frame& frame, std::string* error);

// For tests: the key (in inkey form) enters the keyboard buffer now.
void headless_push_key(const std::string& key);
void headless_set_focus(bool focused);
// For tests: a controller's button is pressed now.
void headless_push_button(PadButton button);
void headless_request_quit();
// Virtual seconds since the run began.
double headless_run_seconds();
// The tones and rests that have started sounding, in order: the first 65536 of them.
const std::vector<HeadlessTone>& headless_tone_log();
