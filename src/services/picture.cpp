// The one loop that draws every picture table of the game.
#include "services/picture.h"

#include "services/screen.h"
#include "services/texts.h"

// Draws a picture by taking its steps in table order and handing each one to the screen call for
// its type, through a struct that merges one lambda per step type into a single visitor. Shapes
// are shifted by the picture's origin, while macros and texts stay where their own data puts them.
// A new step type needs a lambda in draw_step too, or std::visit does not compile.
template <class... Draw>
struct Overloaded : Draw... {
    using Draw::operator()...;
};
template <class... Draw>
Overloaded(Draw...) -> Overloaded<Draw...>;   // clang 14 deduces no aggregate's arguments

void draw_step(const PictureStep& step, double x0, double y0, int ink) {
    // Replaces INK (-1) alone: with ink 4, a step of colour 2 stays 2 and one of colour INK
    // becomes 4.
    auto colour = [ink](int c) { return c == INK ? ink : c; };
    std::visit(Overloaded{
                   [&](const Circle& c) { draw_circle(x0 + c.x, y0 + c.y, c.radius, colour(c.colour), c.aspect); },
                   [&](const Arc& a) {
                       draw_circle(x0 + a.x, y0 + a.y, a.radius, colour(a.colour), a.start, a.end, a.aspect);
                   },
                   [&](const Line& l) { draw_line(x0 + l.x1, y0 + l.y1, x0 + l.x2, y0 + l.y2, colour(l.colour)); },
                   [&](const Box& b) { draw_box(x0 + b.x1, y0 + b.y1, x0 + b.x2, y0 + b.y2, colour(b.colour)); },
                   [&](const FilledBox& f) {
                       fill_box(x0 + f.x1, y0 + f.y1, x0 + f.x2, y0 + f.y2, colour(f.colour));
                   },
                   [&](const Paint& p) {
                       paint(x0 + p.x, y0 + p.y, colour(p.paint_colour), colour(p.border_colour));
                   },
                   [&](const Pixel& p) { pset(x0 + p.x, y0 + p.y, colour(p.colour)); },
                   [](const Macro& m) { draw_macro(m.commands); },
                   [](const Text& t) {
                       locate(t.row, t.column);
                       print_text(shown_text(t.utf8));
                       new_line();
                   },
               },
               step);
}

void draw_picture(std::span<const PictureStep> steps, double x0, double y0, int ink) {
    for (const PictureStep& step : steps) draw_step(step, x0, y0, ink);
}
