// Screen modes, the text grid, the number format, control codes, scrolling and the font tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/cp866.h"
#include "services/font_tables.h"
#include "services/format_number.h"
#include "services/screen.h"
#include "test_support.h"

namespace {

class ScreenText : public DrawingScreen {
protected:
    // Tests here may leave another mode in force; this puts mode 12 back after each of them.
    void TearDown() override { set_screen_mode(12); }
};

// Reads the pixel memory directly, with the current mode's width as the row length. Coordinates
// start at 0 and are not checked against the screen.
int pixel(int x, int y) { return screen.pixels[y * screen.width + x]; }

// Gives the row counts of the modes: 200 / 8 = 25 in mode 7, 480 / 16 = 30 in mode 12 and 400 / 16
// = 25 in mode 0.
int cell_height() { return screen.mode == 7 ? 8 : 16; }

// True when some pixel of the text cell is not colour 0.
bool cell_has_ink(int row, int column) {
    // Text rows and columns count from 1, pixels from 0: the cell at row 2, column 73 starts at x
    // = 576, y = 16.
    for (int y = 0; y < cell_height(); ++y)
        for (int x = 0; x < 8; ++x)
            if (pixel(8 * (column - 1) + x, cell_height() * (row - 1) + y) != 0) return true;
    return false;
}

// The cell shows the glyph exactly: glyph pixels in `colour`, all others colour 0.
void expect_glyph(int row, int column, unsigned char code, int colour) {
    const uint8_t* glyph = cell_height() == 16 ? FONT_8X16[code] : FONT_8X8[code];
    for (int y = 0; y < cell_height(); ++y)
        for (int x = 0; x < 8; ++x) {
            // The highest bit of a glyph byte is the leftmost pixel, so x = 3 tests bit 0x10.
            int expected = glyph[y] & (0x80 >> x) ? colour : 0;
            // A failed ASSERT leaves only this helper: the test is marked as failed, but its
            // remaining lines still run.
            ASSERT_EQ(pixel(8 * (column - 1) + x, cell_height() * (row - 1) + y), expected)
                << "code " << int(code) << " row " << y << " bit " << x;
        }
}

struct NumberCase {
    double value;
    const char* text;
};

class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, MatchesTheProgramsNumberFormat) {
    EXPECT_EQ(format_number(GetParam().value), GetParam().text);
}

// A number starts with a blank or a minus sign and ends with a blank, and a fraction has no zero
// before its point. Seven significant digits are kept: 1234567 is printed whole, while 12345678 is
// rounded to 1.234568E+07. The float cases carry an error beyond the seventh digit, as 0.1f does,
// which the rounding must hide.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberFormat,
    ::testing::Values(NumberCase{0, " 0 "}, NumberCase{-0.0, " 0 "}, NumberCase{1500, " 1500 "},
                      NumberCase{-1, "-1 "}, NumberCase{0.25, " .25 "}, NumberCase{-0.5, "-.5 "},
                      NumberCase{100, " 100 "}, NumberCase{7, " 7 "}, NumberCase{1.5, " 1.5 "},
                      NumberCase{1234567, " 1234567 "}, NumberCase{12345678, " 1.234568E+07 "},
                      NumberCase{double(1.0f / 3.0f), " .3333333 "}, NumberCase{double(0.1f), " .1 "},
                      NumberCase{double(2.2f), " 2.2 "}),
    [](const auto& info) { return number_name(info.param.value); });

TEST_F(ScreenText, PrintNumberPrintsItsTextAtTheCursor) {
    locate(2, 73);
    print_number(1500);
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 79);   // " 1500 " is six characters
    // The blank in the sign's place takes column 73, so the digits stand in columns 74 to 77.
    EXPECT_FALSE(cell_has_ink(2, 73));
    expect_glyph(2, 74, '1', 15);
    expect_glyph(2, 77, '0', 15);
}

// Columns 78 to 80 leave room for three of the six characters. The number is not split: it starts
// again at column 1 of row 2, which puts its first digit in column 2.
TEST_F(ScreenText, PrintNumberMovesToTheNextRowWhenItDoesNotFit) {
    locate(1, 78);
    print_number(1500);
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 7);
    expect_glyph(2, 2, '1', 15);
}

