// The SDL backend: a resizable window showing the screen scaled by whole numbers, the keyboard
// in inkey form, the wall clock since midnight and a square-wave tone generator heard through a
// speaker.
#pragma once

#include "platform/sdl/speaker.h"

struct SdlOptions {
    int scale = 0;            // window size in multiples of 640 × 480; 0: the largest that fits
    bool fullscreen = false;
    bool mute = false;        // no audio device is opened
    SpeakerSound speaker = SpeakerSound::CONE;
};

// Fills `backend` with the SDL operations; nothing opens before backend.open_display().
void install_sdl_backend(const SdlOptions& options);
