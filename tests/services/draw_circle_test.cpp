// Circles, ellipses and arcs: closed thin outlines down to the smallest radii, the aspect, the
// counter-clockwise arcs with their end pixels, radius lines and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "services/screen.h"
#include "test_support.h"

namespace {

// The centre leaves room for the largest figure of the cases: radius 100 reaches from 200 to 400
// across and from 100 to 300 down, well inside 640 by 480.
constexpr int CX = 300;
constexpr int CY = 200;

using Circle = DrawingScreen;

struct Pixel {
    int x, y;
};

// Scans row by row from the top, so two equal figures give equal lists that can be compared index
// by index. A pixel drawn twice appears once, and only with its last colour.
std::vector<Pixel> pixels_of(int colour) {
    std::vector<Pixel> found;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (point(x, y) == colour) found.push_back({x, y});
    return found;
}

// The radius is the longer half-axis. Up to aspect 1 it is the half-width and the height is radius
// times aspect: 9 at 0.25 gives 2.25, so 2. Above 1 it is the half-height and the width is radius
// divided by aspect: 25 at 3 gives 8.33, so 8.
struct FigureCase {
    double radius, aspect;
    int half_width, half_height;   // reach of the outline from the centre
};

class Figures : public Circle, public ::testing::WithParamInterface<FigureCase> {};

TEST_P(Figures, ReachTheirRadiiAndAreClosedForTheFill) {
    const FigureCase& f = GetParam();
    draw_circle(CX, CY, f.radius, 15, f.aspect);
    // The starting values lie outside the screen on the wrong sides, so a figure that drew nothing
    // fails the comparisons below.
    int left = 640, right = -1, top = 480, bottom = -1;
    for (Pixel p : pixels_of(15)) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_EQ(left, CX - f.half_width);
    EXPECT_EQ(right, CX + f.half_width);
    EXPECT_EQ(top, CY - f.half_height);
    EXPECT_EQ(bottom, CY + f.half_height);
    EXPECT_EQ(last_point_x(), CX);
    EXPECT_EQ(last_point_y(), CY);

    // A fill from the centre stays inside the outline's box.
    ASSERT_NE(point(CX, CY), 15) << "the figure should have an inside";
    // Colour 15 is the border of the fill. Through a gap in the outline the paint would spread
    // over the screen and reach or pass the box. For radius 1 the centre is the only pixel
    // strictly inside.
    paint(CX, CY, 4, 15);
    for (Pixel p : pixels_of(4)) {
        ASSERT_GT(p.x, left);
        ASSERT_LT(p.x, right);
        ASSERT_GT(p.y, top);
        ASSERT_LT(p.y, bottom);
    }
}

TEST_P(Figures, OutlineIsOnePixelWide) {
    const FigureCase& f = GetParam();
    draw_circle(CX, CY, f.radius, 15, f.aspect);
    // Both loops stop one short of the far edge because each step also looks at the next column
    // and row. Steps and corners of three pixels are allowed, a full square of four is not.
    for (int y = CY - f.half_height; y < CY + f.half_height; ++y)
        for (int x = CX - f.half_width; x < CX + f.half_width; ++x)
            ASSERT_FALSE(point(x, y) == 15 && point(x + 1, y) == 15 && point(x, y + 1) == 15 &&
                         point(x + 1, y + 1) == 15)
                << "a 2x2 block at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Figures,
    ::testing::Values(FigureCase{1, 1, 1, 1}, FigureCase{2, 1, 2, 2}, FigureCase{3, 1, 3, 3},
                      FigureCase{5, 1, 5, 5}, FigureCase{9, 0.25, 9, 2},
                      FigureCase{5, 0.3, 5, 2},   // the minor radius 1.5 rounds to even

                      FigureCase{7, 1.0 / 3, 7, 2}, FigureCase{20, 0.2, 20, 4}, FigureCase{25, 3, 8, 25},
                      FigureCase{50, 4, 12, 50}, FigureCase{70, 1.0 / 3, 70, 23}, FigureCase{35, 3.5, 10, 35},
                      FigureCase{100, 1, 100, 100}),
    [](const auto& info) {
        // The names must differ between cases, so both numbers are needed: radius 5 occurs with
        // aspect 1 and with 0.3.
        return "Radius" + number_name(info.param.radius) + "_Aspect" + number_name(info.param.aspect);
    });

TEST_F(Circle, RadiusFiveLooksRound) {
    draw_circle(CX, CY, 5, 15);
    // One octant of the outline (x right, y up), mirrored by symmetry into the others.
    const Pixel octant[] = {{0, 5}, {1, 5}, {2, 5}, {3, 4}};
    for (Pixel p : octant)
        for (int sx : {1, -1})
            for (int sy : {1, -1}) {
                // The two checks place the pixel and its mirror image across the diagonal in all
                // four quadrants. The minus before the vertical part turns "up" into the smaller y
                // of the screen.
                EXPECT_EQ(point(CX + sx * p.x, CY - sy * p.y), 15);
                EXPECT_EQ(point(CX + sy * p.y, CY - sx * p.x), 15);
            }
    // The pixel on the axis has 4 images and the other three have 8 each, so 4 + 24 = 28. A larger
    // count would mean stray pixels.
    EXPECT_EQ(pixels_of(15).size(), 28u);
}

TEST_F(Circle, RadiusOneIsTheFourNeighboursOfTheCentre) {
    draw_circle(CX, CY, 1, 15);
    EXPECT_EQ(pixels_of(15).size(), 4u);
    for (Pixel p : {Pixel{CX - 1, CY}, Pixel{CX + 1, CY}, Pixel{CX, CY - 1}, Pixel{CX, CY + 1}})
        EXPECT_EQ(point(p.x, p.y), 15) << p.x << "," << p.y;
}

TEST_F(Circle, TallThinEllipsesEndInOnePixelTips) {
    draw_circle(CX, CY, 20, 15, 4.0);
    for (int tip : {CY - 20, CY + 20}) {
        int pixels = 0;
        // The half-width is 20 / 4 = 5, so six columns to each side cover the whole row with one
        // to spare. Each comparison adds 0 or 1.
        for (int x = CX - 6; x <= CX + 6; ++x) pixels += point(x, tip) == 15;
        EXPECT_EQ(pixels, 1) << "row " << tip;
    }
    // One row inside the tip the outline goes on diagonally to both sides, so the single pixel is
    // joined to the rest.
    EXPECT_EQ(point(CX - 1, CY - 19), 15);
    EXPECT_EQ(point(CX + 1, CY - 19), 15);
}

TEST_F(Circle, RadiusZeroIsTheCentrePixel) {
    draw_circle(CX, CY, 0, 6);
    ASSERT_EQ(pixels_of(6).size(), 1u);
    EXPECT_EQ(point(CX, CY), 6);
}

TEST_F(Circle, AspectAboveOneKeepsTheVerticalRadius) {
    draw_circle(CX, CY, 30, 15, 3.0);
    EXPECT_EQ(point(CX, CY - 30), 15);
    // 30 / 3 = 10 is the half-width, so column 10 is drawn and column 11 keeps the background.
    EXPECT_EQ(point(CX + 10, CY), 15);
    EXPECT_EQ(point(CX + 11, CY), 0);
}

// Clears the screen first, so that only this arc is counted. Angles are in radians,
// counter-clockwise from the right. Mind the order of arguments: a single number after the colour
// is the aspect, but with an arc the start and end come before it.
std::vector<Pixel> arc_pixels(double radius, double start, double end, double aspect = 1) {
    cls();
    draw_circle(CX, CY, radius, 15, start, end, aspect);
    return pixels_of(15);
}

TEST_F(Circle, ArcEndsOnThePixelNearestItsAngleAndGoesNoFurther) {
    // 0.785 lies on the diagonal, at (14.1, 14.1) of the ideal circle.
    std::vector<Pixel> arc = arc_pixels(20, 0.785, 1.57);
    for (Pixel p : arc) EXPECT_LE(p.x - CX, 14) << p.x << "," << p.y;
    EXPECT_EQ(point(CX + 14, CY - 14), 15);
    EXPECT_EQ(point(CX, CY - 20), 15);
    // An ellipse's end is taken from the ideal figure, half-width 12.5 here though the outline is
    // stepped on 12: its point (−8.8, −17.7) is nearest to the outline pixel (−9, −17).
    arc = arc_pixels(25, 3.14, 3.925, 2);
    for (Pixel p : arc) EXPECT_LE(p.y - CY, 17) << p.x << "," << p.y;
}

TEST_F(Circle, ArcFrom314To0IsTheLowerHalf) {
    for (double aspect : {1.0, 0.25, 0.3, 1.0 / 3}) {
        std::vector<Pixel> arc = arc_pixels(9, 3.14, 0, aspect);
        for (Pixel p : arc) EXPECT_GE(p.y, CY) << p.x << "," << p.y << " aspect " << aspect;
        EXPECT_EQ(point(CX - 9, CY), 15);
        EXPECT_EQ(point(CX + 9, CY), 15);
        // The expected depth is 9, 2, 3 and 3 for the four aspects, as 2.25 rounds down and 2.7
        // up.
        EXPECT_EQ(point(CX, CY + std::round(9 * aspect)), 15);
    }
}

TEST_F(Circle, ArcFrom157To314IsTheUpperLeftQuarter) {
    std::vector<Pixel> arc = arc_pixels(5, 1.57, 3.14);
    for (Pixel p : arc) {
        EXPECT_LE(p.x, CX);
        EXPECT_LE(p.y, CY);
    }
    EXPECT_EQ(point(CX, CY - 5), 15);   // both ends are drawn
    EXPECT_EQ(point(CX - 5, CY), 15);
    EXPECT_EQ(point(CX - 3, CY - 4), 15);
}

TEST_F(Circle, ArcWithEndBelowStartPassesThroughZero) {
    // The end is smaller than the start, so the arc runs from 5.5 up to the full turn and on to
    // 0.8, through the rightmost pixel. Going the other way round would touch the top and the
    // bottom.
    std::vector<Pixel> arc = arc_pixels(20, 5.5, 0.8);
    for (Pixel p : arc) EXPECT_GT(p.x, CX);
    EXPECT_EQ(point(CX + 20, CY), 15);
    EXPECT_EQ(point(CX, CY - 20), 0);
    EXPECT_EQ(point(CX, CY + 20), 0);

    // 4.71 is a little short of three quarters of a turn, but at radius 20 the start is off by
    // only about 0.05 pixels and still rounds to the column of the centre.
    std::vector<Pixel> quarter = arc_pixels(20, 4.71, 0);   // the lower right quarter
    for (Pixel p : quarter) {
        EXPECT_GE(p.x, CX);
        EXPECT_GE(p.y, CY);
    }
    EXPECT_EQ(point(CX, CY + 20), 15);
    EXPECT_EQ(point(CX + 20, CY), 15);
}

TEST_F(Circle, TwoHalvesMakeTheWholeOutline) {
    for (double aspect : {1.0, 0.25}) {
        cls();
        draw_circle(CX, CY, 9, 15, aspect);
        std::vector<Pixel> whole = pixels_of(15);
        cls();
        draw_circle(CX, CY, 9, 15, 0, 3.14, aspect);
        draw_circle(CX, CY, 9, 15, 3.14, 0, aspect);
        std::vector<Pixel> halves = pixels_of(15);
        // Both halves draw the end pixels at the left and right, yet the scan counts them once.
        // The sizes must agree before the loop, which indexes both lists.
        ASSERT_EQ(halves.size(), whole.size()) << "aspect " << aspect;
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(halves[i].x, whole[i].x);
            EXPECT_EQ(halves[i].y, whole[i].y);
        }
    }
}

