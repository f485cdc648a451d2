// The picture scaled in software: a part scaled alone, after a change inside it, gives the window
// exactly what scaling the whole changed picture gives, at a whole-number size and at sizes that
// take the smooth step; and the smooth step blends only neighbouring pixels.
#include "platform/sdl/picture_scaling.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/palette.h"
#include "platform/sdl/frame_expansion.h"

// The window buffer is scaled whole once and from then on only patched, so a pixel missed by one
// patch stays stale and fails this or a later comparison.
TEST(PictureScaling, APartScaledAloneIsThatPartOfTheWhole) {
    struct Case {
        int window_width, window_height, picture_height;
    };
    // The first size is an exact doubling; the others shrink an enlarged picture, as 1920 × 1080
    // does from 1440 rows to 1080.
    for (const Case c : {Case{1280, 960, 480}, Case{1920, 1080, 480}, Case{1920, 1080, 400}, Case{700, 500, 480}}) {
        const PictureFit fit = fit_picture(640, c.picture_height, c.window_width, c.window_height, false, false);
        const ScaledAxis columns = scale_axis(640, fit.sharp_width, fit.width);
        const ScaledAxis rows = scale_axis(c.picture_height, fit.sharp_height, fit.height);
        std::mt19937 random(7);
        std::vector<uint8_t> picture(640 * c.picture_height);
        for (uint8_t& index : picture) index = random() % 16;
        std::vector<uint32_t> window(fit.width * fit.height), whole(fit.width * fit.height);
        scale_picture(picture.data(), 640, columns, rows, 0, fit.width, 0, fit.height, window.data(), fit.width);
        for (int change = 0; change < 20; ++change) {
            // Starting at most at column 619 and 20 wide, a change ends by column 639, inside the
            // picture; rows keep the same margin.
            const int x = random() % 620, y = random() % (c.picture_height - 20), w = 1 + random() % 20, h = 1 + random() % 20;
            for (int row = y; row < y + h; ++row)
                for (int column = x; column < x + w; ++column) picture[row * 640 + column] = random() % 16;
            int x0, x1, y0, y1;
            // A blended window pixel draws on two picture pixels, so the range must also take in
            // those that only partly show the change.
            reached_pixels(columns, x, x + w, &x0, &x1);
            reached_pixels(rows, y, y + h, &y0, &y1);
            // The buffer passed is still the whole window's, with its full row length; the ranges
            // alone limit what is redrawn.
            scale_picture(picture.data(), 640, columns, rows, x0, x1, y0, y1, window.data(), fit.width);
            scale_picture(picture.data(), 640, columns, rows, 0, fit.width, 0, fit.height, whole.data(), fit.width);
            ASSERT_EQ(window, whole) << c.window_width << "x" << c.window_height << ", change " << change;
        }
    }
}

TEST(PictureScaling, WholeNumbersCopyAndTheSmoothStepBlendsNeighbours) {
    const ScaledAxis twice = scale_axis(640, 1280, 1280);
    for (int pixel = 0; pixel < 1280; ++pixel) {
        EXPECT_EQ(twice.first[pixel], pixel / 2);
        // With no weight on the second pixel, each picture pixel is simply doubled: window pixels
        // 4 and 5 both show pixel 2.
        EXPECT_EQ(twice.weight[pixel], 0);
    }
    const ScaledAxis smooth = scale_axis(480, 1440, 1080);   // three times, then taken to 2.25 times
    for (int pixel = 0; pixel < 1080; ++pixel) {
        EXPECT_LE(smooth.second[pixel] - smooth.first[pixel], 1) << pixel;
        // Window pixel 900 lies at picture row 400, so its first row may be 399 to 401.
        EXPECT_NEAR(smooth.first[pixel], pixel / 2.25, 1) << pixel;
    }
    std::vector<uint8_t> picture = {15, 0};   // white beside black, one row
    uint32_t shown[3];
    // Two pixels become four, white, white, black, black, then three: the middle one straddles the
    // border and must mix both colours.
    const ScaledAxis columns = scale_axis(2, 4, 3), rows = scale_axis(1, 1, 1);
    scale_picture(picture.data(), 2, columns, rows, 0, 3, 0, 1, shown, 3);
    EXPECT_EQ(shown[0], 0xFF000000u | PALETTE_RGB[15]);
    EXPECT_EQ(shown[2], 0xFF000000u | PALETTE_RGB[0]);
    EXPECT_NE(shown[1], shown[0]);
    EXPECT_NE(shown[1], shown[2]);
}
