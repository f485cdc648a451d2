// The level start: resets the field, draws the panel, grass, stones and strawberries, plays the
// start tune. Owns the stone picture (outline and captured image) and the strawberry picture.
#include "game/level_setup.h"

#include <string>

#include "game/game_state.h"
#include "services/picture.h"
#include "game/status_panel.h"
#include "services/input_clock.h"
#include "services/fatal_failure.h"
#include "services/screen.h"
#include "services/sound.h"

// The outline's path, after its absolute start move; draw_stone_outline_at puts it elsewhere.
static const std::string STONE_PATH =
    "c15br3bd4e2r3e2f2r3f2d2f3d5g2d2g1l4h2g1d1h1l2g1l3h1u2h2u2e2h2e3u1";
static const std::string STONE_OUTLINE = "bm220,200" + STONE_PATH;
static const std::string START_TUNE = "MBT210O1L8CDEDCDL4ECC";

constexpr int STONE_GREY = 7;
constexpr int STONE_OUTLINE_COLOUR = 15;

// Captured from the fixed stone at every level start and stamped on every stone cell.
static Image stone_image;

// Offsets from the cell's top-left corner (x0, y0).
static const PictureStep STRAWBERRY[] = {
    Circle{5, 10, 5, 12},
    Paint{5, 10, 12, 12},
    Pixel{5, 10, 8},
    Circle{15, 10, 5, 12},
    Paint{15, 10, 12, 12},
    Pixel{15, 10, 8},
    Circle{10, 17, 3, 12},
    Paint{10, 17, 12, 12},
    Pixel{10, 17, 8},
    Line{1, 12, 7, 18, 12},
    Line{19, 12, 13, 18, 12},
    // The leaves and the stalk; the angles are the plain numbers 3.14 and 1.57, not pi.
    Arc{10, 4, 5, 10, 3.14, 0, 0.3},
    Line{5, 4, 15, 4, 10},
    Arc{15, 5, 5, 10, 3.14 / 2, 3.14},
};

void draw_strawberry(double x0, double y0) { draw_picture(STRAWBERRY, x0, y0); }

void draw_stone_outline_at(int x, int y) {
    draw_macro("bm" + std::to_string(x) + "," + std::to_string(y) + STONE_PATH);
}

void place_stone(int i, float c, float r) {
    if (c <= 1) c = 3.0f * i;
    if (r <= 1) r = 2.0f * i;
    const int column = round_to_int(c);
    const int row = round_to_int(r);
    // Replaced values of later stones lie beyond the grid (column 33 on, row 24 on): such a
    // stone is dropped, though still counted. Row 22 is inside the grid and is kept.
    if (column < GRID_COLUMNS && row < GRID_ROWS) cell_code(column, row) = CELL_STONE;
    ++game_state.cells_done;
}

void reset_field_grid() {
    for (int x = 0; x <= 31; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) cell_code(x, y) = CELL_GRASS;
    cell_code(FIXED_STONE_COLUMN, FIXED_STONE_ROW) = CELL_STONE;
}

void lay_stones(int level, const std::function<double()>& read_clock) {
    game_state.cells_done = 0;
    for (int i = 1; i <= STONES_PER_LEVEL * level; ++i) {
        randomize(static_cast<float>(i) * static_cast<float>(read_clock()));
        const float c = 30.0f * static_cast<float>(rnd());
        const float r = 20.0f * static_cast<float>(rnd());
        place_stone(i, c, r);
    }
}

static void stamp_stones() {
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 20; ++y)
            if (cell_code(x, y) == CELL_STONE) put_image(column_to_pixel(x), row_to_pixel(y), stone_image);
}

// The right column stands at x0 619 and the bottom row at y0 459, one pixel into the grass;
// the corners of the ring come from the two columns.
static void draw_strawberry_ring() {
    for (int y0 = 40; y0 <= 460; y0 += CELL_SIZE) draw_strawberry(0, y0);
    for (int y0 = 40; y0 <= 460; y0 += CELL_SIZE) draw_strawberry(619, y0);
    for (int x0 = 20; x0 <= 600; x0 += CELL_SIZE) draw_strawberry(x0, 40);
    for (int x0 = 20; x0 <= 600; x0 += CELL_SIZE) draw_strawberry(x0, 459);
}

void draw_field() {
    draw_status_panel();
    fill_box(20, 60, 619, 459, GRASS_COLOUR);
    draw_macro(STONE_OUTLINE);
    paint(225, 210, STONE_GREY, STONE_OUTLINE_COLOUR);
    stone_image = get_image(220, 200, 240, 220);
    stamp_stones();
    draw_strawberry_ring();
}

Phase start_level() {
    GameState& s = game_state;
    // A new attempt starts with the short figure " 0 " where a longer one may stand; the lost
    // game keeps it, since the game-over box is shown over the field as it was left.
    if (s.mowers_left != -1) {
        locate(PANEL_ROW, STEPS_COLUMN);
        print_text("    ");
        new_line();
    }
    reset_field_grid();
    if (s.mowers_left < 0) return Phase::GAME_OVER;

    const LevelParameters& parameters = LEVEL_TABLE[s.level - 1];
    s.barrel_litres = parameters.barrel_litres;
    s.move_delay = parameters.move_delay;
    // Mode 12 is in force already, so this leaves the screen as it is: the new field is drawn
    // over the old one, never on a cleared screen.
    require_screen_mode(12);
    s.fuel = 100;
    s.ink = 15;
    s.steps = 0;
    // The stones are laid before anything is drawn; the drawing reads neither clock nor keys.
    lay_stones(s.level, timer);
    draw_field();
    play_music(START_TUNE);
    delay(START_PAUSE_SECONDS);
    return Phase::PLAY;
}