TEST_F(Circle, FullTurnArcIsTheWholeFigure) {
    draw_circle(CX, CY, 12, 15, 0.5);
    size_t whole = pixels_of(15).size();
    // 6.2832 is slightly more than a full turn. Reduced by one turn it would leave almost no arc,
    // so the whole outline is expected instead.
    EXPECT_EQ(arc_pixels(12, 0, 6.2832, 0.5).size(), whole);
}

TEST_F(Circle, ArcsDrawOnlyPixelsOfTheirFigure) {
    draw_circle(CX, CY, 25, 7, 2.0);
    size_t figure = pixels_of(7).size();
    draw_circle(CX, CY, 25, 15, 2, 3.14, 2.0);
    size_t arc = pixels_of(15).size();
    // Without this an empty arc would also satisfy the sum below.
    EXPECT_GT(arc, 5u);
    // The arc recolours pixels of the figure, so the remaining 7s and the 15s add up to the old
    // count. A pixel beside the outline would make the sum larger.
    EXPECT_EQ(pixels_of(7).size() + arc, figure);
}

TEST_F(Circle, NegativeAnglesAddRadiusLines) {
    // The minus sign asks for a line from the centre to that end; the angle itself is the value
    // without the sign. Here the lines go straight up and to the left, and each is checked from
    // the centre to the outline.
    draw_circle(CX, CY, 20, 15, -1.57, -3.14);
    for (int d = 0; d <= 20; ++d) {
        EXPECT_EQ(point(CX, CY - d), 15) << d;
        EXPECT_EQ(point(CX - d, CY), 15) << d;
    }
    EXPECT_EQ(point(CX + 10, CY), 0);
    EXPECT_EQ(last_point_x(), CX);
    EXPECT_EQ(last_point_y(), CY);
    cls();
    draw_circle(CX, CY, 20, 15, 0.785, -2.355);   // only the end gets a line
    // Half way along the line to the end at 2.355, the upper left diagonal. The same spot on the
    // right stays empty, since the start 0.785 is positive.
    EXPECT_EQ(point(CX - 7, CY - 7), 15);
    EXPECT_EQ(point(CX + 7, CY - 7), 0);
}

