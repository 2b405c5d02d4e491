/*
 * Turns a double into short text in a 20-byte buffer owned by the caller. Both formatters clamp
 * the digit count, print into a larger local buffer, strip the fraction's trailing zeros and copy
 * the result out with its terminator. The decimal exponent chooses between fixed and exponent
 * notation; the readout variant formats only nonzero magnitudes below 0.1 itself and passes the
 * rest on.
 */
#include "flight/FormatSignificant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The longest result fits exactly: sign, 12 digits, point and "e-308" are 19 characters, plus the
// terminator.
constexpr size_t kDestinationSize = 20;
constexpr int kMinDigits = 1;
constexpr int kMaxDigits = 12;

// Digits before the decimal point of |value| written with 17 significant digits; 0 for
// magnitudes from 0.1 up to 1 and for zero, negative below 0.1.
int IntegerDigits(double magnitude) {
    if (magnitude == 0) return 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.16e", magnitude);
    // 19.8 prints with e+01, giving 2; 0.05 prints with e-02, giving -1.
    return std::atoi(std::strchr(text, 'e') + 1) + 1;
}

// Drops the zeros at the end of the fraction in text[0..end), keeping the point.
int StripFractionZeros(char* text, int end) {
    const char* point = static_cast<const char*>(std::memchr(text, '.', size_t(end)));
    if (!point) return end;
    while (end > 0 && text[end - 1] == '0' && text + end - 1 > point) --end;
    return end;
}

}  // namespace

char* FormatSignificant(double value, int digits, char* destination) {
    if (digits < kMinDigits) digits = kMinDigits;
    if (digits > kMaxDigits) digits = kMaxDigits;
    // Must precede IntegerDigits, which needs an 'e' that printed infinities and NaNs lack.
    if (!std::isfinite(value)) {
        std::strcpy(destination, std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf"));
        return destination;
    }
    if (value == 0) value = 0;  // no minus sign for a negative zero

    const int k = IntegerDigits(std::fabs(value));
    char text[64];
    if (k >= 0 && k <= digits) {
        // The # flag keeps the point when no fraction digits remain: 100 at 3 digits gives "100.".
        int length = std::snprintf(text, sizeof text, "%#.*f", digits - k, value);
        length = StripFractionZeros(text, length);
        text[length] = '\0';
    } else {
        std::snprintf(text, sizeof text, "%#.*e", digits - 1, value);
        char* e = std::strchr(text, 'e');
        // Read before the new exponent overwrites the old: 0.0015 at 3 digits goes from "1.50e-03"
        // to "1.5e-003".
        const int exponent = std::atoi(e + 1);
        const int mantissaLength = StripFractionZeros(text, int(e - text));
        std::snprintf(text + mantissaLength, sizeof text - size_t(mantissaLength), "e%c%03d",
                      exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    size_t length = std::strlen(text);
    if (length > kDestinationSize - 1) length = kDestinationSize - 1;
    std::memcpy(destination, text, length);
    destination[length] = '\0';
    return destination;
}

char* FormatReadoutNumber(double value, int digits, char* destination) {
    if (digits < kMinDigits) digits = kMinDigits;
    if (digits > kMaxDigits) digits = kMaxDigits;
    if (!std::isfinite(value) || std::fabs(value) >= 0.1 || value == 0)
        return FormatSignificant(value, digits, destination);
    char text[64];
    // At 4 digits -0.00004 becomes "-0.0000", then "-0." once stripped.
    int length = std::snprintf(text, sizeof text, "%#.*f", digits, value);
    length = StripFractionZeros(text, length);
    text[length] = '\0';
    // What rounds to zero reads as zero, without a sign.
    const char* shown = std::strspn(text, "-0.") == size_t(length) ? "0." : text;
    const size_t kept = std::min(std::strlen(shown), kDestinationSize - 1);
    std::memcpy(destination, shown, kept);
    destination[kept] = '\0';
    return destination;
}
