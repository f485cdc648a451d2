// The hazards: strawberry, stone, empty tank and step limit. Each shows the shared event box
// with its icon and message, takes a mower and sends play back to the level start.
#include "game/hazards.h"

#include <string>

#include "game/barrels.h"
#include "game/game_state.h"
#include "game/level_setup.h"
#include "game/mower_pictures.h"
#include "services/picture.h"
#include "services/input_clock.h"
#include "services/screen.h"
#include "services/sound.h"
#include "services/texts.h"

static const char STRAWBERRY_MESSAGE[] = " Вы скосили клубничку ! ";
static const char STONE_MESSAGE[] = " Вы наехали на камень ! ";
static const char FUEL_OUT_MESSAGE[] = " У Вас кончился бензин! ";
static const char BREAKDOWN_MESSAGE[] = " Ваша косилка сломалась ";
static const char* const LOSS_TUNE = "MBO0L32EFGEFDC";

// Absolute coordinates. The final fill is stopped by the black frames and the icon well.
static const PictureStep EVENT_BOX[] = {
    FilledBox{188, 208, 461, 282, 8},
    Box{189, 209, 460, 281, 15},
    Box{190, 210, 459, 280, 0},
    FilledBox{199, 223, 241, 267, 0},
    Box{200, 225, 240, 265, 15},
    Box{255, 239, 448, 256, 15},
    Box{254, 238, 449, 257, 0},
    Paint{191, 211, 7, 0},
};

void show_event_box() { draw_picture(EVENT_BOX, 0, 0); }

void print_event_message(const char* russian_message) {
    locate(EVENT_ROW, EVENT_COLUMN);
    print_text(shown_text(russian_message));
    new_line();
}

void draw_mower_icon() {
    game_state.mower_x = ICON_X;
    game_state.mower_y = ICON_Y;
    draw_mower(Facing::LEFT);
}

static void draw_stone_icon() {
    fill_box(205, 230, 235, 260, GRASS_COLOUR);
    draw_stone_outline_at(ICON_X, ICON_Y);
    paint(215, 240, 7, 15);
}

// The strawberry, stone and fuel-out events: icon before message, then the loss and its tune.
static void announce_loss(void (*draw_icon)(), const char* message) {
    show_event_box();
    draw_icon();
    print_event_message(message);
    --game_state.mowers_left;
    play_music(LOSS_TUNE);
    wait_for_key();
}

Phase strawberry_event() {
    announce_loss([] { draw_strawberry(ICON_X, ICON_Y); }, STRAWBERRY_MESSAGE);
    // The level start does not repaint the ring's ground, so this cell stays dark grey behind
    // its new strawberry for the rest of the game.
    const GameState& s = game_state;
    fill_box(s.mower_x, s.mower_y, s.mower_x + CELL_SIZE, s.mower_y + CELL_SIZE, MOWN_COLOUR);
    return Phase::LEVEL_START;
}

Phase stone_event() {
    announce_loss(draw_stone_icon, STONE_MESSAGE);
    return Phase::LEVEL_START;
}

Phase fuel_out_event() {
    announce_loss([] { draw_barrel(220, 237); }, FUEL_OUT_MESSAGE);
    return Phase::LEVEL_START;
}

// The breakdown prints its message before the icon and plays no tune.
Phase breakdown_event() {
    show_event_box();
    print_event_message(BREAKDOWN_MESSAGE);
    draw_mower_icon();
    --game_state.mowers_left;
    wait_for_key();
    return Phase::LEVEL_START;
}
