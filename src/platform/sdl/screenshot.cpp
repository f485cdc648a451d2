/*
 * Writes the picture to a new file stamped with the local time, reports the path on standard error
 * and returns a short message with the bare file name. A negative descriptor skips the writing,
 * closing and removal, and leads to the failure message.
 */
#include "platform/sdl/screenshot.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "common/png_writer.h"
#include "platform/sdl/screenshot_file.h"

std::string save_screenshot(const std::string& folder, const uint8_t* pixels, int width, int height) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "zelmaro-%Y%m%d-%H%M%S", &local);
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);   // a failure shows in the write
    std::string path;
    const int fd = create_screenshot_file(folder, stamp, &path);
    const std::string name = std::filesystem::path(path).filename().string();
    bool saved = fd >= 0 && write_palette_png_to(fd, pixels, width, height);
    // close stands before saved so that the descriptor is closed even after a failed write; a
    // failing close also counts as not saved.
    saved = fd >= 0 && ::close(fd) == 0 && saved;
    if (fd >= 0 && !saved) ::unlink(path.c_str());   // no cut picture stays behind
    if (saved)
        std::fprintf(stderr, "zelmaro: screenshot saved as %s\n", path.c_str());
    else
        std::fprintf(stderr, "zelmaro: cannot save the screenshot %s\n", path.c_str());
    return saved ? "screenshot saved: " + name : "cannot save the screenshot";
}
