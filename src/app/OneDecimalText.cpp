/*
 * Turns a double into text with one decimal by printing it once in scientific form and then
 * rounding the printed decimal digits by hand, so the binary value plays no further part.
 */
#include "app/OneDecimalText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string OneDecimalText(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    // 15 significant digits: d.dddddddddddddde±x.
    char buf[40];
    // The sign is left out here and put back at the end. 9.96 prints with exponent 0, so keep is
    // 2.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Keep the digits down to the tenths: exponent + 1 before the point, one after.
    const int keep = exponent + 2;
    std::string kept;  // the value in tenths, as decimal digits
    int roundDigit = 0;
    if (keep <= 0) {
        // At keep 0 the first digit is the hundredths: 0.05 has exponent -2, so its 5 rounds up to
        // 0.1. Below that nothing can round up.
        roundDigit = keep == 0 ? digits[0] - '0' : 0;
    } else {
        for (int i = 0; i < keep; ++i)
            kept += i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
        roundDigit = keep < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(keep)] - '0' : 0;
    }
    if (kept.empty()) kept = "0";
    if (roundDigit >= 5) {  // half away from zero: the magnitude goes up
        int i = static_cast<int>(kept.size()) - 1;
        // A run of nines carries over: for 9.96, 99 tenths become 00, then 100, which reads 10.0.
        for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i) kept[static_cast<size_t>(i)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<size_t>(i)];
    }
    while (kept.size() < 2) kept.insert(kept.begin(), '0');
    std::string out = kept.substr(0, kept.size() - 1) + "." + kept.back();
    const size_t first = out.find_first_not_of('0');
    if (first != std::string::npos && first > 0 && out[first] != '.') out.erase(0, first);
    if (first != std::string::npos && first > 1 && out[first] == '.') out.erase(0, first - 1);
    // -0.04 comes out as 0.0, without a sign.
    const bool zero = out.find_first_not_of("0.") == std::string::npos;
    return (value < 0 && !zero) ? "-" + out : out;
}