struct ModeCase {
    int mode, width, height, rows, columns;
};

// ScreenText is already a complete fixture, so the parameter comes in through WithParamInterface
// instead of TestWithParam.
class ScreenModes : public ScreenText, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ScreenModes, SwitchSetsGeometryAndStartState) {
    const ModeCase& m = GetParam();
    if (m.mode == 12) {
        ASSERT_TRUE(set_screen_mode(7));   // so that 12 is a real change
    }
    // Pixels, colour and cursor are all moved away from their start values first; otherwise a
    // switch that reset nothing could pass.
    fill_box(0, 0, 10, 10, 4);
    set_color(3);
    locate(3, 3);
    ASSERT_TRUE(set_screen_mode(m.mode));
    EXPECT_EQ(screen.mode, m.mode);
    EXPECT_EQ(screen.width, m.width);
    EXPECT_EQ(screen.height, m.height);
    EXPECT_EQ(current_color(), 15);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(last_point_x(), m.width / 2);
    EXPECT_EQ(last_point_y(), m.height / 2);
    // ASSERT stops at the first wrong pixel; EXPECT could report up to 307200 failures in mode 12.
    for (int i = 0; i < m.width * m.height; ++i) ASSERT_EQ(screen.pixels[i], 0) << "pixel " << i;
    locate(99, 99);   // held at the last cell of the grid
    EXPECT_EQ(cursor_row(), m.rows);
    EXPECT_EQ(cursor_column(), m.columns);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreenModes,
                         ::testing::Values(ModeCase{12, 640, 480, 30, 80}, ModeCase{7, 320, 200, 25, 40},
                                           ModeCase{0, 640, 400, 25, 80}),
                         [](const auto& info) { return "Mode" + number_name(info.param.mode); });

TEST_F(ScreenText, ModesTheDisplayCannotShowFailAndChangeNothing) {
    // The box is drawn once, before the loop, so a refused switch that cleared the screen would
    // show in the check of point (10, 10).
    fill_box(5, 5, 20, 20, 9);
    for (int mode : {1, 2, 9, 13, -1, 99}) {
        EXPECT_FALSE(set_screen_mode(mode)) << mode;
        EXPECT_EQ(screen.mode, 12);
        EXPECT_EQ(point(10, 10), 9);
    }
}

TEST_F(ScreenText, AskingForTheModeInForceChangesNothing) {
    fill_box(100, 100, 200, 150, 6);
    // The pset comes after the box so that the last point is surely (17, 33), away from the centre
    // that a real switch would set.
    pset(17, 33, 2);
    set_color(5);
    locate(7, 9);
    // The comparison below means something only while pixels is an array inside Screen. A pointer
    // would be shared with this copy, and sizeof would cover just the pointer.
    Screen before = screen;
    EXPECT_TRUE(set_screen_mode(12));
    EXPECT_EQ(std::memcmp(before.pixels, screen.pixels, sizeof screen.pixels), 0);
    EXPECT_EQ(current_color(), 5);
    EXPECT_EQ(cursor_row(), 7);
    EXPECT_EQ(cursor_column(), 9);
    EXPECT_EQ(last_point_x(), 17);
    EXPECT_EQ(last_point_y(), 33);
}

TEST_F(ScreenText, ClsClearsAndResetsCursorAndLastPointButKeepsTheColour) {
    fill_box(0, 0, 639, 479, 14);
    set_color(4);
    locate(12, 40);
    cls();
    for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(screen.pixels[i], 0);
    // Here cls differs from a mode switch, which would set the colour back to 15.
    EXPECT_EQ(current_color(), 4);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(last_point_x(), 320);
    EXPECT_EQ(last_point_y(), 240);
}

