// The one PNG writer: 8-bit palette images with the adapter's 16 default colours.
#include "platform/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

// The display adapter's default palette, as red, green, blue.
constexpr png_color PNG_PALETTE[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}};

static bool write_png(FILE* file, const uint8_t* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Built before setjmp because a libpng error jumps back there; a vector constructed after that
    // point would have its destructor skipped by the jump.
    std::vector<uint8_t> row(static_cast<size_t>(width));
    // With no error handler given, libpng reports failures by jumping here, where setjmp then
    // returns non-zero. Testing info first keeps png_jmpbuf from a null png.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, PNG_PALETTE, 16);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Rows lie width bytes apart without padding. The mask keeps each index inside the
        // 16-entry palette: 0x1F becomes 15.
        for (int x = 0; x < width; ++x) row[x] = pixels[y * width + x] & 15;
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_palette_png(const std::string& path, const uint8_t* pixels, int width, int height) {
    // Tested before the open, which would empty an existing file.
    if (width <= 0 || height <= 0) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = write_png(file, pixels, width, height);
    // The close comes first so that it happens even after a failed write, and an error while
    // flushing buffered data also gives false.
    return std::fclose(file) == 0 && written;
}
