// The SDL backend: a resizable window showing the screen in the largest 4:3 frame that fits, the
// keyboard and game controllers in inkey form, a held play, the sound and saved screenshots in
// the window title, the wall clock since midnight and a square-wave tone generator heard through
// a speaker at the volume the player sets.
#pragma once

#include <string>

#include "platform/sdl/speaker.h"

struct SdlOptions {
    int scale = 0;            // window size in multiples of 640 × 480; 0: the largest that fits
    bool fullscreen = false;
    bool mute = false;        // no audio device is opened
    // Every mode fills the same 4:3 frame, as on the original display; square: the 320 × 200
    // and 640 × 400 screens keep square pixels, between black bands.
    bool square_pixels = false;
    bool integer_scale = false;   // the frame only in whole multiples of 640 × 480
    std::string screenshot_folder;   // where F12 saves, made when first needed; "": the working directory
    SpeakerSound speaker = SpeakerSound::CONE;
    int volume = 100;         // 0-100; F7 and F8 turn it down and up by 10
    bool sound = true;        // F9 turns it off and on
    std::string settings_path;   // where a setting the player changes is kept; "": nowhere
};

// Fills `backend` with the SDL operations; nothing opens before backend.open_display().
void install_sdl_backend(const SdlOptions& options);
