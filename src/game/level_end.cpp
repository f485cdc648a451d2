// The end of a field: the passed-field box with its tune and the score, and the game-over box
// after the last mower.
#include "game/level_end.h"

#include <string>

#include "game/game_state.h"
#include "game/hazards.h"
#include "services/picture.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "services/sound.h"
#include "services/texts.h"

static const char PASSED_TEXT[] = " Вы прошли";
static const char LEVEL_TEXT[] = "уровень ";
static const char GAME_OVER_MESSAGE[] = "  Кончились косилки !!! ";
// No mode of its own: the level start's MB still holds, so it plays while the game goes on.
static const char* const PASSED_TUNE = "T160O1>L20CDEDCDL10ECC";

// Drawn around the message line, which is printed between the two halves.
static const PictureStep PASSED_BOX_GROUND[] = {
    FilledBox{174, 179, 461, 282, 8},
    Box{231, 223, 400, 240, 15},
    Box{230, 222, 401, 241, 0},
};
// The fill stops at the black frames and the black background of the printed characters.
static const PictureStep PASSED_BOX_FRAME[] = {
    Box{175, 180, 460, 281, 15},
    Box{176, 181, 459, 280, 0},
    Paint{177, 182, 7, 0},
};

Phase field_passed() {
    GameState& s = game_state;
    draw_picture(PASSED_BOX_GROUND, 0, 0);
    locate(15, 30);
    print_text(shown_text(PASSED_TEXT));
    print_number(s.level);
    print_text(shown_text(LEVEL_TEXT));
    new_line();
    draw_picture(PASSED_BOX_FRAME, 0, 0);
    ++s.level;
    s.total_steps += s.steps;
    s.field_steps.push_back(s.steps);
    play_music(PASSED_TUNE);
    wait_for_key();
    return s.level > LAST_LEVEL ? Phase::RECORD_ENTRY : Phase::LEVEL_START;
}

Phase game_over() {
    show_event_box();
    print_event_message(GAME_OVER_MESSAGE);
    draw_mower_icon();
    wait_for_key();
    return Phase::RECORD_TABLE;
}
