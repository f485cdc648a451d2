// Build-time tool: draws the game's mower, facing right, with the game's own drawing services and
// writes it as the desktop icon, scaled up to ICON_SIZE × ICON_SIZE by nearest neighbour.
// Usage: make_icon OUTPUT.png
#include <cstdint>
#include <cstdio>
#include <vector>

#include "game/game_state.h"
#include "game/mower_pictures.h"
#include "common/png_writer.h"
#include "services/screen.h"

constexpr int ICON_SIZE = 128;
constexpr int PICTURE_SIZE = CELL_SIZE + 1;   // the mower's box covers its cell's 21 × 21 pixels

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.png\n");
        return 2;
    }
    set_screen_mode(12);
    game_state.mower_x = 0;
    game_state.mower_y = 0;
    draw_mower(Facing::RIGHT);
    std::vector<uint8_t> icon(ICON_SIZE * ICON_SIZE);
    for (int y = 0; y < ICON_SIZE; ++y)
        for (int x = 0; x < ICON_SIZE; ++x)
            icon[y * ICON_SIZE + x] =
                screen.pixels[(y * PICTURE_SIZE / ICON_SIZE) * screen.width + x * PICTURE_SIZE / ICON_SIZE];
    if (!write_palette_png(argv[1], icon.data(), ICON_SIZE, ICON_SIZE)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
