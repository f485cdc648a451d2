// The window's title: "Zelmaro", and after a dash a note for a few seconds (a screenshot just
// saved, the sound), else the program's notice, else that play is held.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/backend.h"

struct TitleNote {
    std::string text;          // "" when none
    double until_seconds = 0;  // told until then on the clock
};

constexpr double TITLE_NOTE_SECONDS = 3;

TitleNote title_note(const std::string& text, double now_seconds, double seconds = TITLE_NOTE_SECONDS);
// Sets the title, only when it changes; a note whose time is over goes.
void show_title(SDL_Window* window, TitleNote* note, const Context& context, double now_seconds);
