// Names no one can guess (of sessions, games and verifiers), and bytes written in hexadecimal.
#pragma once

#include <string>

// `bytes` random bytes from the kernel, in hexadecimal.
std::string random_id(size_t bytes);
// Bytes in lower-case hexadecimal.
std::string hex_text(const unsigned char* bytes, size_t count);