TEST_F(ScreenText, GlyphsAreOpaqueInTheForegroundColour) {
    // With the ground filled in colour 2, expect_glyph also proves that the glyph's empty pixels
    // are written as 0 and do not let the old picture through.
    fill_box(0, 0, 639, 479, 2);
    set_color(14);
    locate(2, 19);
    // The literal is converted first because the screen takes one code page byte per character;
    // the six letters then fill columns 19 to 24.
    print_text(to_cp866("Литров"));
    expect_glyph(2, 19, 0x8B, 14);   // Л
    expect_glyph(2, 24, 0xA2, 14);   // в
    EXPECT_EQ(cursor_column(), 25);
    EXPECT_EQ(pixel(8 * 25, 16), 2);   // the cell after the text is untouched
}

TEST_F(ScreenText, Mode7DrawsThe8x8Font) {
    ASSERT_TRUE(set_screen_mode(7));
    set_color(7);
    locate(11, 9);
    print_text(to_cp866("Ж─│"));
    expect_glyph(11, 9, 0x86, 7);
    expect_glyph(11, 10, 0xC4, 7);
    expect_glyph(11, 11, 0xB3, 7);
}

// Only the value modulo 16 counts: 16 becomes 0, and 27 = 16 + 11 becomes 11.
TEST_F(ScreenText, ColourArgumentsKeepTheirLowFourBits) {
    set_color(16);
    EXPECT_EQ(current_color(), 0);
    set_color(27);
    EXPECT_EQ(current_color(), 11);
}

struct PlacementCase {
    int mode, row, column, length;
    int start_row, start_column;   // where the first character lands
    int end_row, end_column;       // the cursor afterwards
};

class TextPlacement : public ScreenText, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(TextPlacement, TextThatDoesNotFitTheRowMovesToTheNextRow) {
    const PlacementCase& p = GetParam();
    ASSERT_TRUE(set_screen_mode(p.mode));
    locate(p.row, p.column);
    print_text(std::string(p.length, 'X'));
    EXPECT_TRUE(cell_has_ink(p.start_row, p.start_column));
    // When the text has moved, the cell where the cursor stood must stay empty, which shows that
    // no part was printed before the move. When it starts in place, that cell rightly has ink.
    if (p.start_row != p.row || p.start_column != p.column) {
        EXPECT_FALSE(cell_has_ink(p.row, p.column));
    }
    EXPECT_EQ(cursor_row(), p.end_row);
    EXPECT_EQ(cursor_column(), p.end_column);
}

// Text that is too long for the rest of the row but not for a whole row moves down in one piece.
// From column 71 ten characters just fit; from 72 only nine places are left. A hundred characters
// fit no row, so 31 stay on row 5 and 69 go to row 6. In the mode 0 case the move happens on the
// last row, so the cursor ends on row 25 again.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextPlacement,
    ::testing::Values(PlacementCase{7, 21, 10, 38, 22, 1, 22, 39},    // 31 columns left, 38 needed
                      PlacementCase{12, 5, 71, 10, 5, 71, 6, 1},     // fits exactly; the cursor wraps
                      PlacementCase{12, 5, 72, 10, 6, 1, 6, 11},
                      PlacementCase{12, 5, 50, 100, 5, 50, 6, 70},   // longer than a row: wraps
                      PlacementCase{12, 3, 1, 80, 3, 1, 4, 1}, PlacementCase{0, 25, 79, 5, 25, 1, 25, 6}),
    [](const auto& info) {
        const PlacementCase& p = info.param;
        return "Mode" + number_name(p.mode) + "_Row" + number_name(p.row) + "_Column" + number_name(p.column) +
               "_Length" + number_name(p.length);
    });

TEST_F(ScreenText, Mode7LineOverflowWrapsOntoTheNextRow) {
    ASSERT_TRUE(set_screen_mode(7));
    locate(22, 1);
    // Mode 7 has 40 columns, so 40 characters fill row 22 and the other five take columns 1 to 5
    // of row 23.
    print_text(std::string(45, 'X'));
    EXPECT_TRUE(cell_has_ink(22, 40));
    EXPECT_TRUE(cell_has_ink(23, 5));
    EXPECT_FALSE(cell_has_ink(23, 6));
    EXPECT_EQ(cursor_row(), 23);
    EXPECT_EQ(cursor_column(), 6);
}

