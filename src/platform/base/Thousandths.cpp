#include "platform/base/Thousandths.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace eng {

void AppendThousandths(std::string& out, double value) {
    // Below 2^42 thousandths, value * 1000 and its rounding are exact in a double's 52 bits.
    constexpr double kLimit = 4398046511104.0 / 1000.0;
    if (!(value >= 0.0) || std::signbit(value) || value >= kLimit) {
        // Negative, huge or not a number: the library's own conversion.
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
        if (r.ec == std::errc()) {
            out.append(buf, r.ptr);
        } else {
            const int n = std::snprintf(buf, sizeof buf, "%.3f", value);
            if (n > 0) out.append(buf, std::min(static_cast<size_t>(n), sizeof buf - 1));
        }
        return;
    }
    // p is value * 1000 rounded to a double, e what that rounding dropped (exactly: the
    // error of a product is a double, and fma gives it). Only a p exactly half-way between
    // two whole numbers can round differently from the exact product; e then says which way.
    const double p = value * 1000.0;
    const double e = std::fma(value, 1000.0, -p);
    const double whole = std::floor(p);
    const double frac = p - whole;
    auto n = static_cast<uint64_t>(whole);
    if (frac > 0.5 || (frac == 0.5 && (e > 0.0 || (e == 0.0 && (n & 1) != 0)))) ++n;
    char digits[24];
    char* const end = digits + sizeof digits;
    char* at = end;
    for (int i = 0; i < 3; ++i, n /= 10) *--at = static_cast<char>('0' + n % 10);
    *--at = '.';
    do {
        *--at = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    out.append(at, end);
}

}  // namespace eng
