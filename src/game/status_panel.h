// The status panel across the top of the game screen: fuel, spare mowers and steps, and the
// in-place refresh of the fuel and step figures during play.
#pragma once

// Text row of the panel and the columns of its two changing figures.
constexpr int PANEL_ROW = 2;
constexpr int FUEL_COLUMN = 35;
constexpr int STEPS_COLUMN = 73;
constexpr int FIGURE_COLOUR = 11;

// Draws the whole panel from game_state; leaves the text colour at ink.
void draw_status_panel();
// Prints the fuel figure or the step figure in its place, then restores ink.
void print_fuel_figure();
void print_steps_figure();
