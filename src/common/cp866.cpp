// Code page 866 conversions. One table of 256 glyph characters serves both directions.
#include "common/cp866.h"

#include <array>

static constexpr char32_t LOW_GLYPHS[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by code minus 0xB0. These 48 codes, 0xB0 to 0xDF, split the Cyrillic small letters into
// two runs.
static constexpr char32_t BOX_GLYPHS[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};

static constexpr char32_t HIGH_GLYPHS[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                                      0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// Runs at compile time. The tests go upwards, so each branch relies on the ones before it having
// taken all lower codes. The letters continue across the box glyphs: 0xAF gives 0x0410 + 0x2F =
// 0x043F, and 0xE0 gives the next one, 0x0440.
static constexpr std::array<char32_t, 256> make_glyph_table() {
    std::array<char32_t, 256> table{};
    for (int code = 0; code < 256; ++code) {
        if (code < 32) table[code] = LOW_GLYPHS[code];
        else if (code < 127) table[code] = static_cast<char32_t>(code);
        else if (code == 127) table[code] = 0x2302;
        else if (code < 0xB0) table[code] = 0x0410 + (code - 0x80);   // А…Я, а…п
        else if (code < 0xE0) table[code] = BOX_GLYPHS[code - 0xB0];
        else if (code < 0xF0) table[code] = 0x0440 + (code - 0xE0);   // р…я
        else table[code] = HIGH_GLYPHS[code - 0xF0];
    }
    return table;
}

static constexpr std::array<char32_t, 256> GLYPHS = make_glyph_table();

// Picks the shortest form by size, then puts six bits in each continuation byte: U+2191 becomes E2
// 86 91.
static void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at text[i], advancing i; malformed bytes decode as U+FFFD.
static char32_t next_utf8(std::string_view text, size_t& i) {
    unsigned char lead = static_cast<unsigned char>(text[i++]);
    int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The shifted mask drops the length marker from the lead byte: with two bytes to follow, 0x3F
    // >> 2 is 0x0F, the four payload bits.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so the next call reads it as a lead: D0
        // 41 yields U+FFFD and then "A".
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return c;
}

char32_t cp866_to_unicode(unsigned char code) { return GLYPHS[code]; }

bool is_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i++]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                        : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;   // 0xC0, 0xC1: overlong by themselves
        // i is already past the lead and at most text.size(), so the subtraction cannot wrap. Once
        // it passes, the loop below may index without a bounds test.
        if (extra < 0 || text.size() - i < static_cast<size_t>(extra)) return false;
        // For a multi-byte lead this keeps one bit more than the payload, but that bit is the zero
        // closing the length marker.
        char32_t c = lead & (0x7F >> extra);
        for (int k = 0; k < extra; ++k, ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
            c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        // Only longer forms need a minimum, since the lead test has already refused two-byte
        // overlongs. E0 9F BF decodes to 0x7FF, below 0x800, and is refused.
        const char32_t smallest = extra == 2 ? 0x800 : extra == 3 ? 0x10000 : 0;
        if (c < smallest || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    }
    return true;
}

std::string to_cp866(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = next_utf8(utf8, i);
        if (c < 128) {   // ASCII, control codes included, stands for itself
            out += static_cast<char>(c);
            continue;
        }
        // The first match wins, and without one nothing is appended. That also drops malformed
        // input, because U+FFFD is not in the table. U+2302 gives code 127, the same byte that
        // U+007F gets above.
        for (int code = 1; code < 256; ++code) {   // "↑" in a source text means code 24
            if (GLYPHS[code] == c) {
                out += static_cast<char>(code);
                break;
            }
        }
    }
    return out;
}

// Code 0 becomes a space, as its table entry would put a NUL in the text. Control codes turn into
// glyphs too: byte 10 comes out as U+25D9, not a line break, and to_cp866 turns it back into 10.
// Only byte 0 does not survive the round trip, returning as 32.
std::string from_cp866(std::string_view cp866) {
    std::string out;
    for (unsigned char code : cp866) append_utf8(out, code == 0 ? U' ' : GLYPHS[code]);
    return out;
}
