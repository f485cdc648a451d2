// Random names from getrandom.
#include "server/random_id.h"

#include <sys/random.h>

#include <stdexcept>
#include <vector>

// Fills a buffer from the kernel and spells it as hexadecimal, two digits a byte: 16 bytes give 32
// characters.
std::string random_id(size_t bytes) {
    std::vector<unsigned char> random(bytes);
    size_t filled = 0;
    // A call may be interrupted or return fewer bytes than asked, so the rest is requested until
    // the buffer is full.
    while (filled < bytes) {
        const ssize_t got = getrandom(random.data() + filled, bytes - filled, 0);
        if (got < 0 && errno != EINTR) throw std::runtime_error("no random numbers from the kernel");
        if (got > 0) filled += static_cast<size_t>(got);
    }
    return hex_text(random.data(), random.size());
}

std::string hex_text(const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}
