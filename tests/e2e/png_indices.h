// Reads a PNG snapshot of the headless program into palette indices, one byte per pixel (255 for
// a colour outside the 16 of the palette). Shared by the pixel probe and the glyph reader.
#pragma once

#include <png.h>

#include <vector>

inline bool read_indices(const char* path, int* width, int* height, std::vector<unsigned char>* pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_RGB;   // compared through the palette below
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    static const unsigned PALETTE[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    pixels->assign(image.width * image.height, 255);
    for (size_t i = 0; i < pixels->size(); ++i) {
        const unsigned colour = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
        for (unsigned char index = 0; index < 16; ++index)
            if (PALETTE[index] == colour) (*pixels)[i] = index;
    }
    return true;
}
