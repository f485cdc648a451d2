// The flood fill.
#include "services/screen.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "services/screen_internal.h"

// Positions on the screen fit 16 bits; the small records keep the fill's memory traffic low.
// The records are this file's own (a type cannot be static): so are their vectors' functions,
// which lets the compiler keep the search's inner steps inlined in paint.
namespace {

// A span of the region, found and marked: one row's run of its pixels.
struct Run {
    int16_t y, left, right;
};

// A span whose neighbour rows are still to be searched: the row `away` from the span it was
// found from (its parent) whole, the row back towards the parent only where it reaches past it.
struct Pending {
    int16_t y, left, right;
    int16_t parent_left, parent_right;
    int16_t away;   // +1 or −1
};

}  // namespace

// Kept between calls: a fill allocates only when it finds more spans than every fill before it.
static std::vector<Run> runs;
static std::vector<Pending> pending;

static uint64_t eight_of(uint8_t colour) { return 0x0101010101010101ull * colour; }

// First x in [x, end) whose pixel is not `colour`, or end; eight pixels at a time.
static int skip_colour(const uint8_t* row, int x, int end, uint8_t colour) {
    const uint64_t pattern = eight_of(colour);
    for (uint64_t word; x + 8 <= end; x += 8) {
        std::memcpy(&word, row + x, 8);
        if (word != pattern) break;
    }
    while (x < end && row[x] == colour) ++x;
    return x;
}

// First x in [x, end) whose pixel is `colour`, or end. The first pixel is looked at alone, as
// narrow regions are made of one-pixel spans, the next eight as one word (its lowest byte
// first, as on every machine the game runs on); a longer span goes on with memchr.
static int find_colour(const uint8_t* row, int x, int end, uint8_t colour) {
    if (x >= end || row[x] == colour) return x;
    if (++x + 8 > end) {
        while (x < end && row[x] != colour) ++x;
        return x;
    }
    uint64_t word;
    std::memcpy(&word, row + x, 8);
    word ^= eight_of(colour);   // a zero byte where the pixel is `colour`
    const uint64_t zero_bytes = (word - eight_of(1)) & ~word & eight_of(0x80);
    if (zero_bytes) return x + std::countr_zero(zero_bytes) / 8;
    x += 8;
    const void* found = std::memchr(row + x, colour, end - x);
    return found ? static_cast<int>(static_cast<const uint8_t*>(found) - row) : end;
}

// memset, without the call for short runs.
static void set_run(uint8_t* run, int length, uint8_t colour) {
    if (length >= 16) {
        std::memset(run, colour, length);
        return;
    }
    const uint64_t pattern = eight_of(colour);
    if (length >= 8) {   // two words that overlap in the middle
        std::memcpy(run, &pattern, 8);
        std::memcpy(run + length - 8, &pattern, 8);
    } else if (length >= 4) {
        std::memcpy(run, &pattern, 4);
        std::memcpy(run + length - 4, &pattern, 4);
    } else {
        run[0] = run[length / 2] = run[length - 1] = colour;
    }
}

// Scanline fill. Each span of the region is found row by row and at once given the border colour,
// so the pixels already reached stop the search like the border does. The spans still to be
// searched are taken last found first, which keeps the search along one corridor at a time;
// the record of all spans is where the paint colour is finally laid.
void paint(double x, double y, int paint_colour, int border_colour) {
    const int sx = pixel_coord(x), sy = pixel_coord(y);
    set_last_point(sx, sy);
    drawing.pen_colour = colour_index(paint_colour);
    const uint8_t border = colour_index(border_colour);
    if (!on_screen(sx, sy) || screen.pixels[sy * screen.width + sx] == border) return;
    const int width = screen.width, height = screen.height;
    runs.clear();
    pending.clear();
    // The span through (x0, y0), whose pixel is open; returns its right end.
    auto take_span = [&](int x0, int y0, int parent_left, int parent_right, int away) {
        uint8_t* row = screen.pixels + y0 * width;
        int left = x0;
        while (left > 0 && row[left - 1] != border) --left;
        const int right = find_colour(row, x0 + 1, width, border) - 1;
        set_run(row + left, right - left + 1, border);
        const auto y16 = static_cast<int16_t>(y0), left16 = static_cast<int16_t>(left),
                   right16 = static_cast<int16_t>(right);
        runs.push_back({y16, left16, right16});
        pending.push_back({y16, left16, right16, static_cast<int16_t>(parent_left),
                           static_cast<int16_t>(parent_right), static_cast<int16_t>(away)});
        return right;
    };
    // Every open run of row ny between from and to starts a span.
    auto take_runs = [&](int ny, int from, int to, const Pending& parent, int away) {
        if (ny < 0 || ny >= height) return;
        const uint8_t* row = screen.pixels + ny * width;
        for (int nx = from; nx <= to;) {
            if (row[nx] == border) nx = skip_colour(row, nx + 1, to + 1, border);
            else nx = take_span(nx, ny, parent.left, parent.right, away) + 2;   // past its end pixel
        }
    };
    take_span(sx, sy, sx + 1, sx, 1);   // an empty parent at sx: both rows are searched whole
    while (!pending.empty()) {
        const Pending span = pending.back();
        pending.pop_back();
        take_runs(span.y + span.away, span.left, span.right, span, span.away);
        const int back = span.y - span.away;
        take_runs(back, span.left, std::min<int>(span.right, span.parent_left - 1), span, -span.away);
        take_runs(back, std::max<int>(span.left, span.parent_right + 1), span.right, span, -span.away);
    }
    // The region already has the border colour: a fill in that colour is done.
    if (drawing.pen_colour != border)
        for (const Run& run : runs)
            set_run(screen.pixels + run.y * width + run.left, run.right - run.left + 1, drawing.pen_colour);
    screen.changed = true;
}
