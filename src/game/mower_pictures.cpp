// The mower's four pictures, one for each facing, and where the message boxes show it.
#include "game/mower_pictures.h"

#include <span>

#include "services/picture.h"

// Offsets from the cell's top-left corner; every picture starts with a 21 × 21 box of
// MOWN_COLOUR, so the cell under the mower always looks mown.
static const PictureStep MOWER_LEFT[] = {
    FilledBox{0, 0, 20, 20, MOWN_COLOUR},
    Line{20, 0, 15, 0, INK},
    Line{15, 0, 15, 9, INK},
    Line{15, 0, 10, 9, INK},
    Circle{12, 15, 5, INK},
    Circle{12, 15, 2, INK},
    Paint{15, 15, 7, INK},
    Circle{3, 10, 3, INK},
    Paint{4, 11, 12, INK},
    FilledBox{0, 15, 5, 20, INK},
};

// LEFT mirrored about the cell's middle column.
static const PictureStep MOWER_RIGHT[] = {
    FilledBox{0, 0, 20, 20, MOWN_COLOUR},
    Line{0, 0, 5, 0, INK},
    Line{5, 0, 5, 9, INK},
    Line{5, 0, 10, 9, INK},
    Circle{8, 15, 5, INK},
    Circle{8, 15, 2, INK},
    Paint{5, 15, 7, INK},
    Circle{17, 10, 3, INK},
    Paint{16, 11, 12, INK},
    FilledBox{15, 15, 20, 20, INK},
};

static const PictureStep MOWER_UP[] = {
    FilledBox{0, 0, 20, 20, MOWN_COLOUR},
    FilledBox{0, 0, 20, 5, INK},
    FilledBox{3, 2, 13, 8, 12},
    Circle{7, 5, 1, 8},
    FilledBox{3, 8, 6, 15, 7},
    FilledBox{14, 8, 17, 15, 7},
    Line{0, 20, 5, 15, INK},
    Line{5, 15, 15, 15, INK},
    Line{15, 15, 20, 20, INK},
    Line{10, 15, 10, 10, INK},
};

// The grey boxes lie where they lie in UP; the red box is drawn after them.
static const PictureStep MOWER_DOWN[] = {
    FilledBox{0, 0, 20, 20, MOWN_COLOUR},
    FilledBox{0, 15, 20, 20, INK},
    FilledBox{3, 8, 6, 15, 7},
    FilledBox{14, 8, 17, 15, 7},
    FilledBox{7, 12, 17, 18, 12},
    Circle{13, 15, 1, 8},
    Line{0, 0, 5, 5, INK},
    Line{5, 5, 15, 5, INK},
    Line{15, 5, 20, 0, INK},
    Line{10, 5, 10, 10, INK},
};

// Indexed by Facing.
static const std::span<const PictureStep> PICTURES[] = {MOWER_LEFT, MOWER_RIGHT, MOWER_UP, MOWER_DOWN};

void draw_mower(Facing facing) {
    draw_picture(PICTURES[static_cast<int>(facing)], game_state.mower_x, game_state.mower_y, game_state.ink);
}
