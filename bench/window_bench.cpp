// The window's cost of showing a frame: the expansion of a whole 640 × 480 screen through the
// palette, next to a memcpy of its 32-bit output.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sdl/frame_expansion.h"

namespace {

constexpr size_t SCREEN_PIXELS = 640 * 480;

void BM_memcpy_screen_32bit(benchmark::State& state) {
    std::vector<uint32_t> from(SCREEN_PIXELS, 0xFF123456u), to(SCREEN_PIXELS);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), SCREEN_PIXELS * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SCREEN_PIXELS * 4));
}
BENCHMARK(BM_memcpy_screen_32bit);

void BM_expand_screen_through_palette(benchmark::State& state) {
    std::vector<uint8_t> indices(SCREEN_PIXELS);
    for (size_t i = 0; i < SCREEN_PIXELS; ++i) indices[i] = static_cast<uint8_t>(i * 7 % 16);
    std::vector<uint32_t> pixels(SCREEN_PIXELS);
    for (auto _ : state) {
        expand_through_palette(indices.data(), pixels.data(), SCREEN_PIXELS);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SCREEN_PIXELS * 4));
}
BENCHMARK(BM_expand_screen_through_palette);

}  // namespace
