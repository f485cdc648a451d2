// Pixels, lines, boxes and images: rounding, clipping, colours and the last point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "services/screen.h"
#include "test_support.h"

namespace {

using Draw = DrawingScreen;

// Reads through point(), so positions outside the current mode give -1 and match no colour. All
// four bounds are inclusive.
int count_colour(int colour, int left = 0, int top = 0, int right = 639, int bottom = 479) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) n += point(x, y) == colour;
    return n;
}

// px and py are the pixel that x and y must round to.
struct RoundCase {
    double x, y;
    int px, py;
};

class PixelRounding : public Draw, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(PixelRounding, CoordinatesRoundToNearestTiesToEven) {
    const RoundCase& c = GetParam();
    pset(c.x, c.y, 9);
    EXPECT_EQ(point(c.px, c.py), 9);
    // Exactly one pixel, so a neighbour set by mistake fails too.
    EXPECT_EQ(count_colour(9), 1);
    EXPECT_EQ(last_point_x(), c.px);
    EXPECT_EQ(last_point_y(), c.py);
}

// The ties go both ways: 2.5 falls to 2 while 3.5 rises to 4. -0.5 becomes 0 and stays on the
// screen, and 639.4 still reaches the last column.
INSTANTIATE_TEST_SUITE_P(Cases, PixelRounding,
                         ::testing::Values(RoundCase{2.5, 3.5, 2, 4}, RoundCase{1.5, 2.5, 2, 2},
                                           RoundCase{-0.5, 0.5, 0, 0}, RoundCase{10.49, 10.51, 10, 11},
                                           RoundCase{639.4, 479.2, 639, 479}),
                         [](const auto& info) {
                             // Test names allow neither a point nor a minus sign, so the numbers
                             // are spelled by number_name.
                             return "At" + number_name(info.param.x) + "_" + number_name(info.param.y);
                         });

TEST(RoundToInt, TiesGoToTheEvenNeighbour) {
    EXPECT_EQ(round_to_int(0.5), 0);
    EXPECT_EQ(round_to_int(1.5), 2);
    EXPECT_EQ(round_to_int(2.5), 2);
    EXPECT_EQ(round_to_int(-1.5), -2);
    EXPECT_EQ(round_to_int(-2.5), -2);
    EXPECT_EQ(round_to_int(2.51), 3);
    // Casting a double this large to int is undefined in C++, so the function has to hold it at
    // the largest int.
    EXPECT_EQ(round_to_int(1e30), 2147483647);
}

TEST_F(Draw, PointIsMinusOneOffTheScreen) {
    // The first element names its type, and the other pairs take it from there.
    for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, 480}, {0, -1}, {-5000, 7000}})
        EXPECT_EQ(point(x, y), -1) << x << "," << y;
    EXPECT_EQ(point(639, 479), 0);
    // The limits follow the mode: column 320 and row 200 are now outside, while (319, 199) is the
    // last pixel.
    ASSERT_TRUE(set_screen_mode(7));
    EXPECT_EQ(point(320, 0), -1);
    EXPECT_EQ(point(0, 200), -1);
    EXPECT_EQ(point(319, 199), 0);
}

// The last point keeps the unclipped position, so a later relative stroke starts from where the
// program asked.
TEST_F(Draw, PsetOffTheScreenDrawsNothingButMovesTheLastPoint) {
    pset(-3, 700, 4);
    EXPECT_EQ(count_colour(4), 0);
    EXPECT_EQ(last_point_x(), -3);
    EXPECT_EQ(last_point_y(), 700);
}

TEST_F(Draw, ColourArgumentsKeepTheirLowFourBits) {
    // Black would not show on the black screen, so the ground is made white first.
    fill_box(0, 0, 639, 479, 15);
    fill_box(10, 10, 20, 20, 16);   // black
    // Colour 16 keeps only 0 of its bits, and the box is 11 by 11. In the same way 31 becomes 15
    // and 18 becomes 2.
    EXPECT_EQ(count_colour(0), 121);
    pset(30, 30, 31);
    EXPECT_EQ(point(30, 30), 15);
    draw_line(40, 40, 50, 40, 18);
    EXPECT_EQ(point(45, 40), 2);
}

struct LineCase {
    int x1, y1, x2, y2;
};

class Lines : public Draw, public ::testing::WithParamInterface<LineCase> {};

