// Drawing service costs, each next to a memset of the same number of bytes: the flood fill and
// the box fill of a 600 × 400 region, the expansion of a whole screen through the palette, and a
// drawing command string of 60 commands.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "services/screen.h"

namespace {

constexpr int REGION_WIDTH = 600;
constexpr int REGION_HEIGHT = 400;

// The standard 16 colours of the display adapter, as 0xRRGGBB.
constexpr uint32_t PALETTE[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void expand_through_palette(const uint8_t* pixels, uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = PALETTE[pixels[i] & 15];
}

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

void BM_memset_screen_32bit(benchmark::State& state) { memset_bench(state, 640 * 480 * 4); }
BENCHMARK(BM_memset_screen_32bit);

void BM_expand_screen_through_palette(benchmark::State& state) {
    start_screen();
    for (int y = 0; y < 480; y += 8) fill_box(0, y, 639, y + 3, y / 8);
    std::vector<uint32_t> out(640 * 480);
    for (auto _ : state) {
        expand_through_palette(screen.pixels, out.data(), 640 * 480);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 640 * 480 * 4));
}
BENCHMARK(BM_expand_screen_through_palette);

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
