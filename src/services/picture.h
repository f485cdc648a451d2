// Pictures as data: a picture is a table of named drawing steps, drawn in order by one loop with
// every position offset by the picture's origin. The order matters: later steps paint over
// earlier ones, and fills stop at colours already drawn.
#pragma once

#include <span>
#include <variant>

// Stands for the ink given to draw_picture where a step's colour or border is the ink.
constexpr int INK = -1;

struct Circle { double x, y, radius; int colour; double aspect = 1; };
struct Arc { double x, y, radius; int colour; double start, end, aspect = 1; };
struct Line { double x1, y1, x2, y2; int colour; };
struct Box { double x1, y1, x2, y2; int colour; };
struct FilledBox { double x1, y1, x2, y2; int colour; };
struct Paint { double x, y; int paint_colour, border_colour; };
struct Pixel { double x, y; int colour; };
// Macros and texts keep their own absolute positions.
struct Macro { const char* commands; };
// A Russian text (UTF-8), shown in the chosen language at the row and column, then a new line.
struct Text { int row, column; const char* utf8; };

using PictureStep = std::variant<Circle, Arc, Line, Box, FilledBox, Paint, Pixel, Macro, Text>;

void draw_step(const PictureStep& step, double x0, double y0, int ink = INK);
// Draws the steps in order with every position offset by (x0, y0).
void draw_picture(std::span<const PictureStep> steps, double x0, double y0, int ink = INK);
