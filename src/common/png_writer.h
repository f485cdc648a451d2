// PNG files of the screen's palette pictures, written through the display adapter's default
// palette: the headless snapshots, the window's F12 screenshots and the desktop icon.
#pragma once

#include <cstdint>
#include <string>

// Writes width × height palette indices, row by row (the low four bits count), as a 16-colour
// palette PNG. False when the file cannot be created or written.
bool write_palette_png(const std::string& path, const uint8_t* pixels, int width, int height);
// The same PNG written through a descriptor open for writing, with plain write calls.
bool write_palette_png_to(int fd, const uint8_t* pixels, int width, int height);
