// Images: a rectangle of the screen captured and stamped back.
#include "services/screen.h"

#include <algorithm>
#include <cstring>

#include "services/screen_internal.h"

// The part of the rectangle that lies on the screen.
Image get_image(double x1, double y1, double x2, double y2) {
    int ax = pixel_coord(x1), ay = pixel_coord(y1), bx = pixel_coord(x2), by = pixel_coord(y2);
    int left = std::max(std::min(ax, bx), 0), right = std::min(std::max(ax, bx), screen.width - 1);
    int top = std::max(std::min(ay, by), 0), bottom = std::min(std::max(ay, by), screen.height - 1);
    Image image;
    // Clipping leaves the bounds crossed when nothing is visible: on a screen 320 wide, x 330 to
    // 340 gives left 330 and right 319.
    if (left > right || top > bottom) return image;
    // Both corners belong to the rectangle, hence the + 1: columns 10 to 12 are 3 pixels wide.
    image.width = right - left + 1;
    image.height = bottom - top + 1;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int row = 0; row < image.height; ++row)
        std::memcpy(&image.pixels[static_cast<size_t>(row) * image.width],
                    screen.pixels + (top + row) * screen.width + left, image.width);
    return image;
}

void put_image(double x, double y, const Image& image) {
    // An image with fewer pixels than its sides call for is not stamped, as the row copies would
    // read past its end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * image.height)
        return;
    int left = pixel_coord(x), top = pixel_coord(y);
    // Columns of the image, not of the screen: at left = -3 the copy starts from image column 3.
    int from_x = std::max(0, -left), to_x = std::min(image.width, screen.width - left);
    for (int row = std::max(0, -top); row < std::min(image.height, screen.height - top); ++row) {
        // Without this a negative width would reach memcmp as a huge size.
        if (from_x >= to_x) break;
        uint8_t* to = screen.pixels + (top + row) * screen.width + left + from_x;
        const uint8_t* from = &image.pixels[static_cast<size_t>(row) * image.width + from_x];
        if (std::memcmp(to, from, to_x - from_x) == 0) continue;   // stamped again: no change
        std::memcpy(to, from, to_x - from_x);
        screen.changed = true;
    }
}
