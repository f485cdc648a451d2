// The browser build's C++ library (Emscripten's libc++) reads whole numbers with std::from_chars
// but has no overload for double yet. This gives it one with the standard's results, read with
// strtod; callers hand it only decimal digits, a sign, a point and an exponent. Forced into the
// files that need it by the web build only.
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    const string text(first, last);   // strtod needs the end marked
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (stop == first) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc{}};
}
}  // namespace std
