// The drawing services and the game's pictures against reference pictures of the same calls, as
// the original machine drew them. A reference pixel outside the 16 colours (magenta) accepts any
// colour: there the references themselves disagree.
#include <gtest/gtest.h>
#include <png.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/barrels.h"
#include "game/game_state.h"
#include "game/level_setup.h"
#include "game/mower_pictures.h"
#include "common/png_writer.h"
#include "services/screen.h"
#include "test_support.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
// One past the last palette index, so it cannot be mistaken for a colour of the reference.
constexpr int ANY_COLOUR = 16;

// Palette indices of a reference picture; ANY_COLOUR where it is no colour of the palette.
std::vector<int> read_reference(const std::string& path) {
    // The position in the table is the colour's index, which is what point() is compared with.
    static const unsigned PALETTE[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    png_image image{};
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    // Each failure returns an empty vector, which the size check in the test turns into a failed
    // test that names the picture.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format has to be chosen between the two read calls: PNG_IMAGE_SIZE depends on it, and
    // the second call converts the file's own format to three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    if (image.width != WIDTH || image.height != HEIGHT) return {};
    // Starting from ANY_COLOUR means that a pixel matching no palette entry, such as the magenta
    // ones, simply keeps it.
    std::vector<int> pixels(WIDTH * HEIGHT, ANY_COLOUR);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Red goes highest, as in the table: the bytes 0xAA, 0x55, 0x00 give 0xAA5500, which is
        // index 6.
        const unsigned colour = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        for (int index = 0; index < 16; ++index)
            if (PALETTE[index] == colour) pixels[i] = index;
    }
    return pixels;
}

// draw_mower is told only the facing; the position goes to it through game_state, so it must be
// stored before the call.
void draw_mower_at(int x, int y, Facing facing) {
    game_state.mower_x = x;
    game_state.mower_y = y;
    draw_mower(facing);
}

void draw_strawberries() {
    draw_strawberry(0, 40);
    draw_strawberry(210, 235);
}

void draw_mowers() {
    game_state.ink = 15;
    draw_mower_at(100, 100, Facing::LEFT);
    draw_mower_at(160, 100, Facing::RIGHT);
    draw_mower_at(220, 100, Facing::UP);
    draw_mower_at(280, 100, Facing::DOWN);
    // The order of these four is part of the picture, since each mower is drawn over the edge it
    // shares with the one before.
    draw_mower_at(100, 160, Facing::LEFT);   // adjacent cells overlap by one pixel
    draw_mower_at(120, 160, Facing::RIGHT);
    draw_mower_at(140, 160, Facing::UP);
    draw_mower_at(160, 160, Facing::DOWN);
}

void draw_barrels() {
    draw_barrel(110, 143);
    draw_barrel(220, 237);
}

void draw_stone_field() {
    // The whole mowable field, 30 by 20 cells of 20 pixels, in the grass colour.
    fill_box(20, 60, 619, 459, 2);
    draw_stone_outline_at(220, 200);
    paint(225, 210, 7, 15);
    // The corners are 20 pixels apart, one more than a cell's last pixel, so the picture reaches
    // onto the first column and row of the next cells.
    const Image stone = get_image(220, 200, 240, 220);
    // The groups of touching cells show what becomes of shared edges; (11, 8) lands at (220, 200),
    // on the stone the picture was taken from, and (30, 20) at (600, 440), the field's last cell.
    const int cells[][2] = {{1, 1}, {1, 2}, {2, 1}, {5, 5}, {5, 6}, {6, 5}, {11, 8}, {30, 20}};
    for (const auto& cell : cells) put_image(20 * cell[0], 20 * cell[1] + 40, stone);
}

void draw_ellipses() {
    const double aspects[] = {0.3, 3, 1.0 / 3, 1.0 / 5, 4, 0.25, 3.5, 2};
    const double radii[] = {5, 50, 70, 20, 20, 9, 35, 25};
    const double circle_radii[] = {1, 2, 3, 5, 7, 10, 20, 25};
    // Eight columns with centres from 50 to 610, 80 apart. From top to bottom: one radius under
    // each aspect, radius and aspect varied together, circles without an aspect argument, and the
    // same circles with 1.0 given.
    for (int i = 0; i < 8; ++i) {
        const double cx = 80 * (i + 1) - 30;
        draw_circle(cx, 60, 40, 15, aspects[i]);
        draw_circle(cx, 200, radii[i], 15, aspects[i]);
        draw_circle(cx, 330, circle_radii[i], 15);
        draw_circle(cx, 420, circle_radii[i], 15, 1.0);
    }
}

