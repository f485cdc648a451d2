// The display adapter's default 16 colours, the one palette of every picture the game shows or
// writes: the window, the PNG files and the desktop icon.
#pragma once

#include <cstdint>

constexpr int PALETTE_SIZE = 16;

// 0xRRGGBB by palette index.
constexpr uint32_t PALETTE_RGB[PALETTE_SIZE] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
