// The expansion through the palette: 16 or 32 pixels at a time by byte shuffles where the
// processor has them (a shuffle is a 16-entry table lookup, exactly the palette's size), else
// one lookup per pixel.
#include "platform/sdl/frame_expansion.h"

#include <algorithm>

#include "common/palette.h"

static uint32_t opaque(int index) { return 0xFF000000u | PALETTE_RGB[index & 15]; }

static void expand_one_by_one(const uint8_t* indices, uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) pixels[i] = opaque(indices[i]);
}

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// The palette's blue, green and red bytes, each channel a 16-byte table for the shuffles.
struct ChannelTables {
    alignas(16) uint8_t blue[16], green[16], red[16];
    ChannelTables() {
        for (int i = 0; i < 16; ++i) {
            blue[i] = static_cast<uint8_t>(PALETTE_RGB[i]);
            green[i] = static_cast<uint8_t>(PALETTE_RGB[i] >> 8);
            red[i] = static_cast<uint8_t>(PALETTE_RGB[i] >> 16);
        }
    }
};
static const ChannelTables CHANNELS;

// Each colour channel is one shuffle of its 16 bytes by the indices; unpacking the three
// channels and the opaque alpha byte by byte then word by word lays out B G R A per pixel.
__attribute__((target("ssse3"))) static void expand_by_shuffles(const uint8_t* indices, uint32_t* pixels,
                                                                size_t count) {
    const __m128i blues = _mm_load_si128(reinterpret_cast<const __m128i*>(CHANNELS.blue));
    const __m128i greens = _mm_load_si128(reinterpret_cast<const __m128i*>(CHANNELS.green));
    const __m128i reds = _mm_load_si128(reinterpret_cast<const __m128i*>(CHANNELS.red));
    const __m128i alphas = _mm_set1_epi8(-1);
    const __m128i low_bits = _mm_set1_epi8(15);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), low_bits);
        const __m128i b = _mm_shuffle_epi8(blues, index), g = _mm_shuffle_epi8(greens, index);
        const __m128i r = _mm_shuffle_epi8(reds, index);
        const __m128i bg_low = _mm_unpacklo_epi8(b, g), bg_high = _mm_unpackhi_epi8(b, g);
        const __m128i ra_low = _mm_unpacklo_epi8(r, alphas), ra_high = _mm_unpackhi_epi8(r, alphas);
        auto* out = reinterpret_cast<__m128i*>(pixels + i);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(bg_low, ra_low));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bg_low, ra_low));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bg_high, ra_high));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bg_high, ra_high));
    }
    expand_one_by_one(indices + i, pixels + i, count - i);
}

// The same, 32 pixels at a time: the wide shuffles and unpacks work within each 16-byte half,
// so the halves' results are put back in order at the end.
__attribute__((target("avx2"))) static void expand_by_wide_shuffles(const uint8_t* indices, uint32_t* pixels,
                                                                    size_t count) {
    const __m256i blues = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(CHANNELS.blue)));
    const __m256i greens = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(CHANNELS.green)));
    const __m256i reds = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(CHANNELS.red)));
    const __m256i alphas = _mm256_set1_epi8(-1);
    const __m256i low_bits = _mm256_set1_epi8(15);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i index =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices + i)), low_bits);
        const __m256i b = _mm256_shuffle_epi8(blues, index), g = _mm256_shuffle_epi8(greens, index);
        const __m256i r = _mm256_shuffle_epi8(reds, index);
        const __m256i bg_low = _mm256_unpacklo_epi8(b, g), bg_high = _mm256_unpackhi_epi8(b, g);
        const __m256i ra_low = _mm256_unpacklo_epi8(r, alphas), ra_high = _mm256_unpackhi_epi8(r, alphas);
        const __m256i first = _mm256_unpacklo_epi16(bg_low, ra_low);     // pixels 0-3 and 16-19
        const __m256i second = _mm256_unpackhi_epi16(bg_low, ra_low);    // 4-7 and 20-23
        const __m256i third = _mm256_unpacklo_epi16(bg_high, ra_high);   // 8-11 and 24-27
        const __m256i fourth = _mm256_unpackhi_epi16(bg_high, ra_high);  // 12-15 and 28-31
        auto* out = reinterpret_cast<__m256i*>(pixels + i);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(third, fourth, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(first, second, 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(third, fourth, 0x31));
    }
    expand_by_shuffles(indices + i, pixels + i, count - i);
}

void expand_through_palette(const uint8_t* indices, uint32_t* pixels, size_t count) {
    static const bool has_wide_shuffles = __builtin_cpu_supports("avx2");
    static const bool has_shuffles = __builtin_cpu_supports("ssse3");
    if (has_wide_shuffles) expand_by_wide_shuffles(indices, pixels, count);
    else if (has_shuffles) expand_by_shuffles(indices, pixels, count);
    else expand_one_by_one(indices, pixels, count);
}
#else
void expand_through_palette(const uint8_t* indices, uint32_t* pixels, size_t count) {
    expand_one_by_one(indices, pixels, count);
}
#endif

PictureFit fit_picture(int picture_width, int picture_height, int window_width, int window_height,
                       bool square_pixels, bool whole_numbers) {
    constexpr int FRAME_WIDTH = 640, FRAME_HEIGHT = 480;
    // The largest 4:3 frame: as wide as the window, or as high.
    int width = std::min(window_width, window_height * FRAME_WIDTH / FRAME_HEIGHT);
    if (whole_numbers && width >= FRAME_WIDTH) width = width / FRAME_WIDTH * FRAME_WIDTH;
    int height = width * FRAME_HEIGHT / FRAME_WIDTH;
    if (square_pixels) height = picture_height * width / picture_width;
    PictureFit fit{(window_width - width) / 2, (window_height - height) / 2, width, height, width, height};
    if (width % picture_width == 0 && height % picture_height == 0) return fit;
    fit.sharp_width = picture_width * ((width + picture_width - 1) / picture_width);
    fit.sharp_height = picture_height * ((height + picture_height - 1) / picture_height);
    return fit;
}
