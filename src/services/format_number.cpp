// A number's text: a sign or a blank, up to seven significant digits without a leading zero,
// and a blank.
#include "services/format_number.h"

#include <cmath>
#include <cstdio>

std::string format_number(double value) {
    if (value == 0) value = 0;   // no "-0"
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.7G", std::fabs(value));
    std::string text = digits;
    if (text.starts_with("0.")) text.erase(0, 1);
    return (value < 0 ? "-" : " ") + text + " ";
}
