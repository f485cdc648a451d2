// Pixel probe for the whole-program runs: reads a PNG snapshot and checks the palette colours of
// pixels and rectangles. Usage: png_probe FILE PROBE...; exit status 1 on any mismatch. Probes:
//   X,Y=C          the pixel has colour C
//   X1,Y1:X2,Y2=C  every pixel of the rectangle (edges included) has colour C
//   X1,Y1:X2,Y2~C  some pixel of the rectangle has colour C
//   X1,Y1:X2,Y2!C  no pixel of the rectangle has colour C
#include <cstdio>
#include <vector>

#include "png_indices.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: png_probe FILE X,Y=COLOUR ...\n");
        return 2;
    }
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    if (!read_indices(argv[1], &width, &height, &pixels)) {
        std::fprintf(stderr, "png_probe: cannot read %s\n", argv[1]);
        return 2;
    }
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, colour = 0, used = 0;
        char test = '=';
        if (std::sscanf(argv[i], "%d,%d=%d%n", &x1, &y1, &colour, &used) == 3) {
            x2 = x1;
            y2 = y1;
        } else if (std::sscanf(argv[i], "%d,%d:%d,%d%c%d%n", &x1, &y1, &x2, &y2, &test, &colour, &used) != 6 ||
                   (test != '=' && test != '~' && test != '!')) {
            used = 0;
        }
        if (used == 0 || argv[i][used] != '\0' || x1 < 0 || y1 < 0 || x2 < x1 || y2 < y1 || x2 >= width ||
            y2 >= height) {
            std::fprintf(stderr, "png_probe: bad probe %s\n", argv[i]);
            return 2;
        }
        int found = 0, first = -1;
        const int area = (x2 - x1 + 1) * (y2 - y1 + 1);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                const int pixel = pixels[static_cast<size_t>(y) * width + x];
                found += pixel == colour;
                if (first < 0) first = pixel;
            }
        const bool good = test == '!' ? found == 0 : test == '~' ? found > 0 : found == area;
        if (!good) {
            if (area == 1)
                std::fprintf(stderr, "%s: pixel (%d, %d) is %d, expected %d\n", argv[1], x1, y1, first, colour);
            else
                std::fprintf(stderr, "%s: %s fails (%d pixels of colour %d)\n", argv[1], argv[i], found, colour);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
