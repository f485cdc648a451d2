#include "platform/sdl/frame_expansion.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "common/palette.h"

// Every length from empty to beyond two wide steps, so each tail path runs, and a whole row;
// the high four bits of an index do not count.
TEST(FrameExpansion, EveryPixelTakesItsPaletteColourOpaque) {
    std::mt19937 random(7);
    std::vector<size_t> counts;
    for (size_t count = 0; count <= 70; ++count) counts.push_back(count);
    counts.push_back(640);
    for (size_t count : counts) {
        std::vector<uint8_t> indices(count);
        for (uint8_t& index : indices) index = static_cast<uint8_t>(random());
        std::vector<uint32_t> pixels(count + 1, 0xDEADBEEF);
        expand_through_palette(indices.data(), pixels.data(), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(pixels[i], 0xFF000000u | PALETTE_RGB[indices[i] & 15]) << "pixel " << i << " of " << count;
        EXPECT_EQ(pixels[count], 0xDEADBEEF) << "written past " << count << " pixels";
    }
}

// The largest 4:3 frame that fits, sharp: each axis enlarged by whole numbers just beyond it,
// no smooth step where whole numbers reach it; --integer-scale keeps whole multiples of 640 × 480.
TEST(FramePlacement, EveryScreenFillsTheLargestFrameThatFits) {
    struct Case {
        int picture_width, picture_height, window_width, window_height;
        bool square_pixels, whole_numbers;
        PictureFit fit;
    };
    const Case cases[] = {
        {640, 480, 1920, 1080, false, false, {240, 0, 1440, 1080, 1920, 1440}},
        {640, 400, 1920, 1080, false, false, {240, 0, 1440, 1080, 1920, 1200}},
        {320, 200, 1920, 1080, false, false, {240, 0, 1440, 1080, 1600, 1200}},
        {640, 480, 1920, 1080, false, true, {320, 60, 1280, 960, 1280, 960}},
        {640, 400, 1920, 1080, false, true, {320, 60, 1280, 960, 1280, 1200}},
        {640, 480, 640, 480, false, false, {0, 0, 640, 480, 640, 480}},
        {640, 400, 640, 480, false, false, {0, 0, 640, 480, 640, 800}},    // across: no blend at all
        {320, 200, 640, 480, false, false, {0, 0, 640, 480, 640, 600}},
        {640, 400, 640, 480, true, false, {0, 40, 640, 400, 640, 400}},    // square pixels between bands
        {640, 400, 1920, 1080, true, false, {240, 90, 1440, 900, 1920, 1200}},
        {640, 480, 1024, 768, false, false, {0, 0, 1024, 768, 1280, 960}},
        {640, 480, 1280, 1024, false, false, {0, 32, 1280, 960, 1280, 960}},
        {640, 480, 2560, 1440, false, false, {320, 0, 1920, 1440, 1920, 1440}},
        {640, 480, 400, 300, false, true, {0, 0, 400, 300, 640, 480}},     // smaller than 640 × 480
    };
    for (const Case& c : cases) {
        const PictureFit fit = fit_picture(c.picture_width, c.picture_height, c.window_width, c.window_height,
                                           c.square_pixels, c.whole_numbers);
        const auto as_tuple = [](const PictureFit& f) {
            return std::tuple(f.x, f.y, f.width, f.height, f.sharp_width, f.sharp_height);
        };
        EXPECT_EQ(as_tuple(fit), as_tuple(c.fit)) << c.picture_width << "x" << c.picture_height << " in "
                                                  << c.window_width << "x" << c.window_height
                                                  << (c.square_pixels ? " square" : "")
                                                  << (c.whole_numbers ? " whole" : "");
    }
}
