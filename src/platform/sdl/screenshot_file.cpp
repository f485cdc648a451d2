// New screenshot files: the name is taken by the exclusive open itself, so a link planted under
// the next name is never followed and no check can go stale before the open.
#include "platform/sdl/screenshot_file.h"

#include <fcntl.h>

#include <cerrno>
#include <filesystem>

constexpr int MOST_SCREENSHOTS_PER_STEM = 1000;

int create_screenshot_file(const std::string& folder, const std::string& stem, std::string* path) {
    for (int count = 1; count <= MOST_SCREENSHOTS_PER_STEM; ++count) {   // several shots in one second
        const std::string name = stem + (count == 1 ? "" : "-" + std::to_string(count)) + ".png";
        *path = (std::filesystem::path(folder) / name).string();
        const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}
