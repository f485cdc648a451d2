// The window's settings kept from one run to the next: `name = value` lines in
// $XDG_CONFIG_HOME/zelmaro/zelmaro.conf (else ~/.config/zelmaro/zelmaro.conf). Read at the start
// of a windowed run, under the command line's options; a setting the player changes in the
// window rewrites its own line alone, and lines of other names stay as they are.
#pragma once

#include <string>

#include "platform/sdl/speaker.h"

struct WindowSettings {
    int scale = 0;                 // scale = N (1-16); 0: the largest that fits
    bool fullscreen = false;       // fullscreen = yes | no
    bool square_pixels = false;    // aspect = filled | square
    bool integer_scale = false;    // integer-scale = yes | no
    SpeakerSound speaker = SpeakerSound::CONE;   // speaker = cone | square
    int volume = 100;              // volume = 0-100 (in steps of 10 from the window's keys)
    bool sound = true;             // sound = on | off
    std::string lang;              // lang = ru | en, the language of the texts; "" when not set
};

// The settings file's path; "" when neither XDG_CONFIG_HOME (absolute) nor HOME is set.
std::string settings_path();
// The settings of the file; a missing file gives the defaults. An unreadable or malformed file
// gives the defaults too, with one warning on standard error.
WindowSettings read_settings(const std::string& path);
// Sets the one line of `name` to `value` (added when there is none) in the file as it is then,
// under its lock, by update_file: the file holds the old settings or the new ones, and a change
// of another window meanwhile is kept. False, with one warning on standard error, when it fails.
bool write_setting(const std::string& path, const std::string& name, const std::string& value);
