// The one PNG writer: 8-bit palette images with the adapter's 16 default colours.
#include "common/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "common/palette.h"
#include "common/write_all.h"

// The casts keep the low eight bits of each shift, so 0xAA5500 splits into AA, 55 and 00.
static void fill_png_palette(png_color* colours) {
    for (int i = 0; i < PALETTE_SIZE; ++i)
        colours[i] = {static_cast<png_byte>(PALETTE_RGB[i] >> 16), static_cast<png_byte>(PALETTE_RGB[i] >> 8),
                      static_cast<png_byte>(PALETTE_RGB[i])};
}

// libpng hands its bytes to this, which gathers them for one write at the end.
static void gather_bytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Must be passed although it does nothing: given a null flush function, libpng falls back to its
// own, which treats the io pointer as a FILE, and here it is a std::string.
static void flush_nothing(png_structp) {}

static bool write_png(std::string* bytes, const uint8_t* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(width));
    // With no error handler supplied, libpng reports a failure by jumping back here, so the
    // structs are freed in one place. The row buffer is created before this point so that a jump
    // does not bypass its destructor. A null info is tested first, because png may be null then
    // too.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, gather_bytes, flush_nothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[PALETTE_SIZE];
    fill_png_palette(palette);
    png_set_PLTE(png, info, palette, PALETTE_SIZE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // The mask keeps each index inside the 16-entry palette: 0x1F is written as 15.
        for (int x = 0; x < width; ++x) row[x] = pixels[y * width + x] & 15;
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_palette_png(const std::string& path, const uint8_t* pixels, int width, int height) {
    // Tested before opening, since O_TRUNC would already have emptied an existing file.
    if (width <= 0 || height <= 0) return false;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = write_palette_png_to(fd, pixels, width, height);
    // close comes first in the condition so that it runs even after a failed write, and its own
    // failure also counts.
    return close(fd) == 0 && written;
}

bool write_palette_png_to(int fd, const uint8_t* pixels, int width, int height) {
    std::string bytes;
    // The picture is encoded in full before the first write, so an encoding failure leaves the
    // descriptor untouched.
    return width > 0 && height > 0 && write_png(&bytes, pixels, width, height) && write_all(fd, bytes);
}
