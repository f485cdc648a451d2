/*
 * Collects a file's bytes block by block and hands back any fault as a value. The path overload
 * opens the file, leaves the work to the descriptor overload and closes it again. A caller's own
 * descriptor stays open and is read from its current position. The result does not carry the cap,
 * so the wording function needs the same max_bytes again.
 */
#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FileRead read_regular_file(int fd, size_t max_bytes, std::string* bytes) {
    struct stat status;
    if (::fstat(fd, &status) != 0) return {FileFault::UNREADABLE, errno};
    if (!S_ISREG(status.st_mode)) return {FileFault::NOT_REGULAR};
    bytes->clear();
    char block[4096];
    for (;;) {
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return {FileFault::UNREADABLE, errno};
        if (count == 0) return {};
        bytes->append(block, static_cast<size_t>(count));
        // Tested after appending: exactly max_bytes still passes, and on TOO_LARGE the string
        // keeps what was read.
        if (bytes->size() > max_bytes) return {FileFault::TOO_LARGE};
    }
}

FileRead read_regular_file(const std::string& path, size_t max_bytes, std::string* bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {FileFault::CANNOT_OPEN, errno};
    const FileRead read = read_regular_file(fd, max_bytes, bytes);
    ::close(fd);
    return read;
}

std::string file_fault_reason(FileRead read, size_t max_bytes) {
    switch (read.fault) {
        case FileFault::NONE: return "";
        case FileFault::CANNOT_OPEN: case FileFault::UNREADABLE: return std::strerror(read.error_number);
        case FileFault::NOT_REGULAR: return "not a regular file";
        case FileFault::TOO_LARGE: break;
    }
    return "larger than " + std::to_string(max_bytes) + " bytes";
}