void draw_arcs() {
    struct Arc {
        double radius, start, end, aspect;
    };
    // Angles are in radians. Many arcs start at a larger angle than they end, such as 3.14 to 0,
    // and so run on through the full turn; two have negative angles.
    const Arc arcs[] = {{5, 3.14, 0, 0.3},       {5, 1.57, 3.14, 1},      {9, 3.14, 0, 0.25},
                        {35, 1.57, 3.14, 3.5},   {35, 4.71, 0, 3.5},      {50, 2, 3, 3},
                        {50, 1.57, 3.14, 3},     {25, 1.57, 4.71, 3},     {25, 2, 3.14, 3},
                        {25, 3.14, 3.925, 2},    {7, 3.14, 0, 1.0 / 3},   {20, 3.14, 0, 0.2},
                        {20, 3.14, 0.785, 0.2},  {20, 5.024, 0.785, 0.2}, {20, 0, 1.57, 1},
                        {50, 0.8, 3.14, 3},      {40, 3.14, 0, 1.0 / 3},  {30, -1.57, -3.14, 1},
                        {30, -0.785, 1.57, 1},   {30, 0, 6.2831, 1}};
    for (int i = 0; i < 20; ++i) {
        // Five arcs to a row, four rows: number 7 has its centre at 64 + 128 * 2 = 320 and 60 +
        // 120 * 1 = 180.
        const double cx = 64 + 128 * (i % 5), cy = 60 + 120 * (i / 5);
        // An aspect of 1 in the table selects the call without that argument, so both forms of the
        // call are tried.
        if (arcs[i].aspect == 1) draw_circle(cx, cy, arcs[i].radius, 15, arcs[i].start, arcs[i].end);
        else draw_circle(cx, cy, arcs[i].radius, 15, arcs[i].start, arcs[i].end, arcs[i].aspect);
        // Drawn after the arc, so the dot stays visible where a small arc or a line reaches the
        // centre.
        pset(cx, cy, 4);
    }
}

void draw_command_strings() {
    draw_macro("BM10,20C15R20");
    pset(30, 23, 12);
    // Each string begins with an absolute move and names its colour before it draws, so it depends
    // neither on the pen position nor on the colour left by the calls above.
    draw_macro("BM100,100C14U20R20D20L20BM150,100C10E10F10G10H10BM200,60C11M230,90M260,60BR5C13R10");
    draw_macro("BM300,100C15R30U20L30D20BR5BU5P9,15");
    draw_stone_outline_at(220, 200);
    paint(225, 210, 7, 15);
    draw_stone_outline_at(210, 235);
    paint(215, 240, 7, 15);
    draw_stone_outline_at(400, 300);
}

// Strings without a colour of their own, after each kind of drawing call.
void draw_pen_colours() {
    // Each uncoloured string draws on a row of its own, so the reference shows row by row which
    // colour the pen had: the one at y 40 follows the line in 12, the one at 60 the circle in 9,
    // the one at 80 the point in 13. Reordering the calls changes what is tested.
    set_color(14);
    draw_macro("BM10,20R60");
    draw_line(100, 40, 160, 40, 12);
    draw_macro("BM10,40R60");
    draw_circle(130, 60, 5, 9);
    draw_macro("BM10,60R60");
    pset(100, 80, 13);
    draw_macro("BM10,80R60");
    draw_box(100, 90, 160, 110, 15);
    paint(130, 100, 4, 15);
    draw_macro("BM10,100R60");
    // The colour is set inside this string; the next one, at y 125, shows whether it outlasts the
    // string.
    draw_macro("BM10,120C10R60");
    draw_macro("BM10,125R60");
    draw_box(200, 140, 260, 160, 15);
    // A fill inside the string comes before the uncoloured line here, where paint() came before it
    // above.
    draw_macro("BM230,150P6,15BM10,150R60");
    draw_macro("BM200,170C11R60D20L60U20BM230,180P3,11BM10,190R60");
    draw_line(10, 210, 70, 210, current_color());   // a line that names no colour of its own
    draw_macro("BM10,220R60");
}

// The name serves twice: as the reference's file name without its extension and as part of the
// test's name.
struct ReferenceCase {
    const char* name;
    void (*draw)();
};

// GoogleTest finds this by its name and argument type; without it the parameter would be printed
// as raw bytes, the function's address among them.
void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

class DrawingReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(DrawingReference, MatchesEveryPixel) {
    const ReferenceCase& c = GetParam();
    const std::vector<int> expected =
        read_reference(source_path(std::string("tests/game/fixtures/drawing-references/") + c.name + ".png"));
    // Checked before anything is drawn, as the loop below indexes expected over the full picture.
    ASSERT_EQ(expected.size(), size_t(WIDTH * HEIGHT)) << "cannot read the reference " << c.name;
    // A fresh run for each picture keeps the colour and position left by one from reaching the
    // next.
    start_fresh_run();
    ASSERT_TRUE(set_screen_mode(12));
    c.draw();

    int wrong = 0;
    std::string first_wrong;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const int want = expected[y * WIDTH + x], got = point(x, y);
            if (want == ANY_COLOUR || want == got) continue;
            // All wrong pixels are counted, but only the first ten are listed, to keep the message
            // readable.
            if (++wrong <= 10)
                first_wrong += " (" + std::to_string(x) + "," + std::to_string(y) + ") expected " +
                               std::to_string(want) + ", got " + std::to_string(got) + ";";
        }
    // The picture as drawn is saved only on a mismatch, to be laid beside the reference.
    if (wrong > 0) {
        const std::string drawn = ::testing::TempDir() + "drawing_" + c.name + ".png";
        write_palette_png(drawn, screen.pixels, WIDTH, HEIGHT);
        ADD_FAILURE() << c.name << ": " << wrong << " wrong pixels, drawn into " << drawn << ":"
                      << first_wrong;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, DrawingReference,
    ::testing::Values(ReferenceCase{"01_strawberry", draw_strawberries}, ReferenceCase{"02_mowers", draw_mowers},
                      ReferenceCase{"03_barrel", draw_barrels}, ReferenceCase{"04_stone_field", draw_stone_field},
                      ReferenceCase{"10a_ellipses", draw_ellipses}, ReferenceCase{"10b_arcs", draw_arcs},
                      ReferenceCase{"10d_draw", draw_command_strings},
                      ReferenceCase{"11_draw_colour", draw_pen_colours}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string("_") + info.param.name; });

}  // namespace