TEST_F(ScreenText, NewLineOnTheLastRowScrollsOneTextRow) {
    pset(5, 100, 4);
    fill_box(0, 0, 639, 15, 9);   // the top text row, scrolled away
    locate(30, 1);
    print_text("X");
    new_line();
    // One text row is 16 pixels high in mode 12, so the point set at y = 100 is found at 84.
    EXPECT_EQ(point(5, 84), 4);
    EXPECT_EQ(point(5, 100), 0);
    EXPECT_EQ(point(300, 0), 0);
    EXPECT_EQ(cursor_row(), 30);
    EXPECT_EQ(cursor_column(), 1);
    for (int y = 464; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, y), 0);
    expect_glyph(29, 1, 'X', 15);
}

TEST_F(ScreenText, NewLineAboveTheLastRowOnlyMovesTheCursor) {
    fill_box(0, 0, 639, 479, 3);
    locate(29, 40);
    new_line();
    EXPECT_EQ(cursor_row(), 30);
    EXPECT_EQ(cursor_column(), 1);
    // The bottom corner keeps its colour: reaching row 30 does not scroll, only a new line from
    // row 30 does.
    EXPECT_EQ(point(639, 479), 3);
}

TEST_F(ScreenText, Mode0KeepsItsCellsAndRendersThem) {
    ASSERT_TRUE(set_screen_mode(0));
    set_color(11);
    locate(23, 1);
    print_text(to_cp866("Нажмите"));
    // The cell arrays count from 0, so text row 23 is index 22. Mode 0 keeps each character and
    // its colour here besides drawing the pixels, and both must agree.
    EXPECT_EQ(screen.text_chars[22][0], 0x8D);
    EXPECT_EQ(screen.text_colours[22][0], 11);
    // The length is given explicitly, so the string does not depend on a zero byte after the seven
    // characters.
    std::string cells(reinterpret_cast<const char*>(screen.text_chars[22]), 7);
    EXPECT_EQ(from_cp866(cells), "Нажмите");
    expect_glyph(23, 1, 0x8D, 11);
}

TEST_F(ScreenText, Mode0ScrollMovesCellsAndPixels) {
    ASSERT_TRUE(set_screen_mode(0));
    locate(25, 1);
    print_text("AB");
    new_line();
    EXPECT_EQ(screen.text_chars[23][0], 'A');
    EXPECT_EQ(screen.text_chars[23][1], 'B');
    // The cells of the freed row hold 0, not the code of a blank.
    EXPECT_EQ(screen.text_chars[24][0], 0);
    expect_glyph(24, 1, 'A', 15);
    EXPECT_FALSE(cell_has_ink(25, 1));
}

TEST_F(ScreenText, TextIsKeptBeforeTheFirstModeSwitch) {
    screen = Screen{};   // the system's text screen, as at start
    // No mode is set before printing, so a fresh Screen must already accept text and keep it in
    // its cells. TearDown then returns to mode 12.
    cls();
    set_color(15);
    print_text("Good file");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(screen.text_chars[0]), 9), "Good file");
    new_line();
    EXPECT_EQ(cursor_row(), 2);
}

struct ControlCase {
    unsigned char code;
    int row, column;
    int end_row, end_column;
};

class ControlCodes : public ScreenText, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlCodes, MoveTheCursorAndDrawNothing) {
    const ControlCase& c = GetParam();
    locate(c.row, c.column);
    print_text(std::string(1, static_cast<char>(c.code)));
    EXPECT_EQ(cursor_row(), c.end_row);
    EXPECT_EQ(cursor_column(), c.end_column);
    EXPECT_FALSE(cell_has_ink(c.row, c.column));
}

