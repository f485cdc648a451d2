// The one loop that draws every picture table of the game.
#include "game/picture.h"

#include "game/game_state.h"
#include "services/screen.h"

// INK is looked up when the step is drawn, so one constant table follows game_state.ink from
// drawing to drawing. Other colours pass through unchanged.
static int resolve(int colour) { return colour == INK ? game_state.ink : colour; }

void draw_picture(std::span<const DrawStep> steps, double x0, double y0) {
    for (const DrawStep& s : steps) {
        // The second corner is computed for every step but used only by boxes and lines. Circles
        // and arcs take the raw s.x2, a radius that must not move with the origin.
        const double x1 = x0 + s.x1, y1 = y0 + s.y1, x2 = x0 + s.x2, y2 = y0 + s.y2;
        const int colour = resolve(s.colour);
        switch (s.op) {
            case DrawOp::FILL_BOX: fill_box(x1, y1, x2, y2, colour); break;
            case DrawOp::DRAW_BOX: draw_box(x1, y1, x2, y2, colour); break;
            case DrawOp::DRAW_LINE: draw_line(x1, y1, x2, y2, colour); break;
            case DrawOp::CIRCLE:
                if (s.aspect == 1) draw_circle(x1, y1, s.x2, colour);
                else draw_circle(x1, y1, s.x2, colour, s.aspect);
                break;
            case DrawOp::ARC: draw_circle(x1, y1, s.x2, colour, s.start, s.end, s.aspect); break;
            // The border may be INK too, so it is resolved like the paint colour.
            case DrawOp::PAINT: paint(x1, y1, colour, resolve(s.border)); break;
            case DrawOp::PSET: pset(x1, y1, colour); break;
        }
    }
}
