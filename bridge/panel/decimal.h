// Numbers at the start of panel text, read as the C library's atoi/strtof would but
// without their traps: no overflow, no locale, no exponents, "inf" or "nan".
// Pure functions, safe from any thread.
#pragma once

#include <cctype>
#include <charconv>
#include <climits>
#include <cstddef>

namespace sky {

// The signed decimal integer at the start of `text` after white space; 0 when there is
// none; saturated at the int range.
inline int leadingInt(const char* text) {
    if (text == nullptr) return 0;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

// The plain decimal number ("-12.5") at the start of `text` after white space; 0 when
// there is none.  Magnitudes are bounded to what converts to an int without harm.
inline float leadingDecimal(const char* text) {
    constexpr double kLargest = 2147483520.0; // the largest float below 2^31
    if (text == nullptr) return 0.0f;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (*text == '-' || *text == '+') return 0.0f;
    const char* end = text;
    while ((*end >= '0' && *end <= '9') || *end == '.') ++end;
    double value = 0.0;
    const auto result = std::from_chars(text, end, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too many digits for a double: huge unless the whole part is all zeros.
        bool whole = false;
        for (const char* p = text; p < result.ptr && *p != '.'; ++p) whole = whole || *p != '0';
        value = whole ? kLargest : 0.0;
    } else if (result.ec != std::errc()) {
        return 0.0f;
    }
    if (value > kLargest) value = kLargest;
    return static_cast<float>(negative ? -value : value);
}

} // namespace sky
