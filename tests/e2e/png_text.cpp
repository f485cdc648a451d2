// The glyph reader of the whole-program runs: reads back the text of a PNG snapshot through the
// game's own font tables (8×16 cells on 640×480 and 640×400, 8×8 on 320×200).
//   png_text FILE         prints each text row as UTF-8, trailing blanks trimmed; a cell that
//                         is black, or one colour on black in the shape of a glyph, reads as that
//                         glyph, any other cell (a picture) as a blank
//   png_text FILE OTHER   compares two snapshots of one size cell by cell and prints each cell
//                         where they differ and either one is a picture, not a glyph; exit status
//                         1 when there is any, so pictures and windows stand as they were
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "png_indices.h"
#include "services/font_tables.h"

struct Snapshot {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int cell_height() const { return height == 200 ? 8 : 16; }
    int rows() const { return height / cell_height(); }
    int columns() const { return width / 8; }
    int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

static uint8_t glyph_row(unsigned char code, int cell_height, int y) {
    return cell_height == 8 ? FONT_8X8[code][y] : FONT_8X16[code][y];
}

// The code whose glyph the cell (row, column from 0) shows, blanks first; none for a picture.
static std::optional<unsigned char> cell_glyph(const Snapshot& s, int row, int column) {
    const int h = s.cell_height();
    int ink = 0;
    std::vector<uint8_t> bits(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x) {
            const int c = s.at(8 * column + x, h * row + y);
            if (c == 0) continue;
            if (ink != 0 && c != ink) return std::nullopt;
            ink = c;
            bits[y] |= 0x80 >> x;
        }
    for (int i = 0; i < 256; ++i) {
        const unsigned char code = static_cast<unsigned char>(i + ' ');   // from the blank on, round
        bool same = true;
        for (int y = 0; y < h && same; ++y) same = glyph_row(code, h, y) == bits[y];
        // A solid cell matches the full block, but no text of the game uses it: a picture.
        if (same) return code == 0xDB ? std::nullopt : std::optional<unsigned char>(code);
    }
    return std::nullopt;
}

static bool cells_equal(const Snapshot& a, const Snapshot& b, int row, int column) {
    const int h = a.cell_height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 8; ++x)
            if (a.at(8 * column + x, h * row + y) != b.at(8 * column + x, h * row + y)) return false;
    return true;
}

static bool read(const char* path, Snapshot* s) {
    if (read_indices(path, &s->width, &s->height, &s->pixels) && s->width % 8 == 0 &&
        s->height % s->cell_height() == 0)
        return true;
    std::fprintf(stderr, "png_text: cannot read %s\n", path);
    return false;
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: png_text FILE [OTHER]\n");
        return 2;
    }
    Snapshot first, second;
    if (!read(argv[1], &first) || (argc == 3 && !read(argv[2], &second))) return 2;
    if (argc == 2) {
        for (int row = 0; row < first.rows(); ++row) {
            std::string cp866;
            for (int column = 0; column < first.columns(); ++column)
                cp866 += static_cast<char>(cell_glyph(first, row, column).value_or(' '));
            cp866.erase(cp866.find_last_not_of(' ') + 1);
            std::printf("%s\n", from_cp866(cp866).c_str());
        }
        return 0;
    }
    if (first.width != second.width || first.height != second.height) {
        std::fprintf(stderr, "png_text: %s and %s differ in size\n", argv[1], argv[2]);
        return 1;
    }
    int pictures_changed = 0;
    for (int row = 0; row < first.rows(); ++row)
        for (int column = 0; column < first.columns(); ++column)
            if (!cells_equal(first, second, row, column) &&
                (!cell_glyph(first, row, column) || !cell_glyph(second, row, column))) {
                std::printf("row %d, column %d: a picture differs\n", row + 1, column + 1);
                ++pictures_changed;
            }
    return pictures_changed ? 1 : 0;
}
