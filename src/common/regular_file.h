// Reading the whole of a regular file, up to a cap on its size: a FIFO or a device could block
// or never end, and a folder has no bytes to give.
#pragma once

#include <cstddef>
#include <string>

enum class FileFault { NONE, CANNOT_OPEN, NOT_REGULAR, UNREADABLE, TOO_LARGE };

struct FileRead {
    FileFault fault = FileFault::NONE;
    int error_number = 0;   // the system's errno, for CANNOT_OPEN and UNREADABLE
};

// The bytes of the open file into *bytes; more than max_bytes is TOO_LARGE.
FileRead read_regular_file(int fd, size_t max_bytes, std::string* bytes);
// The same for the file at path, opened without waiting, so a FIFO is refused at once.
FileRead read_regular_file(const std::string& path, size_t max_bytes, std::string* bytes);
// Why the read failed, in a few words ("not a regular file", "larger than N bytes", the
// system's message); "" for none.
std::string file_fault_reason(FileRead read, size_t max_bytes);
