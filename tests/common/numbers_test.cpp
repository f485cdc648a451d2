// Both ways of reading a number, case by case: the records' longest leading number, which never
// fails, and the whole word of options and script lines, which is a number or refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/numbers.h"

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double REFUSED = -7;   // what a refused word leaves in place

struct NumberCase {
    const char* text;
    double leading;   // leading_number
    double whole;     // whole_number for a double, or REFUSED
};

static bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

TEST(Numbers, EachTextReadsAsBefore) {
    const NumberCase cases[] = {
        {"123", 123, 123},         {"-12.5", -12.5, -12.5},   {"+42", 42, REFUSED},       {"+-5", 0, REFUSED},
        {"-+5", 0, REFUSED},       {"5.", 5, 5},              {".5", 0.5, 0.5},           {"-.5", -0.5, -0.5},
        {".", 0, REFUSED},         {"-", 0, REFUSED},         {"", 0, REFUSED},           {"1e3", 1000, 1000},
        {"1E-2", 0.01, 0.01},      {"1e", 1, REFUSED},        {"1e+", 1, REFUSED},        {"1e+5x", 1e5, REFUSED},
        {"2.5e1.7", 25, REFUSED},  {"12ab", 12, REFUSED},     {"abc", 0, REFUSED},        {"  5", 0, REFUSED},
        {"5 ", 5, REFUSED},        {"0x10", 0, REFUSED},      {"1e999", INF, REFUSED},    {"-1e999", -INF, REFUSED}, {"1e-999", 0, REFUSED},
        {"1e-400", 0, REFUSED},    {"1e-310", 1e-310, 1e-310}, {"inf", 0, REFUSED},       {"-Infinity", 0, REFUSED},
        {"infx", 0, REFUSED},      {"nan", 0, REFUSED},       {"nan(a_1)", 0, REFUSED}, {"nan(", 0, REFUSED},
        {"-0", -0.0, -0.0},        {"007.50", 7.5, 7.5},
    };
    for (const NumberCase& c : cases) {
        EXPECT_TRUE(same(leading_number(c.text), c.leading)) << c.text << ": " << leading_number(c.text);
        double value = REFUSED;
        EXPECT_EQ(whole_number(c.text, &value), c.whole != REFUSED) << c.text;
        EXPECT_TRUE(same(value, c.whole)) << c.text << ": " << value;
    }
}

TEST(Numbers, WholeWordsAsIntegers) {
    const std::pair<const char*, int> cases[] = {{"12", 12},   {"-3", -3},        {"+3", REFUSED},
                                                 {"1.5", REFUSED}, {"99999999999", REFUSED}, {"", REFUSED},
                                                 {"7x", REFUSED},  {"0255", 255}};
    for (const auto& [text, expected] : cases) {
        int value = REFUSED;
        EXPECT_EQ(whole_number(text, &value), expected != REFUSED) << text;
        EXPECT_EQ(value, expected) << text;
    }
}
