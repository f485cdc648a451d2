// The SDL backend: a resizable window showing the screen in the largest 4:3 frame that fits, the
// keyboard and game controllers in inkey form, a held play, the sound and saved screenshots in
// the window title, the wall clock since midnight and a square-wave tone generator heard through
// a speaker at the volume the player sets.
#pragma once

#include <string>

#include "platform/sdl/window_settings.h"

// The kept settings (the language among them is the services') and what this run alone asks for.
struct SdlOptions : WindowSettings {
    bool mute = false;        // no audio device is opened
    std::string screenshot_folder;   // where F12 saves, made when first needed; "": the working directory
    std::string settings_path;   // where a setting the player changes is kept; "": nowhere
    std::string settings_warning;   // the first thing wrong in the settings file, told in the title
};

// Fills `backend` with the SDL operations; nothing opens before backend.open_display().
void install_sdl_backend(const SdlOptions& options);
