// The drawing command language: strokes, pen moves, colours, fills, and strings that are malformed.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "services/screen.h"
#include "test_support.h"

namespace {

using Macro = DrawingScreen;

// Scans the pixel store itself and not point(), as if the mode is 640 pixels wide. Exact counts
// built on it catch stray pixels as well as missing ones.
int count_colour(int colour) {
    int n = 0;
    for (int i = 0; i < 640 * 480; ++i) n += screen.pixels[i] == colour;
    return n;
}

// BM moves without drawing, so the stroke alone colours pixels: x runs from 10 to 30, both ends
// included, which makes 21 for a length of 20.
TEST_F(Macro, MoveColourAndRightStroke) {
    draw_macro("BM10,20C15R20");
    for (int x = 10; x <= 30; ++x) EXPECT_EQ(point(x, 20), 15) << x;
    EXPECT_EQ(point(9, 20), 0);
    EXPECT_EQ(point(31, 20), 0);
    EXPECT_EQ(count_colour(15), 21);
    EXPECT_EQ(last_point_x(), 30);
    EXPECT_EQ(last_point_y(), 20);
}

// The end is where the pen must stop after starting at (100, 100).
struct StrokeCase {
    const char* command;
    int end_x, end_y;
};

class Strokes : public Macro, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(Strokes, CoverLengthPlusOnePixels) {
    const StrokeCase& s = GetParam();
    draw_macro(std::string("BM100,100C14") + s.command);
    EXPECT_EQ(point(100, 100), 14);
    EXPECT_EQ(point(s.end_x, s.end_y), 14);
    // Five steps plus the start pixel. A diagonal also takes one pixel per step, and M105,98 steps
    // along its longer axis, 5 across against 2 up.
    EXPECT_EQ(count_colour(14), 6);
    EXPECT_EQ(last_point_x(), s.end_x);
    EXPECT_EQ(last_point_y(), s.end_y);
}

// The lengths are relative, but the M case names an absolute point. Test names allow no comma, so
// the command goes through spelled_name.
INSTANTIATE_TEST_SUITE_P(Directions, Strokes,
                         ::testing::Values(StrokeCase{"U5", 100, 95}, StrokeCase{"D5", 100, 105},
                                           StrokeCase{"L5", 95, 100}, StrokeCase{"R5", 105, 100},
                                           StrokeCase{"E5", 105, 95}, StrokeCase{"F5", 105, 105},
                                           StrokeCase{"G5", 95, 105}, StrokeCase{"H5", 95, 95},
                                           StrokeCase{"M105,98", 105, 98}),
                         [](const auto& info) { return spelled_name(info.param.command); });

// Six pixels right and six down share the corner at (15, 20), which leaves 11.
TEST_F(Macro, LowerCaseAndBlanksReadTheSame) {
    draw_macro("bm 10 , 20 c 4 r 5 d5");
    EXPECT_EQ(point(15, 20), 4);
    EXPECT_EQ(point(15, 25), 4);
    EXPECT_EQ(count_colour(4), 11);
}

TEST_F(Macro, ConsecutiveStrokesShareTheirEndPixel) {
    draw_macro("BM450,280C15R20G20L128E20");
    // 21 + 21 + 129 + 21 pixels, three corners shared
    EXPECT_EQ(count_colour(15), 21 + 21 + 129 + 21 - 3);
    // The pen goes 450, 470, 450 and then 128 left, so this is the corner between the L and E
    // strokes.
    EXPECT_EQ(point(322, 300), 15);
}

// B holds for one command: BR5 takes the pen from 10 to 15 unseen, and the plain R5 then draws 15
// to 20.
TEST_F(Macro, BlankPrefixMovesOnlyTheNextCommand) {
    draw_macro("BM10,10BR5R5");
    for (int x = 10; x < 15; ++x) EXPECT_EQ(point(x, 10), 0) << x;
    for (int x = 15; x <= 20; ++x) EXPECT_EQ(point(x, 10), 15) << x;
}

struct PenCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*before)();   // the calls between the mode switch and the string
    int colour;         // of the string's stroke
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const PenCase& c, std::ostream* out) { *out << c.name; }

class PenColour : public Macro, public ::testing::WithParamInterface<PenCase> {};

// The string holds no C command, so its stroke shows the colour left behind by the calls in
// before().
TEST_P(PenColour, IsTheColourOfTheLastDrawing) {
    GetParam().before();
    draw_macro("BM100,300R20");
    for (int x = 100; x <= 120; ++x) ASSERT_EQ(point(x, 300), GetParam().colour) << x;
}

