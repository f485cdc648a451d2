// The flood fill.
#include "services/screen.h"

#include <cstring>
#include <vector>

#include "services/screen_internal.h"

struct Span {
    int y, left, right;
    int parent_y, parent_left, parent_right;   // the span it was found from, already filled
};

// First x in [x, end) whose pixel is not `colour`, or end; eight pixels at a time.
static int skip_colour(const uint8_t* row, int x, int end, uint8_t colour) {
    const uint64_t pattern = 0x0101010101010101ull * colour;
    for (uint64_t word; x + 8 <= end; x += 8) {
        std::memcpy(&word, row + x, 8);
        if (word != pattern) break;
    }
    while (x < end && row[x] == colour) ++x;
    return x;
}

// Scanline fill. Each span of the region is found row by row and at once given the border colour,
// so the pixels already reached stop the search like the border does; the list of spans is both
// the work queue and the record from which the paint colour is finally laid.
void paint(double x, double y, int paint_colour, int border_colour) {
    int sx = pixel_coord(x), sy = pixel_coord(y);
    set_last_point(sx, sy);
    pen_colour = colour_index(paint_colour);
    uint8_t border = colour_index(border_colour);
    if (!on_screen(sx, sy) || screen.pixels[sy * screen.width + sx] == border) return;
    const int width = screen.width;
    std::vector<Span> spans;
    auto take_span = [&](int x0, int y0, const Span& parent) {
        uint8_t* row = screen.pixels + y0 * width;
        int left = x0;
        while (left > 0 && row[left - 1] != border) --left;
        auto* stop = static_cast<uint8_t*>(std::memchr(row + x0, border, width - x0));
        int right = stop ? static_cast<int>(stop - row) - 1 : width - 1;
        std::memset(row + left, border, right - left + 1);
        spans.push_back({y0, left, right, parent.y, parent.left, parent.right});
    };
    // Every open run of row ny between from and to starts a span.
    auto take_runs = [&](int ny, int from, int to, const Span& parent) {
        const uint8_t* row = screen.pixels + ny * width;
        for (int nx = skip_colour(row, from, to + 1, border); nx <= to;) {
            take_span(nx, ny, parent);
            nx = skip_colour(row, spans.back().right + 1, to + 1, border);
        }
    };
    const Span no_parent{-2, 0, -1, 0, 0, 0};   // lies next to no row of the screen
    take_span(sx, sy, no_parent);
    for (size_t i = 0; i < spans.size(); ++i) {
        Span span = spans[i];
        for (int ny : {span.y - 1, span.y + 1}) {
            if (ny < 0 || ny >= screen.height) continue;
            if (ny != span.parent_y) {
                take_runs(ny, span.left, span.right, span);
            } else {   // the parent's own pixels need no second look
                take_runs(ny, span.left, span.parent_left - 1, span);
                take_runs(ny, span.parent_right + 1, span.right, span);
            }
        }
    }
    for (const Span& span : spans)
        std::memset(screen.pixels + span.y * width + span.left, pen_colour,
                    span.right - span.left + 1);
    screen.changed = true;
}