// A line takes one pixel per step along its longer axis, with no gaps and no doubled corners. From
// (100, 100) to (130, 110) that is max(30, 10) + 1 = 31.
TEST_P(Lines, IncludeBothEndsOnePixelPerStep) {
    const LineCase& l = GetParam();
    draw_line(l.x1, l.y1, l.x2, l.y2, 14);
    EXPECT_EQ(point(l.x1, l.y1), 14);
    EXPECT_EQ(point(l.x2, l.y2), 14);
    EXPECT_EQ(count_colour(14), std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1);
    EXPECT_EQ(last_point_x(), l.x2);
    EXPECT_EQ(last_point_y(), l.y2);
}

// One line for each of the eight octants, then a single point, a vertical drawn upwards and the
// screen's diagonal, which has 640 pixels.
INSTANTIATE_TEST_SUITE_P(Octants, Lines,
                         ::testing::Values(LineCase{100, 100, 130, 110}, LineCase{100, 100, 110, 130},
                                           LineCase{100, 100, 70, 110}, LineCase{100, 100, 90, 130},
                                           LineCase{100, 100, 70, 90}, LineCase{100, 100, 90, 70},
                                           LineCase{100, 100, 130, 90}, LineCase{100, 100, 110, 70},
                                           LineCase{5, 5, 5, 5}, LineCase{20, 40, 20, 10},
                                           LineCase{0, 0, 639, 479}),
                         [](const auto& info) {
                             const LineCase& l = info.param;
                             return "From" + number_name(l.x1) + "_" + number_name(l.y1) + "To" +
                                    number_name(l.x2) + "_" + number_name(l.y2);
                         });

// draw_line leaves the last point at its second end, (115, 100), and draw_line_to starts there, so
// that pixel belongs to both lines.
TEST_F(Draw, LineToContinuesFromTheLastPoint) {
    draw_line(120, 100, 115, 100, 15);
    draw_line_to(115, 109, 15);
    EXPECT_EQ(point(115, 100), 15);
    EXPECT_EQ(point(115, 109), 15);
    EXPECT_EQ(count_colour(15), 6 + 10 - 1);   // the corner is shared
    EXPECT_EQ(last_point_y(), 109);
}

TEST_F(Draw, LinesAreClippedToTheScreen) {
    draw_line(-100, 10, 700, 10, 3);
    EXPECT_EQ(count_colour(3), 640);
    draw_line(-1e9, -1e9, 1e9, 1e9, 5);   // far-off ends are held, and the visible part is drawn
    // Both ends lie on x = y, so holding each coordinate at the same limit keeps the slope, and
    // the line still passes through here.
    EXPECT_EQ(point(200, 200), 5);
}

TEST_F(Draw, BoxIsAnOutlineWhateverTheCornerOrder) {
    draw_box(210, 120, 200, 100, 8);
    // Two rows of 11 pixels, and two columns of 21 less the corners already in the rows: 60.
    EXPECT_EQ(count_colour(8), 2 * 11 + 2 * 19);
    EXPECT_EQ(point(200, 100), 8);
    EXPECT_EQ(point(210, 120), 8);
    EXPECT_EQ(point(205, 110), 0);
    // The last point is the second corner as given, not the lower right one after sorting.
    EXPECT_EQ(last_point_x(), 200);
    EXPECT_EQ(last_point_y(), 100);
}

TEST_F(Draw, FillBoxIncludesItsEdgesAndIsClipped) {
    fill_box(30, 25, 10, 20, 6);
    // Columns 10 to 30 and rows 20 to 25, edges included: 126 pixels.
    EXPECT_EQ(count_colour(6), 21 * 6);
    EXPECT_EQ(point(10, 20), 6);
    EXPECT_EQ(point(30, 25), 6);
    EXPECT_EQ(point(31, 25), 0);
    EXPECT_EQ(last_point_x(), 10);
    EXPECT_EQ(last_point_y(), 20);
    fill_box(630, 470, 700, 900, 7);
    // Only columns 630 to 639 and rows 470 to 479 are on the screen.
    EXPECT_EQ(count_colour(7), 10 * 10);
    // A box wholly outside must be dropped, not pulled in to the edge, where it would colour a
    // pixel.
    fill_box(-50, -50, -1, -1, 9);
    EXPECT_EQ(count_colour(9), 0);
}

