/*
 * Stamps a note with its end time, then builds the title from it, clearing the note first once
 * that time is reached, so the same call already shows the notice or the pause.
 */
#include "platform/sdl/window_title.h"

TitleNote title_note(const std::string& text, double now_seconds, double seconds) { return {text, now_seconds + seconds}; }

void show_title(SDL_Window* window, TitleNote* note, const Context& context, double now_seconds) {
    if (!note->text.empty() && now_seconds >= note->until_seconds) note->text.clear();
    std::string title = "Zelmaro";
    if (!note->text.empty())
        title += " — " + note->text;
    else if (!context.notice.empty())
        title += " — " + context.notice;
    else if (context.showing == Showing::PLAY_HELD)
        title += " — paused";
    if (title != SDL_GetWindowTitle(window)) SDL_SetWindowTitle(window, title.c_str());
}
