// Snapshots of the screen: a 16-colour palette PNG of the pixels, or the text screen as UTF-8.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/headless/headless.h"
#include "services/cp866.h"
#include "services/screen.h"

// The display adapter's default palette, as red, green, blue.
constexpr png_color SNAPSHOT_PALETTE[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

static bool write_png(FILE* file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screen.width, screen.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, SNAPSHOT_PALETTE, 16);
    png_write_info(png, info);
    for (int y = 0; y < screen.height; ++y) {
        uint8_t row[SCREEN_MAX_WIDTH];
        for (int x = 0; x < screen.width; ++x) row[x] = screen.pixels[y * screen.width + x] & 15;
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The 25 rows of the text screen; code 0 shows as a blank, as on the adapter.
static std::string text_screen() {
    std::string text;
    for (const auto& row : screen.text_chars) {
        std::string cp866(reinterpret_cast<const char*>(row), 80);
        for (char& c : cp866)
            if (c == '\0') c = ' ';
        cp866.erase(cp866.find_last_not_of(' ') + 1);
        text += from_cp866(cp866) + "\n";
    }
    return text;
}

bool write_snapshot(const std::string& path, std::string* error) {
    bool as_text = path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
    if (as_text && screen.mode > 0) {
        *error = "snapshot " + path + ": the screen is not the text screen (mode " +
                 std::to_string(screen.mode) + ")";
        return false;
    }
    if (!as_text && screen.width == 0) {
        *error = "snapshot " + path + ": no display mode has been set yet";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && (as_text ? std::fputs(text_screen().c_str(), file) >= 0 : write_png(file));
    if (file && std::fclose(file) != 0) written = false;
    if (!written) *error = "snapshot " + path + ": cannot write the file";
    return written;
}
