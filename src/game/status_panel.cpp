// The status panel: two grey plates with double frames and four black text fields on text
// row 2, and the fuel and step figures printed in place during play.
#include "game/status_panel.h"

#include "game/game_state.h"
#include "services/screen.h"
#include "services/texts.h"

static const char HEADING_LABEL[] = " ОСТАЛОСЬ: ";
static const char FUEL_LABEL[] = " Литров бензина: ";
static const char MOWERS_LABEL[] = " Косилок:";
static const char STEPS_LABEL[] = " Сделано шагов:";

constexpr int WHITE = 15;
constexpr int FRAME_GREY = 8;
constexpr int PLATE_GREY = 7;

// A plate: white outer frame, dark grey frame just inside it.
static void draw_plate(int x1, int y1, int x2, int y2) {
    draw_box(x1, y1, x2, y2, WHITE);
    draw_box(x1 + 1, y1 + 1, x2 - 1, y2 - 1, FRAME_GREY);
}

// A text field: white frame, dark grey frame just outside it.
static void draw_text_frame(int x1, int y1, int x2, int y2) {
    draw_box(x1, y1, x2, y2, WHITE);
    draw_box(x1 - 1, y1 - 1, x2 + 1, y2 + 1, FRAME_GREY);
}

static void print_figure(int column, double value) {
    set_color(FIGURE_COLOUR);
    locate(PANEL_ROW, column);
    print_number(value);
    new_line();
    set_color(game_state.ink);
}

void print_fuel_figure() { print_figure(FUEL_COLUMN, game_state.fuel); }
void print_steps_figure() { print_figure(STEPS_COLUMN, game_state.steps); }

void draw_status_panel() {
    const GameState& s = game_state;
    // The left plate is filled before its text fields exist; the texts cover their places again.
    draw_plate(1, 8, 438, 38);
    paint(3, 10, PLATE_GREY, FRAME_GREY);

    draw_text_frame(23, 15, 112, 32);
    set_color(WHITE);
    locate(PANEL_ROW, 4);
    print_text(shown_text(HEADING_LABEL));
    new_line();

    draw_text_frame(143, 15, 312, 32);
    set_color(WHITE);
    locate(PANEL_ROW, 19);
    print_text(shown_text(FUEL_LABEL));
    new_line();
    print_fuel_figure();

    // The last two labels are printed in whatever colour is current, which is ink by now.
    draw_text_frame(319, 15, 416, 32);
    locate(PANEL_ROW, 41);
    print_text(shown_text(MOWERS_LABEL));
    set_color(FIGURE_COLOUR);
    print_number(s.mowers_left);
    new_line();
    set_color(s.ink);

    draw_plate(445, 8, 638, 38);
    draw_text_frame(455, 15, 624, 32);
    locate(PANEL_ROW, 58);
    print_text(shown_text(STEPS_LABEL));
    set_color(FIGURE_COLOUR);
    print_number(s.steps);
    new_line();
    set_color(s.ink);
    // The steps field's dark grey frame stops this fill.
    paint(447, 10, PLATE_GREY, FRAME_GREY);
}
