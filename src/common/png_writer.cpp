// The one PNG writer: 8-bit palette images with the adapter's 16 default colours.
#include "common/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "common/palette.h"

static void fill_png_palette(png_color* colours) {
    for (int i = 0; i < PALETTE_SIZE; ++i)
        colours[i] = {static_cast<png_byte>(PALETTE_RGB[i] >> 16), static_cast<png_byte>(PALETTE_RGB[i] >> 8),
                      static_cast<png_byte>(PALETTE_RGB[i])};
}

static bool write_png(FILE* file, const uint8_t* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(width));
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[PALETTE_SIZE];
    fill_png_palette(palette);
    png_set_PLTE(png, info, palette, PALETTE_SIZE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[x] = pixels[y * width + x] & 15;
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_palette_png(const std::string& path, const uint8_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = write_png(file, pixels, width, height);
    return std::fclose(file) == 0 && written;
}
