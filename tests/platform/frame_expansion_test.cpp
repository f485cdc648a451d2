#include "platform/sdl/frame_expansion.h"

#include <gtest/gtest.h>

#include <random>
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