// Tab stops lie at columns 1, 9, 17 and so on: from 5 the cursor goes to 9, from 9 on to 17, and
// from 77, with no stop left in the row, to the start of the next. Code 10 keeps the column while
// 13 keeps the row. Codes 28 to 31 move right, left, up and down, and the last two cases show that
// left and up stop at the edge.
INSTANTIATE_TEST_SUITE_P(
    Codes, ControlCodes,
    ::testing::Values(ControlCase{7, 3, 5, 3, 5}, ControlCase{9, 3, 5, 3, 9}, ControlCase{9, 3, 9, 3, 17},
                      ControlCase{9, 3, 77, 4, 1}, ControlCase{10, 3, 5, 4, 5}, ControlCase{11, 3, 5, 1, 1},
                      ControlCase{13, 3, 5, 3, 1}, ControlCase{28, 3, 5, 3, 6}, ControlCase{29, 3, 5, 3, 4},
                      ControlCase{30, 3, 5, 2, 5}, ControlCase{31, 3, 5, 4, 5}, ControlCase{29, 3, 1, 3, 1},
                      ControlCase{30, 1, 5, 1, 5}),
    [](const auto& info) {
        const ControlCase& c = info.param;
        return "Code" + number_name(int(c.code)) + "_Row" + number_name(c.row) + "_Column" +
               number_name(c.column);
    });

TEST_F(ScreenText, FormFeedClearsTheScreen) {
    fill_box(0, 0, 639, 479, 5);
    locate(10, 10);
    print_text("\x0c");
    EXPECT_EQ(point(320, 200), 0);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
}

TEST_F(ScreenText, OtherLowCodesPrintTheirGlyphs) {
    ASSERT_TRUE(set_screen_mode(0));
    // These codes are below 32 but have no cursor action, not even 8, so each takes a cell of its
    // own. Eight codes from column 10 leave the cursor at 18.
    const std::string codes = "\x11\x18\x19\x1a\x1b\x01\x08\x0e";
    locate(3, 10);
    print_text(codes);
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(screen.text_chars[2][9 + i], static_cast<unsigned char>(codes[i]));
        expect_glyph(3, 10 + static_cast<int>(i), static_cast<unsigned char>(codes[i]), 15);
        // expect_glyph alone would also pass for a glyph with no pixels set in the font table, so
        // ink is checked separately.
        EXPECT_TRUE(cell_has_ink(3, 10 + static_cast<int>(i))) << i;
    }
    EXPECT_EQ(cursor_column(), 18);
}

// A glyph is one byte per pixel row, so the caller must pass the height of its font: 16 or 8.
bool blank(const uint8_t* glyph, int rows) {
    for (int r = 0; r < rows; ++r)
        if (glyph[r]) return false;
    return true;
}

TEST(FontTables, LettersBoxCharactersAndArrowsHaveGlyphs) {
    // The loop starts at 1 because code 0 is blank as well, as checked after it.
    for (int code = 1; code < 256; ++code) {
        if (code == 32 || code == 255) continue;   // the two blanks
        EXPECT_FALSE(blank(FONT_8X16[code], 16)) << "8x16 code " << code;
        EXPECT_FALSE(blank(FONT_8X8[code], 8)) << "8x8 code " << code;
    }
    EXPECT_TRUE(blank(FONT_8X16[0], 16));
    EXPECT_TRUE(blank(FONT_8X16[32], 16));
    EXPECT_TRUE(blank(FONT_8X8[255], 8));
}

TEST(FontTables, GlyphsFollowTheCodePage) {
    // Ё differs from Е by its dots above; ─ is one horizontal bar across the whole cell.
    EXPECT_NE(std::memcmp(FONT_8X16[0xF0], FONT_8X16[0x85], 16), 0);
    int full_rows = 0;
    // Each comparison adds 1 when all eight pixels of the row are set, as a bar needs in order to
    // join its neighbours without a gap.
    for (int r = 0; r < 16; ++r) full_rows += FONT_8X16[0xC4][r] == 0xFF;
    EXPECT_GE(full_rows, 1);
    // The mask 0x18 picks the two middle pixels. They must be set in the first and the last row,
    // or bars in cells above one another would not meet.
    EXPECT_EQ(FONT_8X16[0xB3][0] & 0x18, 0x18);   // │ runs through the top row
    EXPECT_EQ(FONT_8X16[0xB3][15] & 0x18, 0x18);
}

}  // namespace
