// Drawing service costs, each next to a memset of the same number of bytes: the flood fill and
// the box fill of a 600 × 400 region, and a drawing command string of 60 commands.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

void BM_paint_region(benchmark::State& state) {
    start_screen();
    draw_box(19, 39, 20 + REGION_WIDTH, 40 + REGION_HEIGHT, 15);   // the inside is 600 × 400
    int colour = 0;
    for (auto _ : state) {
        paint(320, 240, ++colour % 14 + 1, 15);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * REGION_WIDTH * REGION_HEIGHT));
}
BENCHMARK(BM_paint_region);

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
