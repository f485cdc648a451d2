// The program's exit statuses, which scripts and the tests rely on.
#pragma once

constexpr int EXIT_NORMAL = 0;
// No record table, no display, an unusable data folder, a table that cannot be saved.
constexpr int EXIT_FATAL = 1;
// Status 2: the run could not be done as asked.
constexpr int EXIT_BAD_OPTIONS = 2;     // bad options, or a file that is no replay or is cut short
constexpr int EXIT_SCRIPT_ERROR = 2;    // a headless script that cannot be read or has a bad line
constexpr int EXIT_OUTPUT_FAILED = 2;   // a snapshot or the audio log cannot be written
constexpr int EXIT_REPLAY_DIFFERS = 3;  // a replay that does not come to its recorded result or name
