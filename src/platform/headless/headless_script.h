// The headless script language: timed commands, one a line ("AT_SECONDS COMMAND"), for keys,
// pad buttons, snapshots, focus and the end of the run. Parsing only: headless.cpp runs them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

constexpr double MAX_SCRIPT_SECONDS = 86400;   // a day of virtual time

enum class ScriptAction { KEYS, PAD, SNAPSHOT, QUIT, BLUR, FOCUS };

struct ScriptCommand {
    int64_t at_us;                  // run time at which it is carried out
    ScriptAction action;
    std::vector<std::string> keys;  // KEYS
    std::string path;               // SNAPSHOT
    PadButton button = PadButton::A;  // PAD
};

struct Script {
    std::vector<ScriptCommand> commands;
    size_t commands_with_keys = 0;  // commands up to and including the last that types keys
};

// The script's text as commands; false with "line N: " and what was not understood in *error.
bool parse_script(std::string_view text, Script* script, std::string* error);
