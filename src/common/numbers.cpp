// Both ways of reading a number rest on std::from_chars. Where the library has no from_chars
// for a double (found by a compile check at configure time), strtod reads the same text.
#include "common/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#ifndef HAVE_FROM_CHARS_DOUBLE
#include <cerrno>
#endif

// Digits from `length` on; true when there was at least one.
static bool skip_digits(std::string_view text, size_t& length) {
    const size_t start = length;
    while (length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
    return length > start;
}

// The length of the decimal number at the start of the text: a minus, digits with at most one
// point (a digit at least), and an exponent only when its digits follow; 0 when there is none.
static size_t decimal_length(std::string_view text) {
    size_t length = !text.empty() && text.front() == '-' ? 1 : 0;
    bool digits = skip_digits(text, length);
    if (length < text.size() && text[length] == '.') {
        ++length;
        digits = skip_digits(text, length) || digits;
    }
    if (!digits) return 0;
    if (length < text.size() && (text[length] == 'E' || text[length] == 'e')) {
        const size_t mantissa = length++;
        if (length < text.size() && (text[length] == '+' || text[length] == '-')) ++length;
        if (!skip_digits(text, length)) length = mantissa;
    }
    return length;
}

#ifdef HAVE_FROM_CHARS_DOUBLE
static std::from_chars_result read_double(std::string_view text, double* value) {
    return std::from_chars(text.data(), text.data() + text.size(), *value);
}
#else
static std::from_chars_result read_double(std::string_view text, double* value) {
    const size_t length = decimal_length(text);
    if (length == 0) return {text.data(), std::errc::invalid_argument};
    const std::string number(text.substr(0, length));   // strtod needs the end marked
    errno = 0;
    const double parsed = std::strtod(number.c_str(), nullptr);
    // strtod tells of a subnormal result too, which from_chars gives as it is.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {text.data() + length, std::errc::result_out_of_range};
    *value = parsed;
    return {text.data() + length, std::errc{}};
}
#endif

double leading_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);   // a plus, or a minus, but not both
        if (!text.empty() && text.front() == '-') return 0;
    }
    const size_t length = decimal_length(text);
    if (length == 0) return 0;
    double value = 0;
    const std::errc fault = read_double(text.substr(0, length), &value).ec;
    // Out of range: strtod tells which way, as the infinity of the sign or 0.
    if (fault == std::errc::result_out_of_range) return std::strtod(std::string(text.substr(0, length)).c_str(), nullptr);
    return fault == std::errc() ? value : 0;
}

bool whole_number(std::string_view word, double* value) {
    double number = 0;
    const auto [end, fault] = read_double(word, &number);
    if (fault != std::errc() || end != word.data() + word.size() || !std::isfinite(number)) return false;
    *value = number;
    return true;
}

bool whole_number(std::string_view word, int* value) {
    int number = 0;
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (fault != std::errc() || end != word.data() + word.size()) return false;
    *value = number;
    return true;
}