TEST_F(Circle, ClosedPieSliceHoldsAFill) {
    draw_circle(CX, CY, 30, 15, -0.5, -2.5);
    // The fill starts inside the slice, which lies wholly above the centre between 0.5 and 2.5. A
    // gap where a line meets the arc or the other line would let paint out below the centre.
    paint(CX, CY - 15, 4, 15);
    for (Pixel p : pixels_of(4)) ASSERT_LT(p.y, CY);
}

TEST_F(Circle, FiguresAreClippedAtTheScreenEdges) {
    draw_circle(0, 0, 50, 15);
    EXPECT_EQ(point(50, 0), 15);
    EXPECT_EQ(point(0, 50), 15);
    draw_circle(639, 479, 1e9, 15, 0.5);   // held to a finite figure, drawn where it is visible
    // A centre far outside the screen must be held to the range of coordinates, which the last
    // point shows with -32767.
    draw_circle(-1e9, 1e9, 10, 15);
    EXPECT_EQ(last_point_x(), -32767);
}

TEST_F(Circle, NegativeRadiusDrawsNothing) {
    draw_circle(CX, CY, -5, 15);
    EXPECT_TRUE(pixels_of(15).empty());
    // Even when nothing is drawn, the last point is at the given centre.
    EXPECT_EQ(last_point_x(), CX);
}

}  // namespace