TEST_F(Draw, ImagesIncludeTheirEdgesAndReplaceWhatIsUnder) {
    // Neighbouring rows get different colours and none is 0, so an image shifted by a row or
    // copied with gaps would show.
    for (int i = 0; i <= 20; ++i) draw_line(220, 200 + i, 240, 200 + i, i % 15 + 1);
    Image stone = get_image(220, 200, 240, 220);
    ASSERT_EQ(stone.width, 21);
    ASSERT_EQ(stone.height, 21);
    fill_box(0, 0, 100, 100, 15);
    put_image(20, 60, stone);
    // Row 60 holds the image's row 0 in colour 1, and row 80 its row 20 in colour 20 % 15 + 1 = 6.
    // The four checks after the loop look one pixel beyond each side.
    for (int y = 60; y <= 80; ++y)
        for (int x = 20; x <= 40; ++x) ASSERT_EQ(point(x, y), (y - 60) % 15 + 1) << x << "," << y;
    EXPECT_EQ(point(19, 70), 15);
    EXPECT_EQ(point(41, 70), 15);
    EXPECT_EQ(point(30, 59), 15);
    EXPECT_EQ(point(30, 81), 15);
}

TEST_F(Draw, PutImageIsClippedAtEveryEdge) {
    fill_box(0, 0, 9, 9, 12);
    Image block = get_image(0, 0, 9, 9);
    cls();
    put_image(635, 475, block);
    put_image(-5, -5, block);
    // At (635, 475) the block's upper left 5 by 5 pixels are visible, and at (-5, -5) its lower
    // right 5 by 5.
    EXPECT_EQ(count_colour(12), 25 + 25);
    EXPECT_EQ(point(639, 479), 12);
    EXPECT_EQ(point(4, 4), 12);
    // Wholly outside on both axes: the count stays at 50.
    put_image(5000, -5000, block);
    EXPECT_EQ(count_colour(12), 50);
}

// The size shrinks with the clipping, 30 columns and rows short of what was asked, so width,
// height and the pixel count still agree.
TEST_F(Draw, GetImagePartlyOffTheScreenTakesTheVisiblePart) {
    Image part = get_image(630, 470, 660, 500);
    EXPECT_EQ(part.width, 10);
    EXPECT_EQ(part.height, 10);
    EXPECT_EQ(part.pixels.size(), 100u);
    Image none = get_image(-20, -20, -10, -10);
    EXPECT_EQ(none.pixels.size(), 0u);
    put_image(0, 0, none);   // an empty image draws nothing
    // The size claims 25 pixels but the list is empty, so put_image can't rely on width and height
    // alone.
    Image broken{5, 5, {}};
    put_image(0, 0, broken);
    EXPECT_EQ(count_colour(0), 640 * 480);
}

// The flag is cleared before each call, since drawing sets it but doesn't clear it.
TEST_F(Draw, DrawingMarksTheScreenChanged) {
    screen.changed = false;
    pset(1, 1, 1);
    EXPECT_TRUE(screen.changed);
    screen.changed = false;
    fill_box(1, 1, 2, 2, 1);
    EXPECT_TRUE(screen.changed);
    screen.changed = false;
    print_text("a");
    EXPECT_TRUE(screen.changed);
}

// The game redraws marks on every pass of its loops: the same pixels again are no change.
TEST_F(Draw, DrawingTheSamePixelsAgainIsNoChange) {
    const Image stone = get_image(0, 0, 20, 20);
    // std::function is needed because one of the lambdas captures the image.
    const std::function<void()> drawings[] = {
        [] { pset(5, 5, 3); },
        [] { draw_line(0, 0, 50, 30, 4); },
        [] { draw_box(10, 10, 60, 40, 5); },
        [] { fill_box(70, 70, 90, 90, 6); },
        [] { draw_circle(200, 200, 30, 7); },
        [] { draw_macro("BM300,300C9R20D10"); },
        [&stone] { put_image(400, 400, stone); },
        [] {
            // Printing moves the cursor, so without this the second round would write into other
            // cells and count as a change.
            locate(3, 3);
            print_text("ab");
        },
    };
    // The first call puts the picture there and may set the flag. Once it is cleared, the second
    // call finds every pixel already in its colour and must leave it alone.
    for (size_t i = 0; i < std::size(drawings); ++i) {
        drawings[i]();
        screen.changed = false;
        drawings[i]();
        EXPECT_FALSE(screen.changed) << "drawing " << i;
    }
}

}  // namespace
