// Drawing service costs, each next to a memset of the same number of bytes: the flood fill and
// the box fill of a 600 × 400 region, and a drawing command string of 60 commands. The flood
// fill also runs on regions made of one-pixel spans (a serpentine, a maze, a pegboard); built
// with OpenCV, each fill reports its time as a ratio to cv::floodFill's on the same image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#ifdef ZELMARO_BENCH_OPENCV
#include <algorithm>
#include <chrono>
#include <opencv2/imgproc.hpp>
#endif

#include "services/screen.h"

namespace {

constexpr int REGION_WIDTH = 600;
constexpr int REGION_HEIGHT = 400;

void start_screen() {
    set_screen_mode(7);   // a real switch to 12 clears the screen
    set_screen_mode(12);
}

void memset_bench(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> buffer(bytes);
    int value = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), ++value & 15, bytes);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_memset_region(benchmark::State& state) { memset_bench(state, REGION_WIDTH * REGION_HEIGHT); }
BENCHMARK(BM_memset_region);

// The shapes lie in the region, whose top-left pixel (LEFT, TOP) is always open and is where the
// region's own x and y count from; white (15) is their border.
constexpr int LEFT = 20;
constexpr int TOP = 40;

void set_region_pixel(int x, int y, uint8_t colour) { screen.pixels[(TOP + y) * 640 + LEFT + x] = colour; }

void draw_open_field() {}

// One-pixel columns joined alternately at the bottom and the top.
void draw_serpentine() {
    for (int x = 1; x < REGION_WIDTH; x += 2) {
        const int gap = x / 2 % 2 ? 0 : REGION_HEIGHT - 1;
        for (int y = 0; y < REGION_HEIGHT; ++y)
            if (y != gap) set_region_pixel(x, y, 15);
    }
}

// A perfect maze of one-pixel corridors: cells on the even pixels, carved depth first.
void draw_maze() {
    constexpr int COLUMNS = REGION_WIDTH / 2, ROWS = REGION_HEIGHT / 2;
    for (int y = 0; y < REGION_HEIGHT; ++y)
        for (int x = 0; x < REGION_WIDTH; ++x) set_region_pixel(x, y, 15);
    std::vector<bool> carved(COLUMNS * ROWS);
    std::vector<int> path{0};
    carved[0] = true;
    set_region_pixel(0, 0, 0);
    uint32_t random = 2024;
    while (!path.empty()) {
        const int cell = path.back(), cx = cell % COLUMNS, cy = cell / COLUMNS;
        int choices[4], count = 0;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (int i = 0; i < 4; ++i) {
            const int nx = cx + steps[i][0], ny = cy + steps[i][1];
            if (nx >= 0 && nx < COLUMNS && ny >= 0 && ny < ROWS && !carved[ny * COLUMNS + nx]) choices[count++] = i;
        }
        if (count == 0) {
            path.pop_back();
            continue;
        }
        random = random * 1664525u + 1013904223u;
        const int* step = steps[choices[(random >> 16) % count]];
        const int nx = cx + step[0], ny = cy + step[1];
        set_region_pixel(2 * cx + step[0], 2 * cy + step[1], 0);
        set_region_pixel(2 * nx, 2 * ny, 0);
        carved[ny * COLUMNS + nx] = true;
        path.push_back(ny * COLUMNS + nx);
    }
}

// A peg on every odd pixel of every odd row: every other row is all one-pixel spans.
void draw_pegboard() {
    for (int y = 1; y < REGION_HEIGHT; y += 2)
        for (int x = 1; x < REGION_WIDTH; x += 2) set_region_pixel(x, y, 15);
}

#ifdef ZELMARO_BENCH_OPENCV
// Seconds per call of `fill` over 20 ms of calls.
template <class Fill>
double seconds_per_call(Fill fill) {
    const auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> elapsed{};
    int calls = 0;
    for (; elapsed.count() < 0.02; ++calls) {
        fill();
        elapsed = std::chrono::steady_clock::now() - start;
    }
    return elapsed.count() / calls;
}
#endif

// Fills the region, its colour changing on every call, so that each call paints all of it.
void BM_paint(benchmark::State& state, void (*draw_shape)()) {
    start_screen();
    draw_box(LEFT - 1, TOP - 1, LEFT + REGION_WIDTH, TOP + REGION_HEIGHT, 15);
    draw_shape();
    int colour = 0;
    for (auto _ : state) {
        paint(LEFT, TOP, ++colour % 14 + 1, 15);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * REGION_WIDTH * REGION_HEIGHT));
#ifdef ZELMARO_BENCH_OPENCV
    // The region is all one colour, so the 4-way fill of the start pixel's colour is the same fill.
    // The two take turns, and each keeps its best round: the one the machine's other work spared.
    cv::Mat image(480, 640, CV_8UC1, screen.pixels);
    double ours = 1e9, theirs = 1e9;
    for (int round = 0; round < 10; ++round) {
        ours = std::min(ours, seconds_per_call([&] { paint(LEFT, TOP, ++colour % 14 + 1, 15); }));
        theirs = std::min(theirs, seconds_per_call([&] {
            cv::floodFill(image, cv::Point(LEFT, TOP), cv::Scalar(++colour % 14 + 1), nullptr, cv::Scalar(),
                          cv::Scalar(), 4);
        }));
    }
    state.counters["cv_floodFill_us"] = theirs * 1e6;
    state.counters["ratio_to_cv"] = ours / theirs;
#endif
}
BENCHMARK_CAPTURE(BM_paint, open_field, draw_open_field);
BENCHMARK_CAPTURE(BM_paint, serpentine, draw_serpentine);
BENCHMARK_CAPTURE(BM_paint, maze, draw_maze);
BENCHMARK_CAPTURE(BM_paint, pegboard, draw_pegboard);

void BM_fill_box_region(benchmark::State& state) {
    start_screen();
    int colour = 0;
    for (auto _ : state) {
        fill_box(20, 40, 19 + REGION_WIDTH, 39 + REGION_HEIGHT, ++colour);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * REGION_WIDTH * REGION_HEIGHT));
}
BENCHMARK(BM_fill_box_region);


// 60 commands: a start move, a colour, strokes of every direction, a fill and blank moves.
constexpr const char* MACRO =
    "bm400,350c15m380,385g20m350,430f20r50m460,420u20h50l9bd5p7,15bu5m400,400h18f18d10m370,450"
    "bm360,405c15m390,425bm420,450u20h20m460,400m420,430l33"
    "bm100,100c14r20d20l20u20e10f10g10h10bm200,200r5r5r5r5d5d5d5d5l5l5l5l5u5u5";

// The pixels a string of this size touches, for the memset beside it.
size_t macro_pixels() {
    start_screen();
    draw_macro(MACRO);
    size_t touched = 0;
    for (int i = 0; i < 640 * 480; ++i) touched += screen.pixels[i] != 0;
    return touched;
}

void BM_memset_macro_pixels(benchmark::State& state) { memset_bench(state, macro_pixels()); }
BENCHMARK(BM_memset_macro_pixels);

void BM_draw_macro_60_commands(benchmark::State& state) {
    start_screen();
    for (auto _ : state) {
        draw_macro(MACRO);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_draw_macro_60_commands);

}  // namespace
