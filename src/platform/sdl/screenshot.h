// F12: the picture in the window saved as a PNG, named by the local date and time.
#pragma once

#include <cstdint>
#include <string>

// Saves the palette picture in the folder (made when missing) and tells on standard error
// where; what the title tells of it.
std::string save_screenshot(const std::string& folder, const uint8_t* pixels, int width, int height);
