// Pictures as data: a picture is a table of drawing steps relative to an origin, drawn in order
// by one loop. Shared by the mower, the strawberry, the barrel and the message boxes.
#pragma once

#include <span>

enum class DrawOp { FILL_BOX, DRAW_BOX, DRAW_LINE, CIRCLE, ARC, PAINT, PSET };

// Stands for the colour in game_state.ink where a step's colour or border is the mower's ink.
constexpr int INK = -1;

// One drawing call. Boxes and lines: corners (x1, y1)–(x2, y2). Circles and arcs: centre
// (x1, y1), radius x2, angles start/end (arcs) and aspect. Paint and pset: (x1, y1).
// colour is the drawing or paint colour; border only serves paint.
struct DrawStep {
    DrawOp op;
    double x1, y1, x2, y2;
    int colour;
    int border = 0;
    double start = 0, end = 0, aspect = 1;
};

// Draws the steps in order with every coordinate offset by (x0, y0).
void draw_picture(std::span<const DrawStep> steps, double x0, double y0);
