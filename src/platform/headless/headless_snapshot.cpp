// Snapshots of the screen: a 16-colour palette PNG of the pixels, or the text screen as UTF-8.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/cp866.h"
#include "common/png_writer.h"
#include "common/write_all.h"
#include "platform/headless/headless.h"

// The 25 rows of the text screen; code 0 shows as a blank, as on the adapter.
static std::string text_screen(const Frame& frame) {
    std::string text;
    for (int row = 0; row < TEXT_SCREEN_ROWS; ++row) {
        std::string cp866(reinterpret_cast<const char*>(frame.text_chars[row]), TEXT_SCREEN_COLUMNS);
        for (char& c : cp866)
            if (c == '\0') c = ' ';
        cp866.erase(cp866.find_last_not_of(' ') + 1);
        text += from_cp866(cp866) + "\n";
    }
    return text;
}

bool write_snapshot(const std::string& path, const Frame& frame, std::string* error) {
    bool as_text = path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
    if (as_text && !frame.text_chars) {
        *error = "snapshot " + path + ": the screen is not the text screen (mode " +
                 std::to_string(frame.mode) + ")";
        return false;
    }
    if (!as_text && frame.width == 0) {
        *error = "snapshot " + path + ": no display mode has been set yet";
        return false;
    }
    // Written to a new file of its own beside the snapshot, through the descriptor of its
    // exclusive open and never by name again, and renamed only when whole, so a full disk leaves
    // no empty or cut file under the snapshot's name.
    const std::string temporary = path + ".part-" + std::to_string(::getpid());
    errno = 0;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    bool written = fd >= 0 && (as_text ? write_all(fd, text_screen(frame))
                                       : write_palette_png_to(fd, frame.pixels, frame.width, frame.height));
    written = fd >= 0 && ::close(fd) == 0 && written;   // a close that works keeps the write's errno
    written = written && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (written) return true;
    *error = "snapshot " + path + ": cannot write the file";
    if (errno != 0) *error += std::string(": ") + std::strerror(errno);
    if (fd >= 0) ::unlink(temporary.c_str());
    return false;
}
