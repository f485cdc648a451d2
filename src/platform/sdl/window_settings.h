// The window's settings kept from one run to the next: `name = value` lines in
// $XDG_CONFIG_HOME/zelmaro/zelmaro.conf (else ~/.config/zelmaro/zelmaro.conf). Read at the start
// of a windowed run, under the command line's options, which take their values by the same
// rules; a setting the player changes in the window rewrites its own line alone, and lines of
// other names (warned about when read) stay as they are. Each setting's name, range or words stand in one table.
#pragma once

#include <string>
#include <string_view>

#include "platform/sdl/speaker.h"

constexpr int MAX_SCALE = 16;
constexpr int MAX_VOLUME = 100;

struct WindowSettings {
    int scale = 0;            // window size in multiples of 640 × 480; 0: the largest that fits
    bool fullscreen = false;
    // Every mode fills the same 4:3 frame, as on the original display; square: the 320 × 200
    // and 640 × 400 screens keep square pixels, between black bands.
    bool square_pixels = false;
    bool integer_scale = false;   // the frame only in whole multiples of 640 × 480
    SpeakerSound speaker = SpeakerSound::CONE;
    int volume = MAX_VOLUME;  // per cent; F7 and F8 turn it down and up by 10
    bool sound = true;        // F9 turns it off and on
    std::string lang;         // the language of the texts, by its name; "" when not set
    std::string world;        // the world table's server, http:// or https://; "" for none
    std::string world_name;   // the player's name there, UTF-8
};

// Takes a value for the setting of that name; false for a value it cannot have, or a name of no
// setting.
bool take_setting(std::string_view name, std::string_view value, WindowSettings* settings);
// What a value of the setting must be: "a whole number from 1 to 16", "cone or square".
std::string setting_values(std::string_view name);
// The settings' names, as a list: "scale, fullscreen, ... and lang".
std::string setting_names();

// The settings file's path; "" when neither XDG_CONFIG_HOME (absolute) nor HOME is set.
std::string settings_path();
// The settings of the file; a missing file gives the defaults, an unreadable one too, with a
// warning on standard error. A line that is no setting (of another form, a name of none, a value
// the setting cannot have) is skipped with a warning naming its number, and the other lines
// count. A UTF-8 byte order mark before the first line is read as nothing. The first warning, in
// a few words for the window's title, in *first_warning ("" for none).
WindowSettings read_settings(const std::string& path, std::string* first_warning);
// Sets the one line of `name` to `value` (added when there is none) in the file as it is then,
// under its lock, by update_file: the file holds the old settings or the new ones, and a change
// of another window meanwhile is kept. False, with one warning on standard error, when it fails.
bool write_setting(const std::string& path, const std::string& name, const std::string& value);
// Writes the line of every setting that differs between the two.
void write_changed_settings(const std::string& path, const WindowSettings& before, const WindowSettings& after);
