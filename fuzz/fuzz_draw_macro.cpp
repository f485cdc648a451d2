// Fuzzes the drawing command language on every screen mode: any string draws within the frame
// buffer and leaves the pen inside the coordinate range the services keep.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/screen.h"

constexpr int COORD_LIMIT = 32767;

// The first byte picks the mode (the system's text screen, 0, 7 or 12), the rest is the string.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static constexpr int MODES[] = {-1, 0, 7, 12};
    screen.mode = -1;   // the state before the first switch, so every mode below is a real switch
    screen.width = 0;
    screen.height = 0;
    const int mode = MODES[data[0] % 4];
    if (mode >= 0 && !set_screen_mode(mode)) std::abort();
    cls();
    set_color(15);
    draw_macro(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (std::abs(last_point_x()) > COORD_LIMIT || std::abs(last_point_y()) > COORD_LIMIT) std::abort();
    return 0;
}
