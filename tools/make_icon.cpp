// Build-time tool: draws the game's mower, facing right, with the game's own drawing services and
// writes it as the desktop icon, scaled up to SIZE × SIZE (128 unless given) by nearest
// neighbour; the browser build's site takes it at 192 and 512. An OUTPUT ending in .cpp gets the
// same picture as the window's icon table, of the size the window asks for.
// Usage: make_icon OUTPUT.png [SIZE] | make_icon OUTPUT.cpp
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "game/mower_pictures.h"
#include "common/numbers.h"
#include "common/png_writer.h"
#include "platform/sdl/window_icon.h"
#include "services/screen.h"

constexpr int DEFAULT_ICON_SIZE = 128;
constexpr int MAX_ICON_SIZE = 1024;
constexpr int PICTURE_SIZE = CELL_SIZE + 1;   // the mower's box covers its cell's 21 × 21 pixels

// The window's icon as a table of palette indices, WINDOW_ICON_SIZE wide.
static bool write_icon_table(const char* path, const std::vector<uint8_t>& icon) {
    std::FILE* file = std::fopen(path, "w");
    if (!file) return false;
    std::fputs("// Made by tools/make_icon: the mower of the desktop icon, in palette indices.\n"
               "#include \"platform/sdl/window_icon.h\"\n\n"
               "const uint8_t WINDOW_ICON_PIXELS[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE] = {",
               file);
    for (size_t i = 0; i < icon.size(); ++i) std::fprintf(file, "%s%d,", i % 32 ? "" : "\n   ", icon[i]);
    std::fputs("\n};\n", file);
    return std::fclose(file) == 0;
}

int main(int argc, char** argv) {
    int icon_size = argc == 2 && std::string_view(argv[1]).ends_with(".cpp") ? WINDOW_ICON_SIZE : DEFAULT_ICON_SIZE;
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
    const std::string_view output = argv[1];
    if (output.ends_with(".cpp")) return write_icon_table(argv[1], icon) ? 0 : 1;
    if (!write_palette_png(argv[1], icon.data(), icon_size, icon_size)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
