// Circles, ellipses and arcs, with the radius lines of negative angles.
#include "services/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "services/screen_internal.h"

static constexpr double TWO_PI = 6.283185307179586;
static constexpr double HALF_PI = TWO_PI / 4;

// A pixel of the outline relative to the centre, y pointing up.
struct Offset {
    int x, y;
};

// The outline's first quarter, from (rx, 0) to (0, ry), each pixel next to the one before (8-way).
// Kept between calls, so drawing a figure allocates nothing once the largest has been drawn.
static std::vector<Offset> quarter;

// The integer midpoint circle: one octant stepped from (r, 0) upwards to the diagonal, mirrored
// into the other. The error grows by 2y+1 on a step up and by 2(y−x+1) on a step up and inwards
// (with the new x and y), one more than the textbook's; the original drew its circles this way.
static void step_circle(int r) {
    int x = r, y = 0, error = 1 - r;
    while (x >= y) {
        quarter.push_back({x, y});
        ++y;
        if (error < 0) {
            error += 2 * y + 1;
        } else {
            --x;
            error += 2 * (y - x + 1);
        }
    }
    for (size_t i = quarter.size(); i-- > 0;) {
        const Offset p = quarter[i];
        if (p.x != p.y) quarter.push_back({p.y, p.x});   // the diagonal pixel is there once
    }
}

// The integer ellipse b²x² + a²y² = a²b², stepped from (a, 0) to (0, b). `error` is the left
// side minus the right at the diagonal neighbour (x−1, y+1). x steps in when that error and the
// one of the pixel above, (x, y+1), sum to 0 or more (together they lie outside the curve); y
// steps up when it and the one of the pixel beside, (x−1, y), sum to 0 or less.
static void step_ellipse(int64_t a, int64_t b) {
    int64_t x = a, y = 0;
    int64_t error = b * b * (1 - 2 * a) + a * a;
    while (x >= 0) {
        quarter.push_back({static_cast<int>(x), static_cast<int>(y)});
        const int64_t twice = 2 * error;
        if (twice >= -(2 * x - 1) * b * b) {
            --x;
            error -= (2 * x - 1) * b * b;
        }
        if (twice <= (2 * y + 1) * a * a) {
            ++y;
            error += (2 * y + 1) * a * a;
        }
    }
    // Thin ellipses reach x = 0 below their tip: the rest of the tip is a straight run.
    while (y < b) quarter.push_back({0, static_cast<int>(++y)});
}

// The pixel at a position along the whole outline, counted counter-clockwise from (rx, 0):
// the quarters in turn, the second and fourth walked backwards.
static Offset outline_pixel(int position) {
    const int n = static_cast<int>(quarter.size());
    const int q = position / n, i = position % n;
    const Offset p = quarter[q % 2 ? n - 1 - i : i];
    return {q == 0 || q == 3 ? p.x : -p.x, q < 2 ? p.y : -p.y};
}

// The position of the outline pixel nearest to the ideal figure's point at the angle (radians,
// counter-clockwise), searched in the angle's quarter.
static int outline_position(double angle, double ideal_rx, double ideal_ry) {
    const int n = static_cast<int>(quarter.size());
    const double turn = std::fmod(angle, TWO_PI);
    const int q = std::clamp(static_cast<int>(turn / HALF_PI), 0, 3);
    const double px = ideal_rx * std::cos(angle), py = ideal_ry * std::sin(angle);
    int best = q * n;
    double best_distance = std::numeric_limits<double>::infinity();
    for (int position = q * n; position < (q + 1) * n; ++position) {
        const Offset p = outline_pixel(position);
        const double distance = (p.x - px) * (p.x - px) + (p.y - py) * (p.y - py);
        if (distance < best_distance) {
            best_distance = distance;
            best = position;
        }
    }
    return best;
}

// The radii are rounded to whole pixels and the outline stepped on them: as a circle when they
// are equal, else as an ellipse. An arc runs counter-clockwise along that outline from the pixel
// nearest to the start angle's point of the ideal figure to the one nearest to the end angle's.
static void draw_figure(double x, double y, double radius, int colour, double aspect, bool is_arc,
                        double start, double end) {
    const int cx = pixel_coord(x), cy = pixel_coord(y);
    set_last_point(cx, cy);
    drawing.pen_colour = colour_index(colour);
    if (!(radius >= 0)) return;
    radius = std::min(radius, double(COORD_LIMIT));
    aspect = std::fabs(aspect);
    const double ideal_rx = aspect < 1 ? radius : radius / aspect;
    const double ideal_ry = aspect < 1 ? radius * aspect : radius;
    const int rx = round_to_int(ideal_rx), ry = round_to_int(ideal_ry);
    quarter.clear();
    if (rx == ry) step_circle(rx);
    else step_ellipse(rx, ry);

    const int n = static_cast<int>(quarter.size());
    if (!is_arc) {
        for (const Offset& p : quarter)
            for (int sx : {1, -1})
                for (int sy : {1, -1}) plot(cx + sx * p.x, cy - sy * p.y, drawing.pen_colour);
        return;
    }
    const bool line_from_start = start < 0, line_to_end = end < 0;
    start = std::fabs(start);
    end = std::fabs(end);
    double span = end - start;
    if (span < 0) span += TWO_PI;   // an arc whose end is below its start passes through 0
    const int from = outline_position(start, ideal_rx, ideal_ry);
    const int to = outline_position(end, ideal_rx, ideal_ry);
    int count = (to - from + 4 * n) % (4 * n) + 1;
    if (from == to && span > TWO_PI / 2) count = 4 * n;   // start and end meet after a whole turn
    for (int k = 0; k < count; ++k) {
        const Offset p = outline_pixel((from + k) % (4 * n));
        plot(cx + p.x, cy - p.y, drawing.pen_colour);
    }
    for (const auto& [wanted, position] : {std::pair{line_from_start, from}, std::pair{line_to_end, to}}) {
        if (!wanted) continue;
        const Offset p = outline_pixel(position);
        line_pixels(cx, cy, cx + p.x, cy - p.y, drawing.pen_colour);
    }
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