// set_color and print_text leave the pen at 15. A fill sets it even when nothing is painted:
// paint(0, 0, 4, 0) starts on black with black as its border. C16 keeps its low four bits, which
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    After, PenColour,
    ::testing::Values(PenCase{"ModeSwitchAndSetColor", [] { set_color(9); }, 15},
                      PenCase{"Line", [] { draw_line(0, 0, 5, 0, 12); }, 12},
                      PenCase{"LineTo", [] { draw_line_to(5, 0, 3); }, 3},
                      PenCase{"Box", [] { draw_box(0, 0, 5, 5, 5); }, 5},
                      PenCase{"FilledBox", [] { fill_box(0, 0, 5, 5, 6); }, 6},
                      PenCase{"Circle", [] { draw_circle(50, 50, 5, 9); }, 9},
                      PenCase{"Arc", [] { draw_circle(50, 50, 5, 10, 0, 1); }, 10},
                      PenCase{"Pixel", [] { pset(0, 0, 13); }, 13},
                      PenCase{"FillWithItsPaintColour", [] { paint(0, 0, 4, 15); }, 4},
                      PenCase{"FillThatFindsItsStartOnTheBorder", [] { paint(0, 0, 4, 0); }, 4},
                      PenCase{"ColourOfAnEarlierString", [] { draw_macro("C16"); }, 0},
                      PenCase{"FillOfAnEarlierString", [] { draw_macro("BM5,5P2,15"); }, 2},
                      PenCase{"TextOnly", [] { print_text("text"); }, 15}),
    [](const ::testing::TestParamInfo<PenCase>& info) { return std::string(info.param.name); });

// P4 leaves 4 as the pen colour, so the last R5 is drawn in 4 without a C of its own.
TEST_F(Macro, FillInsideAStringColoursTheStrokesAfterIt) {
    draw_macro("BM50,50C15R20D20L20U20BM60,60P4,15BM100,100R5");
    EXPECT_EQ(point(105, 100), 4);
    EXPECT_EQ(point(70, 60), 15);   // the outline before it keeps its colour
}

TEST_F(Macro, PaintFillsAtThePen) {
    draw_macro("BM50,50C15R20D20L20U20BM60,60P4,15");
    // The outline runs from 50 to 70 both ways, so the inside is 51 to 69, 19 pixels a side.
    EXPECT_EQ(count_colour(4), 19 * 19);
    EXPECT_EQ(point(60, 60), 4);
    EXPECT_EQ(last_point_x(), 60);
    EXPECT_EQ(last_point_y(), 60);
}

// The pen is the same last point that pset sets, so R10 runs from 200 to 210.
TEST_F(Macro, StartsFromTheLastPointWithoutAMove) {
    pset(200, 200, 15);
    draw_macro("C2R10");
    EXPECT_EQ(point(210, 200), 2);
}

class Malformed : public Macro, public ::testing::WithParamInterface<const char*> {};

// The closing commands set their own position and colour, so the checks hold wherever the bad part
// left the pen. They fail if it swallows the B or stops the reading.
TEST_P(Malformed, BadCommandsAreSkippedAndTheRestIsDrawn) {
    draw_macro(std::string("BM300,300C15") + GetParam() + "BM10,10C13R5");
    EXPECT_EQ(point(15, 10), 13);
    EXPECT_EQ(last_point_x(), 15);
}

// The empty string is the plain case. The long runs of nines don't fit in a 32-bit int, so reading
// the number must cope with overflow.
INSTANTIATE_TEST_SUITE_P(
    Strings, Malformed,
    ::testing::Values("", "X", "U", "M10", "M10,", "M,5", "M10 20", "C", "P", "P4", "P4,", "Q99R5", "99",
                      "\x01\xff\x80", "M99999999999,99999999999", "R99999999999999999", "U-5", "M-5,5",
                      "RRRRRRRR", ",,,,", "B", "BBBB", "BM 5 , ", "c", "N5", "T30"),
    [](const auto& info) { return spelled_name(info.param); });

TEST_F(Macro, MalformedStringsEndingMidCommandAreHarmless) {
    for (const char* text : {"B", "BM", "BM1", "BM1,", "C", "P1,", "R", "M", "  "}) {
        draw_macro(text);
        // The check is that the call returns; this line only records it.
        SUCCEED();
    }
    // The length is given because the constructor would otherwise stop at the zero byte. Both R5
    // must be drawn, 0 to 5 to 10, so that byte is skipped and does not end the string.
    std::string nul("R5\0R5", 5);
    draw_macro("BM0,0");
    draw_macro(nul);
    EXPECT_EQ(point(10, 0), 15);
}

// The pen is held at 32767 after the first stroke, so one L32767 brings it back to 0. Without the
// limit it would end at 65534.
TEST_F(Macro, FarMovesAreHeldAndCostNothingVisible) {
    draw_macro("BM0,0R32767R32767R32767L32767");
    EXPECT_EQ(point(639, 0), 15);
    EXPECT_EQ(last_point_x(), 0);
}

// Screen, pen and generator state carry over from round to round, so each string starts wherever
// the last one ended.
TEST_F(Macro, RandomStringsAreHarmless) {
    static constexpr char ALPHABET[] = "UDLREFGHMBCPudlrm0123456789, -+;X\xff";
    uint32_t state = 777;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = 0, n = round % 41; i < n; ++i) {
            // Unsigned arithmetic wraps by definition, so the fixed seed gives the same strings on
            // every platform.
            state = state * 1664525u + 1013904223u;
            // The low bits of such a generator repeat quickly, hence the shift. The subtraction
            // leaves out the terminating zero.
            text += ALPHABET[(state >> 8) % (sizeof ALPHABET - 1)];
        }
        draw_macro(text);
        ASSERT_GE(last_point_x(), -32767);
        ASSERT_LE(last_point_x(), 32767);
    }
}

}  // namespace
