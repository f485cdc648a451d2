// The flood fill: borders, screen edges, colours that do not stop it, and agreement with a plain
// pixel-by-pixel fill on tangled pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "services/screen.h"
#include "test_support.h"

namespace {

using Paint = DrawingScreen;

int count_colour(int colour) {
    int n = 0;
    for (int i = 0; i < 640 * 480; ++i) n += screen.pixels[i] == colour;
    return n;
}

TEST_F(Paint, FillsInsideTheBorderOnly) {
    draw_box(100, 100, 200, 150, 15);
    paint(150, 120, 4, 15);
    EXPECT_EQ(count_colour(4), 99 * 49);
    EXPECT_EQ(point(101, 101), 4);
    EXPECT_EQ(point(199, 149), 4);
    EXPECT_EQ(point(99, 120), 0);
    EXPECT_EQ(point(100, 120), 15);
    EXPECT_EQ(last_point_x(), 150);
    EXPECT_EQ(last_point_y(), 120);
}

TEST_F(Paint, StartOnTheBorderColourChangesNothing) {
    draw_box(100, 100, 200, 150, 15);
    Screen before = screen;
    paint(100, 120, 4, 15);
    EXPECT_EQ(std::memcmp(before.pixels, screen.pixels, sizeof screen.pixels), 0);
    EXPECT_EQ(last_point_x(), 100);
}

TEST_F(Paint, BorderSixteenStopsAtBlack) {
    fill_box(0, 0, 639, 479, 15);
    draw_box(10, 10, 30, 30, 16);
    paint(20, 20, 2, 16);
    EXPECT_EQ(count_colour(2), 19 * 19);
    EXPECT_EQ(point(5, 5), 15);
}

TEST_F(Paint, ScreenEdgesStopTheFill) {
    paint(320, 240, 2, 15);
    EXPECT_EQ(count_colour(2), 640 * 480);
    ASSERT_TRUE(set_screen_mode(7));
    draw_line(0, 100, 319, 100, 15);
    paint(0, 0, 9, 15);
    EXPECT_EQ(point(319, 99), 9);
    EXPECT_EQ(point(0, 101), 0);
}

TEST_F(Paint, OtherColoursAndThePaintColourDoNotStopIt) {
    draw_box(100, 100, 200, 150, 15);
    fill_box(120, 110, 130, 140, 9);
    draw_line(150, 101, 150, 149, 4);   // a wall of the paint colour, reached from the left only
    fill_box(170, 110, 190, 140, 1);
    paint(110, 120, 4, 15);
    EXPECT_EQ(count_colour(4), 99 * 49);
    EXPECT_EQ(point(180, 120), 4);
    EXPECT_EQ(point(125, 120), 4);
}

TEST_F(Paint, PaintColourEqualToTheBorderFillsTheDisc) {
    draw_circle(300, 200, 5, 12);
    paint(300, 200, 12, 12);
    pset(300, 200, 8);
    EXPECT_EQ(point(303, 203), 12);
    EXPECT_EQ(point(300, 206), 0);
    EXPECT_EQ(count_colour(12) + 1, 11 * 11 - 4 * 6);   // the disc of radius 5 without its corners
}

TEST_F(Paint, ReachesAroundWallsAndUnderOverhangs) {
    draw_box(100, 100, 300, 300, 15);
    // A snake: walls from alternate sides leave one gap each, so the fill runs back and forth.
    for (int y = 120; y < 300; y += 20) {
        if (y / 20 % 2) draw_line(101, y, 290, y, 15);
        else draw_line(110, y, 299, y, 15);
    }
    paint(200, 110, 6, 15);
    EXPECT_EQ(point(200, 290), 6);
    EXPECT_EQ(point(105, 130), 6);
    EXPECT_EQ(point(295, 150), 6);
    EXPECT_EQ(count_colour(0), 640 * 480 - 201 * 201);
}

TEST_F(Paint, OffTheScreenDoesNothing) {
    paint(-1, 20, 4, 15);
    paint(20, 480, 4, 15);
    EXPECT_EQ(count_colour(4), 0);
    EXPECT_EQ(last_point_y(), 480);
}

// Every pixel 4-connected to the start through pixels not of the border colour.
std::vector<uint8_t> reference_fill(int sx, int sy, uint8_t colour, uint8_t border) {
    std::vector<uint8_t> out(screen.pixels, screen.pixels + 640 * 480);
    if (out[sy * 640 + sx] == border) return out;
    std::vector<bool> seen(640 * 480);
    std::vector<int> todo{sy * 640 + sx};
    seen[todo[0]] = true;
    while (!todo.empty()) {
        int at = todo.back();
        todo.pop_back();
        out[at] = colour;
        int x = at % 640, y = at / 640;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (auto [nx, ny] : next) {
            if (nx < 0 || nx >= 640 || ny < 0 || ny >= 480) continue;
            int n = ny * 640 + nx;
            if (seen[n] || screen.pixels[n] == border) continue;
            seen[n] = true;
            todo.push_back(n);
        }
    }
    return out;
}

// Whole numbers in [0, range) from a fixed seed, so every run draws the same pictures.
struct FixedRandom {
    uint32_t state;
    int operator()(int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
    }
};

TEST_F(Paint, AgreesWithAPixelByPixelFillOnTangledPictures) {
    FixedRandom next{12345};
    for (int picture = 0; picture < 12; ++picture) {
        cls();
        for (int i = 0; i < 150; ++i) {
            int colour = next(4) == 0 ? 15 : next(16);
            switch (next(3)) {
                case 0: draw_line(next(640), next(480), next(640), next(480), colour); break;
                case 1: draw_circle(next(640), next(480), next(60), colour, 0.2 + next(30) / 10.0); break;
                default: fill_box(next(640), next(480), next(640), next(480), colour == 15 ? 3 : colour);
            }
        }
        int sx = next(640), sy = next(480);
        uint8_t colour = static_cast<uint8_t>(next(16));
        std::vector<uint8_t> expected = reference_fill(sx, sy, colour, 15);
        paint(sx, sy, colour, 15);
        ASSERT_EQ(std::memcmp(expected.data(), screen.pixels, expected.size()), 0) << "picture " << picture;
    }
}

// Scattered border pixels near the density where the region falls apart: spans of a pixel or
// two, corridors that fork and meet again, and the screen's edges. Some pixels already have
// the paint colour, and some fills paint in the border colour itself.
TEST_F(Paint, AgreesWithAPixelByPixelFillOnNarrowRegions) {
    FixedRandom next{4242};
    for (int picture = 0; picture < 24; ++picture) {
        const int border_share = 30 + next(15);   // percent of the pixels
        for (uint8_t& pixel : screen.pixels)
            pixel = static_cast<uint8_t>(next(100) < border_share ? 15 : next(3) == 0 ? next(16) : 0);
        int sx = next(640), sy = next(480);
        while (screen.pixels[sy * 640 + sx] == 15) sx = (sx + 1) % 640;
        const uint8_t colour = picture % 4 == 0 ? 15 : static_cast<uint8_t>(next(16));
        std::vector<uint8_t> expected = reference_fill(sx, sy, colour, 15);
        paint(sx, sy, colour, 15);
        ASSERT_EQ(std::memcmp(expected.data(), screen.pixels, expected.size()), 0) << "picture " << picture;
    }
}

}  // namespace
