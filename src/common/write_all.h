// Writing a whole buffer to an open file with plain write calls, through short writes and
// interrupted calls.
#pragma once

#include <string_view>

// False, with errno set, when the bytes could not all be written.
bool write_all(int fd, std::string_view bytes);
