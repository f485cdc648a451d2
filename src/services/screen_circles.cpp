// Circles, ellipses and arcs, with the radius lines of negative angles.
#include "services/screen.h"

#include <algorithm>
#include <cmath>

#include "services/screen_internal.h"

static constexpr double TWO_PI = 6.283185307179586;

// Counter-clockwise angle from `from` to `to`, in [0, 2π).
static double ccw_distance(double from, double to) {
    double d = std::fmod(to - from, TWO_PI);
    return d < 0 ? d + TWO_PI : d;
}

// The figure is the set of pixels lying strictly inside the ideal curve widened by half a pixel;
// its outline is every pixel of the set with a horizontal or vertical neighbour outside it. That
// outline is one pixel wide and closed against the 4-way flood fill however small the figure is.
// An arc keeps the outline pixels whose parametric angle lies between start and end.
static void draw_figure(double x, double y, double radius, int colour, double aspect, bool is_arc,
                        double start, double end) {
    int cx = pixel_coord(x), cy = pixel_coord(y);
    set_last_point(cx, cy);
    screen.changed = true;
    if (!(radius >= 0)) return;
    radius = std::min(radius, double(COORD_LIMIT));
    aspect = std::fabs(aspect);
    double reach_x = (aspect < 1 ? radius : radius / aspect) + 0.5;
    double reach_y = (aspect < 1 ? radius * aspect : radius) + 0.5;
    int rows = static_cast<int>(std::ceil(reach_y - 1e-9)) - 1;
    // Largest |dx| of the set in row dy; -1 for a row outside it.
    auto half_width = [&](int dy) {
        if (std::abs(dy) > rows) return -1;
        double f = 1 - (dy / reach_y) * (dy / reach_y);
        return std::max(static_cast<int>(std::ceil(reach_x * std::sqrt(std::max(f, 0.0)) - 1e-9)) - 1, 0);
    };

    bool line_from_start = start < 0, line_to_end = end < 0;
    start = std::fabs(start);
    end = std::fabs(end);
    // Half a pixel of slack keeps the end pixels of arcs whose angles come from 3.14 rather than π.
    double slack = 0.5 / std::max(reach_x, reach_y);
    double span = end - start;
    if (span < 0) span += TWO_PI;   // an arc whose end is below its start passes through 0
    bool whole = !is_arc || span + 2 * slack >= TWO_PI;
    auto in_arc = [&](int dx, int dy) {
        if (whole) return true;
        double angle = std::atan2(-dy / reach_y, dx / reach_x);   // the y axis points down
        return ccw_distance(start - slack, angle) <= span + 2 * slack;
    };

    uint8_t c = colour_index(colour);
    int first_row = std::max(-rows, -cy), last_row = std::min(rows, screen.height - 1 - cy);
    for (int dy = first_row; dy <= last_row; ++dy) {
        int outer = half_width(dy);
        int inner = std::min(half_width(dy - 1), half_width(dy + 1)) + 1;
        inner = std::min(inner, outer);
        uint8_t* row = screen.pixels + (cy + dy) * screen.width;
        for (int side : {1, -1}) {
            int from = cx + side * inner, to = cx + side * outer;
            if (from > to) std::swap(from, to);
            for (int px = std::max(from, 0); px <= std::min(to, screen.width - 1); ++px)
                if (in_arc(px - cx, dy)) row[px] = c;
        }
    }
    auto radius_line = [&](double angle) {
        line_pixels(cx, cy, cx + round_to_int((reach_x - 0.5) * std::cos(angle)),
                    cy - round_to_int((reach_y - 0.5) * std::sin(angle)), c);
    };
    if (is_arc && line_from_start) radius_line(start);
    if (is_arc && line_to_end) radius_line(end);
}

void draw_circle(double x, double y, double radius, int colour) {
    draw_figure(x, y, radius, colour, 1.0, false, 0, 0);
}

void draw_circle(double x, double y, double radius, int colour, double aspect) {
    draw_figure(x, y, radius, colour, aspect, false, 0, 0);
}

void draw_circle(double x, double y, double radius, int colour, double start, double end, double aspect) {
    draw_figure(x, y, radius, colour, aspect, true, start, end);
}
