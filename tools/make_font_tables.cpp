// Build-time tool: reads the 8×16 and 8×8 console fonts (PSF1 or PSF2, gzip-packed) and writes the
// code page 866 glyph tables FONT_8X16 and FONT_8X8 as a C++ source, each code's glyph found
// through the font's Unicode table.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/cp866.h"

namespace {

struct Font {
    int height = 0;
    std::vector<std::vector<uint8_t>> glyphs;   // one byte per row, leftmost pixel in the high bit
    std::map<char32_t, int> glyph_of;            // Unicode character -> glyph index
};

std::string partial_output;   // removed on failure, so no half-written table is left behind

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "make_font_tables: %s\n", message.c_str());
    if (!partial_output.empty()) std::remove(partial_output.c_str());
    std::exit(1);
}

std::vector<uint8_t> read_gzip(const char* path) {
    gzFile file = gzopen(path, "rb");
    if (!file) fail(std::string("cannot open ") + path);
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    int got;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + got);
    bool broken = got < 0;
    gzclose(file);
    if (broken) fail(std::string("cannot read ") + path);
    return data;
}

uint32_t read_u32(const std::vector<uint8_t>& data, size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

// A PSF2 table entry is UTF-8; returns U+FFFD for a malformed one and stops at `end`.
char32_t next_utf8(const std::vector<uint8_t>& data, size_t& at, size_t end) {
    uint8_t lead = data[at++];
    int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (at >= end || (data[at] & 0xC0) != 0x80) return 0xFFFD;
        c = c << 6 | (data[at++] & 0x3F);
    }
    return c;
}

Font read_psf(const char* path) {
    std::vector<uint8_t> data = read_gzip(path);
    Font font;
    size_t glyph_start, glyph_count, glyph_bytes;
    bool has_table;
    bool psf2 = data.size() >= 32 && read_u32(data, 0) == 0x864AB572;
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        glyph_start = 4;
        glyph_count = data[2] & 0x01 ? 512 : 256;
        has_table = data[2] & 0x06;
        font.height = data[3];
        glyph_bytes = font.height;
    } else if (psf2) {
        glyph_start = read_u32(data, 8);
        has_table = read_u32(data, 12) & 1;
        glyph_count = read_u32(data, 16);
        glyph_bytes = read_u32(data, 20);
        font.height = static_cast<int>(read_u32(data, 24));
        if (read_u32(data, 28) != 8) fail(std::string(path) + ": glyphs are not 8 pixels wide");
    } else {
        fail(std::string(path) + ": not a PSF font");
    }
    if (glyph_bytes != static_cast<size_t>(font.height) || glyph_count > 65536 ||
        glyph_start + glyph_count * glyph_bytes > data.size())
        fail(std::string(path) + ": damaged glyph data");
    if (!has_table) fail(std::string(path) + ": the font has no Unicode table");
    for (size_t g = 0; g < glyph_count; ++g) {
        auto first = data.begin() + static_cast<long>(glyph_start + g * glyph_bytes);
        font.glyphs.emplace_back(first, first + static_cast<long>(glyph_bytes));
    }
    // The table lists, glyph by glyph, the characters it shows, then optional sequences (which
    // name no single character), then a terminator.
    size_t at = glyph_start + glyph_count * glyph_bytes;
    for (size_t g = 0; g < glyph_count && at < data.size(); ++g) {
        bool in_sequence = false;
        if (psf2) {
            while (at < data.size() && data[at] != 0xFF) {
                if (data[at] == 0xFE) {
                    in_sequence = true;
                    ++at;
                    continue;
                }
                char32_t c = next_utf8(data, at, data.size());
                if (!in_sequence) font.glyph_of.emplace(c, static_cast<int>(g));
            }
            ++at;
        } else {
            while (at + 1 < data.size()) {
                char32_t c = data[at] | data[at + 1] << 8;
                at += 2;
                if (c == 0xFFFF) break;
                if (c == 0xFFFE) in_sequence = true;
                else if (!in_sequence) font.glyph_of.emplace(c, static_cast<int>(g));
            }
        }
    }
    return font;
}

// Some fonts draw the pointing triangles only in their black form.
char32_t fallback_for(char32_t c) {
    if (c == 0x25C4) return 0x25C0;   // ◄ -> ◀
    if (c == 0x25BA) return 0x25B6;   // ► -> ▶
    return 0;
}

bool is_required(char32_t c) {
    return (c >= 0x0400 && c <= 0x04FF) || (c >= 0x2500 && c <= 0x259F);   // Cyrillic, box drawing
}

void write_table(FILE* out, const Font& font, const char* name, int height, const char* path) {
    if (font.height != height)
        fail(std::string(path) + ": glyphs are " + std::to_string(font.height) + " rows high, not " +
             std::to_string(height));
    std::fprintf(out, "const uint8_t %s[256][%d] = {\n", name, height);
    for (int code = 0; code < 256; ++code) {
        char32_t c = cp866_to_unicode(static_cast<unsigned char>(code));
        auto found = font.glyph_of.find(c);
        if (found == font.glyph_of.end()) found = font.glyph_of.find(fallback_for(c));
        bool blank = code == 0 || found == font.glyph_of.end();
        if (code != 0 && blank) {
            char message[96];
            std::snprintf(message, sizeof message, "%s has no glyph for U+%04X (code %d)", path,
                          static_cast<unsigned>(c), code);
            if (is_required(c)) fail(message);
            std::fprintf(stderr, "make_font_tables: %s; it stays blank\n", message);
        }
        std::fprintf(out, "    {");
        for (int row = 0; row < height; ++row)
            std::fprintf(out, "%s0x%02X", row ? "," : "", blank ? 0 : font.glyphs[found->second][row]);
        std::fprintf(out, "},   // %d\n", code);
    }
    std::fprintf(out, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_font_tables <8x16.psf.gz> <8x8.psf.gz> <out.cpp>\n");
        return 2;
    }
    Font font16 = read_psf(argv[1]);
    Font font8 = read_psf(argv[2]);
    partial_output = std::string(argv[3]) + ".part";
    FILE* out = std::fopen(partial_output.c_str(), "w");
    if (!out) fail("cannot write " + partial_output);
    std::fprintf(out, "// Made by make_font_tables from the console fonts. Do not edit.\n");
    std::fprintf(out, "#include \"services/font_tables.h\"\n\n");
    write_table(out, font16, "FONT_8X16", 16, argv[1]);
    write_table(out, font8, "FONT_8X8", 8, argv[2]);
    if (std::fclose(out) != 0 || std::rename(partial_output.c_str(), argv[3]) != 0)
        fail(std::string("cannot write ") + argv[3]);
    return 0;
}
