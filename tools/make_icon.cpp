// Build-time tool: draws the game's mower, facing right, with the game's own drawing services and
// writes it as the desktop icon, scaled up to SIZE × SIZE (128 unless given) by nearest
// neighbour; the browser build's site takes it at 192 and 512.
// Usage: make_icon OUTPUT.png [SIZE]
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "game/mower_pictures.h"
#include "common/numbers.h"
#include "common/png_writer.h"
#include "services/screen.h"

constexpr int DEFAULT_ICON_SIZE = 128;
constexpr int MAX_ICON_SIZE = 1024;
constexpr int PICTURE_SIZE = CELL_SIZE + 1;   // the mower's box covers its cell's 21 × 21 pixels

int main(int argc, char** argv) {
    int icon_size = DEFAULT_ICON_SIZE;
    if ((argc != 2 && argc != 3) ||
        (argc == 3 && (!whole_number(std::string_view(argv[2]), &icon_size) || icon_size < 1 || icon_size > MAX_ICON_SIZE))) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.png [SIZE from 1 to %d]\n", MAX_ICON_SIZE);
        return 2;
    }
    set_screen_mode(12);
    game_state.mower_x = 0;
    game_state.mower_y = 0;
    draw_mower(Facing::RIGHT);
    std::vector<uint8_t> icon(icon_size * icon_size);
    for (int y = 0; y < icon_size; ++y)
        for (int x = 0; x < icon_size; ++x)
            icon[y * icon_size + x] =
                screen.pixels[(y * PICTURE_SIZE / icon_size) * screen.width + x * PICTURE_SIZE / icon_size];
    if (!write_palette_png(argv[1], icon.data(), icon_size, icon_size)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
