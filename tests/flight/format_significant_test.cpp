/*
 * Checks how FormatSignificant writes a double with a given number of significant digits into a
 * buffer of the caller. Two tables, one for plain notation and one for exponents, feed the same
 * parameterized test, and each row gets a readable test name from its value and digit count.
 * Separate tests cover digit counts that make no sense, where the length of the text matters and
 * not its content, and values that are not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "flight/FormatSignificant.h"
#include "support/case_names.h"

namespace {

struct FormatCase {
    double value;
    int digits;
    const char* expected;
};

// GoogleTest finds this by argument lookup and prints the case in words instead of as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value << " to " << c.digits << " digits"; }

// "19_8_to_4_digits"; a single-precision value shows its own digits ("19_7999992").
std::string CaseName(const testing::TestParamInfo<FormatCase>& info) {
    return CaseNumber(info.param.value) + "_to_" + std::to_string(info.param.digits) + "_digits";
}

class FormatSignificantTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatSignificantTest, WritesTheExpectedText) {
    const FormatCase& c = GetParam();
    char text[20];
    // With the buffer filled, a missing terminator leaves x characters behind the digits and the
    // comparison fails.
    std::memset(text, 'x', sizeof text);
    // The function must return the buffer it was given, so that a call can stand directly in an
    // expression.
    EXPECT_EQ(FormatSignificant(c.value, c.digits, text), text);
    EXPECT_STREQ(text, c.expected) << "value " << c.value << " digits " << c.digits;
}

// Plain notation holds for zero and from 0.1 up to as many whole digits as asked for: 1234 fits 4
// digits, 30000 needs 5. Trailing zeros go but the point stays, and rounding may carry into a new
// digit, as 9.99996 becomes "10.".
INSTANTIATE_TEST_SUITE_P(
    Fixed, FormatSignificantTest,
    testing::Values(FormatCase{5, 4, "5."}, FormatCase{20, 4, "20."}, FormatCase{0, 4, "0."},
                    FormatCase{-0.0, 4, "0."}, FormatCase{19.8, 4, "19.8"}, FormatCase{-0.4, 4, "-0.4"},
                    FormatCase{3.25, 4, "3.25"}, FormatCase{-20, 4, "-20."},
                    // Values the acceleration bar produces are single precision.
                    FormatCase{double(-0.2f), 4, "-0.2"}, FormatCase{double(3.0f), 4, "3."},
                    FormatCase{double(19.8f), 4, "19.8"}, FormatCase{0.1, 4, "0.1"},
                    FormatCase{0.12345, 4, "0.1235"}, FormatCase{1234, 4, "1234."},
                    FormatCase{123.456, 4, "123.5"}, FormatCase{9.99996, 4, "10."},
                    FormatCase{2.6, 1, "3."}, FormatCase{30000, 5, "30000."}),
    CaseName);

// Below 0.1, or with more whole digits than asked for, the exponent form takes over: 12346 has
// five whole digits against 4 and becomes 1.235e+004. The exponent has a sign and three digits.
INSTANTIATE_TEST_SUITE_P(
    Exponent, FormatSignificantTest,
    testing::Values(FormatCase{0.05, 4, "5.e-002"}, FormatCase{0.012345, 4, "1.235e-002"},
                    FormatCase{-0.00015, 4, "-1.5e-004"}, FormatCase{12346, 4, "1.235e+004"},
                    FormatCase{-30000, 4, "-3.e+004"}, FormatCase{1e200, 4, "1.e+200"},
                    FormatCase{1.5e-300, 4, "1.5e-300"}, FormatCase{100, 1, "1.e+002"}),
    CaseName);

TEST(FormatSignificantLimits, DigitCountsOutsideTheUsableRangeNeverOverrunTheBuffer) {
    const struct {
        double value;
        int digits;
    } cases[] = {{-1.2345678901234567e-300, 40}, {-123456789.0, 40}, {-0.123456789, 1000}, {5, 0}, {5, -3}};
    for (const auto& c : cases) {
        // Four characters more than the 20 that may be used, so the filler at index 20 reveals a
        // write past the end without harming other memory.
        char text[24];
        std::memset(text, '#', sizeof text);
        FormatSignificant(c.value, c.digits, text);
        EXPECT_LT(std::strlen(text), 20u) << c.value;
        EXPECT_EQ(text[20], '#') << "wrote past 20 characters for " << c.value;
    }
}

TEST(FormatSignificantLimits, NonFiniteValuesGiveAWord) {
    char text[20];
    EXPECT_STREQ(FormatSignificant(std::numeric_limits<double>::quiet_NaN(), 4, text), "nan");
    EXPECT_STREQ(FormatSignificant(std::numeric_limits<double>::infinity(), 4, text), "inf");
    EXPECT_STREQ(FormatSignificant(-std::numeric_limits<double>::infinity(), 4, text), "-inf");
}

}  // namespace
